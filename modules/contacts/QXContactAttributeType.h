#pragma once

#include <QString>

#include <optional>

// The attribute types of a contact (the texts are the system's own). Types beginning with "_"
// are local: they never travel as attributes. Three local flags stand for the contact's
// membership of the service's groups: "_FlagBlocked" group 1, "_FlagFavourite" group 3,
// "_FlagBot" group 4.
inline const QString kQXContactAttributeTypeQXNumber = QStringLiteral("QXNumber");
inline const QString kQXContactAttributeTypeShowName = QStringLiteral("ShowName");
inline const QString kQXContactAttributeTypeFirstName = QStringLiteral("FirstName");
inline const QString kQXContactAttributeTypeLastName = QStringLiteral("LastName");
inline const QString kQXContactAttributeTypeNickName = QStringLiteral("NickName");
inline const QString kQXContactAttributeTypeHomePhone = QStringLiteral("HomePhone");
inline const QString kQXContactAttributeTypeMobilePhone = QStringLiteral("MobilePhone");
inline const QString kQXContactAttributeTypeEmail = QStringLiteral("Email");
inline const QString kQXContactAttributeTypeWwwAddress = QStringLiteral("WwwAddress");
inline const QString kQXContactAttributeTypeFlagFriend = QStringLiteral("FlagFriend");
inline const QString kQXContactAttributeTypeNoArchive = QStringLiteral("NoArchive");
inline const QString kQXContactAttributeTypeFlagBlocked = QStringLiteral("_FlagBlocked");
inline const QString kQXContactAttributeTypePrevFlagBlocked = QStringLiteral("_PrevFlagBlocked");
inline const QString kQXContactAttributeTypeFlagFavourite = QStringLiteral("_FlagFavourite");
inline const QString kQXContactAttributeTypePrevFlagFavourite = QStringLiteral("_PrevFlagFavourite");
inline const QString kQXContactAttributeTypeFlagBot = QStringLiteral("_FlagBot");
inline const QString kQXContactAttributeTypePrevFlagBot = QStringLiteral("_PrevFlagBot");
inline const QString kQXContactAttributeTypeAvatarVersion = QStringLiteral("_AvatarVersion");

// Pending updates only: "_Base" + an exported type holds the value the contact had for that
// type when the user changed it (an entry without a value: it had none), so that an import
// can tell which attributes the server changed meanwhile. Never applied to a contact.
inline const QString kQXContactAttributeTypeBasePrefix = QStringLiteral("_Base");

// The service's group ids of the three group flags.
constexpr qint64 kQXContactGroupBlocked = 1;
constexpr qint64 kQXContactGroupFavourites = 3;
constexpr qint64 kQXContactGroupBots = 4;

// A type beginning with "_".
bool QXContactAttributeTypeIsLocal(const QString& type);
// A type the operations carry to the server: not local, or one of the three group flags.
bool QXContactAttributeTypeIsExported(const QString& type);
// The group of a group flag type ("_FlagBlocked" 1, "_FlagFavourite" 3, "_FlagBot" 4); 0 for
// any other type.
qint64 QXContactAttributeTypeGroupId(const QString& type);
// "_Base" + the type; whether a type is such a base type.
QString QXContactAttributeTypeBaseOf(const QString& type);
bool QXContactAttributeTypeIsBase(const QString& type);
// Whether two values of the type say the same: flags by their truth (absent is NO), other
// types by their text (absent is the empty text).
bool QXContactAttributeValuesEqual(const QString& type, const std::optional<QString>& a, const std::optional<QString>& b);

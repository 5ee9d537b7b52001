#pragma once

#include "modules/contacts/QXContactProtocol.h"

#include "platform/store/Object.h"
#include "protocol/QXContactListContact.h"

#include <QHash>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

class QXContactAttribute;
class QXContactExternals;
class QXContactsManagerDataModel;
class QXContactsManagerImpl;

// A stored contact (entity "Contact"): the server's contact id, the QX number, its list, and
// its typed attributes (names, phones, e-mail, web address, flags), one attribute record per
// type. Beside it lives the number's live data (QXContactExternals), bound on demand: the
// contact re-announces every live change under the same key, so a screen observes one object.
//
// Announced keys: the stored ones ("cid", "uin", "attributes", "contactsManager"), the property
// of each attribute type ("showName", "flagBlocked", …; a change of "_FlagBlocked" also
// announces "statusCode"), and the sixteen live-data keys. A contact that is a fault announces
// nothing. Main thread only.
class QXContactDataModel : public store::Object, public QXContactProtocol, public QXContactListContact {
public:
    QXContactDataModel();
    ~QXContactDataModel() override;

    // ---- Stored ----
    // Absent until the server has confirmed the contact.
    std::optional<qint64> cid() const;
    void setCid(std::optional<qint64> cid);
    std::optional<qint64> uin() const override;
    // A change unbinds the live data and, when it was bound, binds that of the new number.
    void setUin(std::optional<qint64> uin);
    std::vector<std::shared_ptr<QXContactAttribute>> attributes() const;
    std::shared_ptr<QXContactsManagerDataModel> contactsManager() const;
    // The manager working on the contact's list (none in a second store context).
    std::shared_ptr<QXContactsManagerImpl> owningManager() const;

    // ---- Attributes ----
    // The attribute record of the type (any one when there are several), or none.
    std::shared_ptr<QXContactAttribute> attributeModelForType(const QString& type) const;
    // Its value; a null text when there is none.
    QString attributeForType(const QString& type) const;
    QString attributeForKey(const QString& type) const override { return attributeForType(type); }
    void setAttributeForType(const QString& value, const QString& type);
    // "QXNumber" also sets the number (cleared by a missing or empty value). An existing record
    // of the type is deleted when the value is null, else takes the value and keeps its aid; a
    // new record is inserted only for a value.
    void setAttributeForTypeAid(const QString& value, const QString& type, std::optional<qint64> aid);

    QString showName() const override;
    void setShowName(const QString& showName);
    QString firstName() const override { return attributeForType(QStringLiteral("FirstName")); }
    void setFirstName(const QString& value) { setAttributeForType(value, QStringLiteral("FirstName")); }
    QString lastName() const override { return attributeForType(QStringLiteral("LastName")); }
    void setLastName(const QString& value) { setAttributeForType(value, QStringLiteral("LastName")); }
    QString nickName() const override { return attributeForType(QStringLiteral("NickName")); }
    void setNickName(const QString& value) { setAttributeForType(value, QStringLiteral("NickName")); }
    QString homePhone() const override { return attributeForType(QStringLiteral("HomePhone")); }
    void setHomePhone(const QString& value) { setAttributeForType(value, QStringLiteral("HomePhone")); }
    QString mobilePhone() const override { return attributeForType(QStringLiteral("MobilePhone")); }
    void setMobilePhone(const QString& value) { setAttributeForType(value, QStringLiteral("MobilePhone")); }
    QString email() const override { return attributeForType(QStringLiteral("Email")); }
    void setEmail(const QString& value) { setAttributeForType(value, QStringLiteral("Email")); }
    QString www() const override { return attributeForType(QStringLiteral("WwwAddress")); }
    void setWww(const QString& value) { setAttributeForType(value, QStringLiteral("WwwAddress")); }

    // Flags: the cache when filled, else the attribute read as a flag (absent: NO). A setter
    // writes the cache, then the attribute ("1" or "0"; none deletes the attribute).
    bool flagFriend() const override;
    void setFlagFriend(std::optional<bool> flag);
    bool flagBlocked() const override;
    void setFlagBlocked(std::optional<bool> flag);
    bool flagFavourite() const override;
    void setFlagFavourite(std::optional<bool> flag);
    bool flagBot() const override;
    void setFlagBot(std::optional<bool> flag);
    bool flagNoArchive() const override;
    void setFlagNoArchive(std::optional<bool> flag);

    std::optional<qint64> showNameAid() const override { return aidForType(QStringLiteral("ShowName")); }
    std::optional<qint64> firstNameAid() const override { return aidForType(QStringLiteral("FirstName")); }
    std::optional<qint64> lastNameAid() const override { return aidForType(QStringLiteral("LastName")); }
    std::optional<qint64> nickNameAid() const override { return aidForType(QStringLiteral("NickName")); }
    std::optional<qint64> homePhoneAid() const override { return aidForType(QStringLiteral("HomePhone")); }
    std::optional<qint64> mobilePhoneAid() const override { return aidForType(QStringLiteral("MobilePhone")); }
    std::optional<qint64> emailAid() const override { return aidForType(QStringLiteral("Email")); }
    std::optional<qint64> wwwAid() const override { return aidForType(QStringLiteral("WwwAddress")); }
    std::optional<qint64> flagFriendAid() const override { return aidForType(QStringLiteral("FlagFriend")); }

    QString uinString() const override;
    // QXContactListContact: the number (0 without one) and the type byte sent with it:
    // 1, plus 2 for a friend, 4 for a blocked contact, 64 for a contact not archived.
    qint32 qxNumber() const override;
    qint32 contactType() const override;

    // ---- Live data (each read binds it first) ----
    // 0 while no status was received, 99 while the contact is blocked, else the live status.
    qint32 statusCode() const override;
    QString statusDescription() const override;
    bool bilateralAcquaintance() const override;
    bool sipAudio() const override;
    bool hasBotExtendedStatus() const override;
    QString botWelcomeMessage() const override;
    QString botAutoMessage() const override;
    std::shared_ptr<QXContactGift> gift() const override;
    bool userbarPresent() const override;
    QImage userbar() const override;
    qint32 gameId() const override;
    qint32 gameState() const override;
    bool ediscForFriendsEmpty() const override;
    void setEdiscForFriendsEmpty(bool empty) override;
    QString ediscForFriendsPath() const override;
    void setEdiscForFriendsPath(const QString& path) override;
    QDateTime ediscForFriendsModificationDate() const override;
    void setEdiscForFriendsModificationDate(const QDateTime& date) override;
    QImage avatarWithSize(QSizeF size) const;
    QImage avatar() const override;
    void updateGameState(qint32 state);
    void updateGameId(qint32 gameId);
    // The avatar version the avatar manager holds for the number (0: no avatar); the contact
    // keeps none of its own.
    quint32 avatarVersion() const override;
    void setAvatarVersion(quint32) {}

    // ---- Names of the older value interface ----
    qint32 status() const { return statusCode(); }
    QString nickname() const { return nickName(); }
    QString homePhoneNumber() const { return homePhone(); }
    QString cellPhoneNumber() const { return mobilePhone(); }
    bool isFriend() const { return flagFriend(); }
    bool blocked() const { return flagBlocked(); }
    bool favourite() const { return flagFavourite(); }
    bool isBot() const override { return flagBot(); }
    bool noArchive() const { return flagNoArchive(); }
    QVariantList groups() const { return {}; }

    // ---- In memory only ----
    bool isWelcomeMessageToBeSent() const override { return isWelcomeMessageToBeSent_; }
    void setIsWelcomeMessageToBeSent(bool toBeSent) override { isWelcomeMessageToBeSent_ = toBeSent; }
    bool isAutoMessageSent() const override { return isAutoMessageSent_; }
    void setIsAutoMessageSent(bool sent) override { isAutoMessageSent_ = sent; }

    int compare(const QXContactProtocol& other) const override;

    // ---- Caches and binding ----
    void clearAttributesCache();
    // Fills the cache of the attribute's type from its value (the list loads them in one pass).
    void bindCachedAttribute(const QXContactAttribute& attribute);
    // Fills every cache as for a contact without attributes (before such a pass).
    void bindEmptyAttributesCache();
    // Takes the number's live data from the manager of the contact's list and follows it.
    void bindExternals() const;
    void unbindExternals() const;
    bool isBoundToExternals() const { return externals_ != nullptr; }
    // After another context's changes were merged in: the live data follows the number, should
    // it have changed (the caches are the caller's to refill).
    void refreshAfterMerge();

    // The attribute records' change announcements (QXContactAttribute::setValue).
    void willChangeValueForAttribute(const QXContactAttribute& attribute);
    void didChangeValueForAttribute(const QXContactAttribute& attribute);

    // Attribute type → the property that reads it ("QXNumber" and "_Prev…" map to nothing).
    static const QHash<QString, QString>& propertyNameForAttributeType();
    // The sixteen live-data keys.
    static const QStringList& externalsKeys();

    QVariant valueForKey(const QString& key) const override;
    void prepareForDeletion() override;
    void didTurnIntoFault() override;

    // Moves on whenever any contact's number may have changed (set, merged from another
    // context, or dropped with its values): indexes of contacts by number are valid only for
    // the generation they were built at.
    static quint64 uinGeneration();

protected:
    void didAddObserverForKey(const QString& key, fnd::ObservingOptions options) override;
    void storedValueDidChangeForKey(const QString& key) override;

private:
    struct Caches {
        std::optional<QString> showName;
        std::optional<qint64> avatarVersion;
        std::optional<bool> flagFriend;
        std::optional<bool> flagBlocked;
        std::optional<bool> flagFavourite;
        std::optional<bool> flagBot;
        std::optional<bool> flagNoArchive;
    };

    std::optional<qint64> aidForType(const QString& type) const;
    bool readFlag(std::optional<bool>& cache, const QString& type) const;
    void writeFlag(std::optional<bool>& cache, const QString& type, std::optional<bool> flag);
    void refillCacheForProperty(const QString& property);
    const QXContactExternals* boundExternals() const;
    QXContactExternals* boundExternalsForWriting();

    mutable Caches caches_;
    mutable std::shared_ptr<QXContactExternals> externals_;
    bool isWelcomeMessageToBeSent_ = false;
    bool isAutoMessageSent_ = false;
};

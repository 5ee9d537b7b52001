#pragma once

#include "platform/foundation/Keychain.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

// The attribute names of a generic-password item, as the item data is keyed.
inline const QString kSecClass = QStringLiteral("class");
inline const QString kSecClassGenericPassword = QStringLiteral("genp");
inline const QString kSecAttrService = QStringLiteral("svce");
inline const QString kSecAttrAccessGroup = QStringLiteral("agrp");
inline const QString kSecAttrLabel = QStringLiteral("labl");
inline const QString kSecAttrDescription = QStringLiteral("desc");
inline const QString kSecValueData = QStringLiteral("v_Data");
inline const QString kSecMatchLimit = QStringLiteral("m_Limit");
inline const QString kSecMatchLimitOne = QStringLiteral("m_LimitOne");
inline const QString kSecReturnAttributes = QStringLiteral("r_Attributes");
inline const QString kSecReturnData = QStringLiteral("r_Data");

// One generic-password item of the platform keychain, identified by a service name (and an
// access group shared between applications), held in memory as its attributes and value.
// Values set here are written to the keychain at once. Reads and writes wait for the keychain
// (bounded); the secret never reaches a file or a log.
class QXKeychainWrapper {
public:
    // Looks the item up; an item not found is replaced in memory by an empty one (empty label,
    // description and value) for the identifier.
    QXKeychainWrapper(const QString& identifier, const QString& accessGroup = QString());

    // Attributes of `item` in the item-data form, with its value under kSecValueData.
    static QVariantMap secItemFormatToDictionary(const fnd::KeychainItem& item);
    // The keychain item an item-data dictionary describes.
    static fnd::KeychainItem dictionaryToSecItemFormat(const QVariantMap& dictionary);

    // Deletes the item the data describes (when there is data), then empties the label,
    // description and value.
    void resetKeychainItem();
    QVariant objectForKey(const QString& key) const;
    // None is ignored, an equal value changes nothing; anything else is kept and written.
    void setObjectForKey(const QVariant& value, const QString& key);
    // Adds the generic-password item, or updates the one there, with the item data.
    bool writeToKeychain();
    // "service@group", or the service alone without a group.
    QString userDefaultsKey() const;

    QVariantMap keychainItemData() const;
    const QVariantMap& genericPasswordQuery() const { return genericPasswordQuery_; }

private:
    // The keychain has no access groups of its own: the group is the item's account.
    static QString accountForGroup(const QVariant& accessGroup);

    mutable std::recursive_mutex mutex_;
    QVariantMap keychainItemData_;
    QVariantMap genericPasswordQuery_;
};

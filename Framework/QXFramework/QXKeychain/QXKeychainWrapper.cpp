/*
 * Mirrors one generic-password item in a dictionary that is read from the keychain once, at
 * construction. Lookups are answered from that dictionary, and setting a changed value writes the
 * whole item back. Two converters translate between the dictionary and the keychain's item, and
 * one mutex guards the dictionary after construction.
 */
#include "Framework/QXFramework/QXKeychain/QXKeychainWrapper.h"

#include "platform/foundation/Log.h"

QXKeychainWrapper::QXKeychainWrapper(const QString& identifier, const QString& accessGroup)
{
    genericPasswordQuery_.insert(kSecClass, kSecClassGenericPassword);
    genericPasswordQuery_.insert(kSecAttrService, identifier);
    if (!accessGroup.isEmpty())
        genericPasswordQuery_.insert(kSecAttrAccessGroup, accessGroup);
    genericPasswordQuery_.insert(kSecMatchLimit, kSecMatchLimitOne);
    genericPasswordQuery_.insert(kSecReturnAttributes, true);

    const fnd::KeychainResult found = fnd::Keychain::readItemAndWait(identifier, accountForGroup(accessGroup));
    if (!found.ok()) {
        // An item that does not exist yet is an ordinary start, so only other errors are logged.
        if (found.error->code != fnd::Keychain::NotFoundError)
            qCWarning(lcQX) << "keychain item" << identifier << "unreadable:" << found.error->debugDescription();
        // The reset must come before the service is inserted: it deletes the item named by a
        // dictionary that is not empty, and here that could remove an item that merely failed to
        // read.
        resetKeychainItem();
        keychainItemData_.insert(kSecAttrService, identifier);
        if (!accessGroup.isEmpty())
            keychainItemData_.insert(kSecAttrAccessGroup, accessGroup);
        return;
    }
    keychainItemData_ = secItemFormatToDictionary(found.item);
    if (!accessGroup.isEmpty())
        keychainItemData_.insert(kSecAttrAccessGroup, accessGroup);
}

// The access group doubles as the item's account; without a group the account is empty.
QString QXKeychainWrapper::accountForGroup(const QVariant& accessGroup)
{
    return accessGroup.toString();
}

QVariantMap QXKeychainWrapper::secItemFormatToDictionary(const fnd::KeychainItem& item)
{
    QVariantMap dictionary;
    dictionary.insert(kSecAttrService, item.service);
    if (!item.account.isEmpty())
        dictionary.insert(kSecAttrAccessGroup, item.account);
    dictionary.insert(kSecAttrLabel, item.label);
    dictionary.insert(kSecAttrDescription, item.description);
    dictionary.insert(kSecValueData, item.value);
    return dictionary;
}

// Just these five entries reach the keychain; a value set under another key stays in memory.
fnd::KeychainItem QXKeychainWrapper::dictionaryToSecItemFormat(const QVariantMap& dictionary)
{
    fnd::KeychainItem item;
    item.service = dictionary.value(kSecAttrService).toString();
    item.account = accountForGroup(dictionary.value(kSecAttrAccessGroup));
    item.label = dictionary.value(kSecAttrLabel).toString();
    item.description = dictionary.value(kSecAttrDescription).toString();
    item.value = dictionary.value(kSecValueData).toByteArray();
    return item;
}

void QXKeychainWrapper::resetKeychainItem()
{
    std::lock_guard lock(mutex_);
    if (!keychainItemData_.isEmpty()) {
        const fnd::KeychainItem item = dictionaryToSecItemFormat(keychainItemData_);
        const fnd::KeychainResult deleted = fnd::Keychain::deleteItemAndWait(item.service, item.account);
        if (!deleted.ok())
            qCWarning(lcQX) << "keychain item" << item.service << "not deleted:" << deleted.error->debugDescription();
    }
    // The service and group entries stay, so a later write goes to the same item. The blanks are
    // set even when the deletion failed.
    keychainItemData_.insert(kSecAttrLabel, QString::fromLatin1(""));
    keychainItemData_.insert(kSecAttrDescription, QString::fromLatin1(""));
    keychainItemData_.insert(kSecValueData, QByteArray(""));
}

QVariant QXKeychainWrapper::objectForKey(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return keychainItemData_.value(key);
}

void QXKeychainWrapper::setObjectForKey(const QVariant& value, const QString& key)
{
    // An invalid variant is ignored, so an entry cannot be removed this way.
    if (!value.isValid())
        return;
    std::lock_guard lock(mutex_);
    if (keychainItemData_.value(key) == value)
        return;
    keychainItemData_.insert(key, value);
    // This locks mutex_ a second time on the same thread, so the mutex has to be recursive.
    writeToKeychain();
}

bool QXKeychainWrapper::writeToKeychain()
{
    std::lock_guard lock(mutex_);
    const fnd::KeychainItem item = dictionaryToSecItemFormat(keychainItemData_);
    const fnd::KeychainResult stored = fnd::Keychain::storeItemAndWait(item);
    if (!stored.ok()) {
        qCWarning(lcQX) << "keychain item" << item.service << "not written:" << stored.error->debugDescription();
        return false;
    }
    return true;
}

QString QXKeychainWrapper::userDefaultsKey() const
{
    std::lock_guard lock(mutex_);
    const QString service = keychainItemData_.value(kSecAttrService).toString();
    const QString group = keychainItemData_.value(kSecAttrAccessGroup).toString();
    // Service "a" with group "g" gives "a@g". Both places are filled in one pass, so a "%2" inside
    // the service is not replaced.
    return group.isEmpty() ? service : QStringLiteral("%1@%2").arg(service, group);
}

QVariantMap QXKeychainWrapper::keychainItemData() const
{
    std::lock_guard lock(mutex_);
    return keychainItemData_;
}

#include "accounts/QXRootDataManager.h"

#include "accounts/QXPersistentStoreCoordinator.h"
#include "accounts/QXProfileModel.h"

#include "Framework/QXFramework/QXKeychain/QXKeychainWrapper.h"
#include "platform/foundation/Log.h"
#include "platform/store/Context.h"
#include "platform/store/Model.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreMetadata.h"

#include <mutex>

#include <sqlite3.h>

namespace {

const QString kKeychainProfileEntity = QStringLiteral("ProfileModel");
const QString kKeychainPasswordKey = QStringLiteral("qxPassword");

std::mutex& keychainServiceMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& keychainServiceName()
{
    static QString service = QStringLiteral("pl.qx.profile.password");
    return service;
}

// The model a store file was written with, when its profile records keep the password in the file.
std::shared_ptr<store::Model> modelKeepingPasswordsOf(const QString& path)
{
    const auto metadata = store::Coordinator::metadataForPersistentStoreAtPath(path);
    if (!metadata)
        return nullptr;
    auto stored = store::Model::modelFromDescriptionData(metadata.value.value(store::kStoreModelDescriptionKey).toByteArray());
    if (!stored || !stored.value->isFinalized())
        return nullptr;
    const store::Entity* profile = stored.value->entityNamed(kKeychainProfileEntity);
    const store::Attribute* password = profile ? profile->attributeNamed(kKeychainPasswordKey) : nullptr;
    if (!password || password->transient || !profile->attributeNamed(QStringLiteral("identifier")))
        return nullptr;
    return stored.value;
}

} // namespace

QString QXRootDataManager::keychainService()
{
    std::lock_guard lock(keychainServiceMutex());
    return keychainServiceName();
}

void QXRootDataManager::setKeychainService(const QString& service)
{
    std::lock_guard lock(keychainServiceMutex());
    keychainServiceName() = service;
}

// An older store kept each password in its file: read them (the keychain takes them at
// loadFromKeyChain), then clear them from the file, its free pages and its journal.
void QXRootDataManager::scrubPasswordsKeptInFile(const QString& path)
{
    const auto oldModel = modelKeepingPasswordsOf(path);
    if (!oldModel)
        return;
    {
        auto oldCoordinator = QXPersistentStoreCoordinator::initWithManagedObjectModel(oldModel);
        if (auto error = oldCoordinator->addPersistentStore(path)) {
            logErrorWithMessage(*error, QStringLiteral("Could not read the passwords kept in the root store."));
            return;
        }
        auto context = oldCoordinator->newManagedObjectContext();
        const store::FetchResult found = context->executeFetchRequest(store::FetchRequest(kKeychainProfileEntity));
        for (const auto& record : found.objects) {
            const QString password = record->stringForKey(kKeychainPasswordKey);
            if (!password.isEmpty())
                passwordsFoundInFile_.insert(record->int64ForKey(QStringLiteral("identifier")), password);
        }
    }

    const store::Entity* profile = oldModel->entityNamed(kKeychainProfileEntity);
    const int attribute = profile->indexOfAttribute(kKeychainPasswordKey);
    const std::string& column = profile->tableColumns()[std::size_t(profile->attributeColumn(attribute))].name;
    store::SqliteDatabase db;
    std::optional<fnd::Error> error = db.open(path, store::SqliteDatabase::OpenMode::ReadWrite);
    if (!error)
        error = db.exec("PRAGMA secure_delete=ON; UPDATE " + profile->tableName() + " SET " + column + " = NULL;");
    if (!error)
        error = db.exec("VACUUM; PRAGMA wal_checkpoint(TRUNCATE);");
    if (error)
        logErrorWithMessage(*error, QStringLiteral("Could not clear the passwords kept in the root store."));
    else
        qCInfo(lcQXStore) << "Moved" << passwordsFoundInFile_.size() << "password(s) out of the root store file.";
}

QXKeychainWrapper& QXRootDataManager::keychainItemForIdentifier(qint64 identifier)
{
    if (const auto found = keychainItems_.find(identifier); found != keychainItems_.end() && found->second)
        return *found->second;
    // Made before it is listed: reading the keychain runs the event loop, where the list may
    // change (an item removed, the same one asked for again), and nothing may find this one
    // half made.
    auto made = std::make_unique<QXKeychainWrapper>(keychainService(), QString::number(identifier));
    auto& item = keychainItems_[identifier];
    if (!item)
        item = std::move(made);
    return *item;
}

void QXRootDataManager::loadFromKeyChain()
{
    for (const auto& profile : profiles()) {
        const qint64 identifier = profile->identifierValue();
        // A record made while the store could not be read is no account's: the item of its
        // identifier may be that of an account the store still holds, and neither its password
        // nor the right to write over it passes to the record, at start or when the window
        // comes back.
        if (keychainItemsNotOwned_.contains(identifier))
            continue;
        keychainItemsOwned_.insert(identifier);
        QXKeychainWrapper& item = keychainItemForIdentifier(identifier);
        const auto fromFile = passwordsFoundInFile_.constFind(identifier);
        if (fromFile != passwordsFoundInFile_.constEnd()) {
            profile->setValueForKey(*fromFile, kKeychainPasswordKey);
            item.setObjectForKey(fromFile->toUtf8(), kSecValueData);
            continue;
        }
        const QString password = QString::fromUtf8(item.objectForKey(kSecValueData).toByteArray());
        if (profile->qxPassword() != password)
            profile->setValueForKey(password.isEmpty() ? QVariant() : QVariant(password), kKeychainPasswordKey);
    }
    passwordsFoundInFile_.clear();
}

void QXRootDataManager::saveToKeyChain()
{
    for (const auto& profile : profiles()) {
        // A record the store never gave (its store could not be read) knows no password: the
        // item of its identifier may be an account's that the store still holds.
        if (!keychainItemsOwned_.contains(profile->identifierValue()))
            continue;
        const QByteArray password = profile->qxPassword().toUtf8();
        QXKeychainWrapper& item = keychainItemForIdentifier(profile->identifierValue());
        if (item.objectForKey(kSecValueData).toByteArray() != password)
            item.setObjectForKey(password, kSecValueData);
    }
}

void QXRootDataManager::removeKeyChainItemForIdentifier(qint64 identifier)
{
    keychainItemsOwned_.remove(identifier);
    keychainItemsNotOwned_.remove(identifier);
    keychainItemForIdentifier(identifier).resetKeychainItem();
    keychainItems_.erase(identifier);
}

#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXBundlesArrayModel;
class QXIconManagerVersions;
class QXKeychainWrapper;
class QXModulesArrayModel;
class QXPackagesArrayModel;
class QXPersistentStoreCoordinator;
class QXProfileManagerModel;
class QXProfileModel;

namespace store {
class Context;
class Object;
} // namespace store

// Posted on the default notification centre (object: the root data manager) before every save.
inline const QString QXRootDataManagerWillSaveNotification = QStringLiteral("QXRootDataManagerWillSaveNotification");

// The application-wide store "RootData.db" in the documents folder: the profiles with their
// settings, the catalog of packages, bundles and modules, the toolbox template for new
// profiles, and each profile's queued messages and notifications. One per application, used on
// the main thread.
//
// Passwords never reach the store file: a profile record holds its password in memory only, and
// the keychain keeps it, one generic-password item per profile identifier.
class QXRootDataManager {
public:
    // Opens the store, applies the catalog JSON, takes the passwords over from the keychain and
    // saves. A store that cannot be opened is reported (storeError) and moved aside, and a new
    // one is made in its place; the manager always comes back usable. One that only cannot be
    // written now (a full disk) stays: it is read, and written once it can be (its coordinator
    // waits for writes).
    QXRootDataManager();
    ~QXRootDataManager();
    QXRootDataManager(const QXRootDataManager&) = delete;
    QXRootDataManager& operator=(const QXRootDataManager&) = delete;

    const std::shared_ptr<QXPackagesArrayModel>& packages() const { return packages_; }
    const std::shared_ptr<QXBundlesArrayModel>& bundles() const { return bundles_; }
    const std::shared_ptr<QXModulesArrayModel>& modules() const { return modules_; }
    const std::shared_ptr<QXProfileManagerModel>& profileManager() const { return profileManager_; }
    const std::shared_ptr<store::Context>& managedObjectContext() const { return managedObjectContext_; }
    const std::shared_ptr<QXPersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }
    const QVariantMap& profileToolboxTemplate() const { return profileToolboxTemplate_; }
    void setProfileToolboxTemplate(const QVariantMap& profileTemplate) { profileToolboxTemplate_ = profileTemplate; }

    // Every profile record of the profile list, in no fixed order.
    std::vector<std::shared_ptr<QXProfileModel>> profiles() const;
    std::shared_ptr<QXProfileModel> profileForIdentifier(qint64 identifier) const;
    // The record of that identifier; else a new one added to the profile list, then saved.
    std::shared_ptr<QXProfileModel> createProfileForIdentifier(qint64 identifier);

    // Posts QXRootDataManagerWillSaveNotification, writes the passwords to the keychain, then
    // saves the store.
    void save();
    // Answers whether the store was written.
    bool saveToStore();

    // Applies a catalog JSON: "packages", "bundles", "modules" and the profile template
    // ("profile", or a list under "profiles"). Existing profiles take the template but never
    // its identity or credentials (identifier, number, password, authorisation).
    void updateWithJSON(QByteArrayView json);
    // "web_default.json" in the documents folder when it exists, else the bundled catalog.
    QByteArray readJSONFromFile() const;
    // Writes the text to "web_default.json" atomically.
    bool writeJSONToFile(QByteArrayView json) const;
    static QString webDefaultsFilePath();
    // Whether the parsed JSON satisfies the bundled "profiler_schema".
    bool validateProfilerJSON(const QJsonValue& json) const;

    // Whether some catalog module of type 1 that this application lacks is on the device.
    bool areOthersApplicationsInstalled() const;
    std::vector<std::shared_ptr<QXIconManagerVersions>> iconManagerVersions() const;

    static QString rootDataStorePath();
    // Whether "RootData.db" does not exist yet.
    static bool isApplicationRunningForFirstTime();

    // Fills the records' passwords from the keychain; a password an older store kept in its
    // file is moved into the keychain instead (the file has been cleared of it on opening).
    void loadFromKeyChain();
    // Writes each record's password to its keychain item (only when it changed).
    void saveToKeyChain();
    // Deletes the keychain item of a profile identifier (its profile is being deleted), so that
    // a later profile given the same identifier starts without a password.
    void removeKeyChainItemForIdentifier(qint64 identifier);
    // The keychain service of the profiles' password items (a setting; the account of an item
    // is the profile identifier in decimal).
    static QString keychainService();
    static void setKeychainService(const QString& service);

    static void logErrorWithMessage(const fnd::Error& error, const QString& message);

    // Why the store could not be opened at start (it was moved aside); none when it opened.
    const std::optional<fnd::Error>& storeError() const { return storeError_; }

private:
    void openStore();
    void scrubPasswordsKeptInFile(const QString& path);
    std::shared_ptr<store::Object> singletonModelForEntity(const QString& entityName);
    void rebuildProfilesByIdentifier();
    QXKeychainWrapper& keychainItemForIdentifier(qint64 identifier);

    std::shared_ptr<QXPersistentStoreCoordinator> coordinator_;
    std::shared_ptr<store::Context> managedObjectContext_;
    std::shared_ptr<QXPackagesArrayModel> packages_;
    std::shared_ptr<QXBundlesArrayModel> bundles_;
    std::shared_ptr<QXModulesArrayModel> modules_;
    std::shared_ptr<QXProfileManagerModel> profileManager_;
    QHash<qint64, std::shared_ptr<QXProfileModel>> profilesByIdentifier_;
    fnd::Observation profilesObservation_;
    QVariantMap profileToolboxTemplate_;
    std::optional<fnd::Error> storeError_;
    bool storeReplaced_ = false;
    // Passwords an older store kept in its file, by profile identifier, until the keychain has them.
    QHash<qint64, QString> passwordsFoundInFile_;
    std::map<qint64, std::unique_ptr<QXKeychainWrapper>> keychainItems_;
    // The identifiers whose keychain items this run may write: of a record read from the store,
    // or of one made on a store.
    QSet<qint64> keychainItemsOwned_;
    // The identifiers of records made while the store could not be read: whatever loads the
    // keychain, they never own the item of their identifier.
    QSet<qint64> keychainItemsNotOwned_;
};

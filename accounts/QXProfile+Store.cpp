/*
 * Opens the profile's own store file and brings it up to the models the modules now declare.
 * initManagedObjectContext() merges the current module models, creates the context and tries the
 * file; when the stored version hashes do not fit, it rebuilds the old model from those hashes,
 * migrates the file and tries again. What still cannot be opened goes to replaceUnopenableStore(),
 * which moves it aside or leaves it in place. The work runs on the first request for the context,
 * and its outcome is kept in databaseMigrated_ and storeOpeningError_.
 */
#include "accounts/QXProfile.h"

#include "accounts/QXModuleDataModel.h"
#include "accounts/QXPLWallDataModel.h"
#include "accounts/QXPersistentStoreCoordinator.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Errors.h"
#include "platform/store/MappingModel.h"
#include "platform/store/MigrationManager.h"
#include "platform/store/Model.h"
#include "platform/store/StoreFiles.h"
#include "platform/store/StoreMetadata.h"

#include <QDir>
#include <QXmlStreamWriter>

namespace {

const QString kProfileStoreOldSuffix = QStringLiteral(".old");

// The module's entities, each in the configuration named after the module's scheme.
std::shared_ptr<const store::Model> profileStoreModelInConfiguration(const store::Model& model, const QString& scheme)
{
    // The given model is const, so the configuration is added to a copy, pairing entities by name,
    // and the copy has to be finalised in its own right.
    auto configured = model.copy();
    for (const store::Entity* entity : model.entities())
        configured->addEntity(entity->name()).addConfiguration(scheme);
    if (auto error = configured->finalize()) {
        qCWarning(lcQXStore) << "A module model does not finalise in its configuration:" << error->description;
        return nullptr;
    }
    return configured;
}

std::shared_ptr<store::Model> profileStoreMergedModel(const std::vector<std::shared_ptr<const store::Model>>& models)
{
    // Having no models is not an error: the result is a finalised model without entities, which
    // leaves null to mean a failed merge.
    if (models.empty()) {
        auto empty = store::Model::create();
        empty->finalize();
        return empty;
    }
    auto merged = store::Model::modelByMergingModels(models);
    if (!merged) {
        qCWarning(lcQXStore) << "The module models do not merge:" << merged.error->description;
        return nullptr;
    }
    return merged.value;
}

// The first version of the model whose entities all match the hashes, in the module's scheme.
std::shared_ptr<const store::Model> profileStoreMatchingVersion(const QXModuleDataModel& dataModel, const QString& scheme,
                                                                const QVariantMap& hashes)
{
    for (const QXModuleDataModel::Version& version : dataModel.versions()) {
        auto model = version.make ? version.make() : nullptr;
        // finalize() returns an error when it fails, so a version that cannot be built or
        // finalised is passed over and the next one is tried.
        if (!model || (!model->isFinalized() && model->finalize()))
            continue;
        // A full match returns the entity count: three equal hashes out of three give 3 == 3, one
        // missing hash gives -1. A version without entities gives 0 == 0 and matches too, which is
        // why managedObjectModelLegacyForHashVersions() looks for an entity afterwards.
        if (QXProfile::matchingHashesBetweenModelAndHashes(*model, hashes) == int(model->entities().size()))
            return profileStoreModelInConfiguration(*model, scheme);
    }
    return nullptr;
}

QString profileStorePlistText(const std::vector<QXModuleDataModelEntry>& modules)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("dict"));
    // Keys and values alternate in a plist dict, so a class name must be followed directly by its
    // own dict.
    for (const QXModuleDataModelEntry& module : modules) {
        xml.writeTextElement(QStringLiteral("key"), module.moduleControllerClassName);
        xml.writeStartElement(QStringLiteral("dict"));
        xml.writeTextElement(QStringLiteral("key"), QStringLiteral("QXCoreDataModelVersion"));
        xml.writeTextElement(QStringLiteral("string"), module.dataModel.currentVersionName());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

} // namespace

QUrl QXProfile::persistentStoreURLWithIdentifier(qint64 identifier)
{
    const QDir documents(fnd::paths::ensureFolder(fnd::paths::documents()));
    return QUrl::fromLocalFile(documents.filePath(QStringLiteral("%1.profdb").arg(identifier)));
}

QUrl QXProfile::persistentStoreURL() const
{
    return persistentStoreURLWithIdentifier(identifier());
}

QUrl QXProfile::persistentStorePlistURL() const
{
    // For identifier 42 the store is 42.profdb and this file is 42.profdb.plist.
    return QUrl::fromLocalFile(persistentStoreURL().toLocalFile() + QStringLiteral(".plist"));
}

std::shared_ptr<store::Context> QXProfile::managedObjectContext()
{
    return managedObjectContextInitIfNotPresent(true);
}

std::shared_ptr<store::Context> QXProfile::managedObjectContextInitIfNotPresent(bool create)
{
    if (!managedObjectContext_ && create) {
        // The context is in place before the notification goes out, so an observer asking for it
        // gets this one and does not open the store a second time. The notification is posted even
        // when no store could be added.
        initManagedObjectContext();
        fnd::NotificationCenter::defaultCenter().post(kQXProfileStoreDidOpenNotification, this);
    }
    return managedObjectContext_;
}

void QXProfile::setManagedObjectContext(std::shared_ptr<store::Context> context)
{
    managedObjectContext_ = std::move(context);
}

std::shared_ptr<store::Coordinator> QXProfile::persistentStoreCoordinator()
{
    const auto context = managedObjectContext();
    return context ? context->persistentStoreCoordinator() : nullptr;
}

void QXProfile::initManagedObjectContext()
{
    databaseMigrated_ = false;
    storeOpeningError_.reset();
    const auto current = managedObjectModelCurrent();
    auto coordinator = QXPersistentStoreCoordinator::initWithManagedObjectModel(current);
    // The context is created before the store is added, because replaceUnopenableStore() reaches
    // the coordinator through it. It stays set even when adding the store fails.
    managedObjectContext_ = store::Context::create(coordinator);

    const QUrl storeURL = persistentStoreURL();
    const QString path = storeURL.toLocalFile();
    auto error = coordinator->addPersistentStore(path);
    if (!error)
        return;
    // A store that cannot be written now and is not read as it is (its records of an older
    // module model) is read migrated until there is room, and migrated in its file then.
    if (store::isPassingFailure(*error) && !coordinator->hasPersistentStore()) {
        store::StoreOptions migrating;
        migrating.migratePersistentStoresAutomatically = true;
        migrating.inferMappingModelAutomatically = true;
        migrating.sourceModelForHashes = [](const QVariantMap& hashes) -> std::shared_ptr<const store::Model> {
            return managedObjectModelLegacyForHashVersions(hashes);
        };
        // On success databaseMigrated_ stays false, since the file itself has not been migrated;
        // on failure the first error is the one carried on.
        if (!coordinator->addPersistentStore(path, migrating))
            return;
    }

    if (error->domain == store::kErrorDomain && error->code == store::ErrorCode::PersistentStoreIncompatibleVersionHash) {
        // The error carries the store's metadata, so the entity hashes can be read from it
        // although the store did not open.
        const QVariantMap metadata = error->userInfo.value(store::kMetadataKey).toMap();
        const QVariantMap hashes = metadata.value(store::kStoreModelVersionHashesKey).toMap();
        const auto legacy = managedObjectModelLegacyForHashVersions(hashes);
        if (legacy && current && migrateStoreFromModelToModel(storeURL, legacy, current)) {
            // The version file is written once the migration has succeeded; a failed write is
            // logged and does not stop the opening. If the migrated store does not open either,
            // its new error replaces the old one and goes to replaceUnopenableStore().
            updateManagedObjectModelLegacyToCurrent();
            databaseMigrated_ = true;
            error = coordinator->addPersistentStore(path);
            if (!error)
                return;
        }
    }
    replaceUnopenableStore(*error);
}

// Never silently: the store that cannot be used is reported and kept aside, and the profile
// goes on with a new, empty store.
void QXProfile::replaceUnopenableStore(const fnd::Error& error)
{
    const QString path = persistentStoreURL().toLocalFile();
    // Kept even when a new store opens below, so storeOpeningError() still tells that the earlier
    // one is no longer in use.
    storeOpeningError_ = error;
    qCWarning(lcQXStore).noquote() << "The store of profile" << identifier() << "could not be opened:"
                                   << error.debugDescription();
    // Whole, but not openable now (a full disk, a file-size limit): it stays rather than leave
    // the profile on an empty store, and its coordinator opens it once it can.
    if (store::isPassingFailure(error)) {
        qCWarning(lcQXStore).noquote() << "The profile store stays where it is until it can be opened.";
        return;
    }
    if (store::StoreFiles::exists(path)) {
        const QString movedTo = store::StoreFiles::moveAside(path);
        // Adding a store at this path would meet the same unusable file again, so the method ends
        // here.
        if (movedTo.isEmpty()) {
            qCCritical(lcQXStore) << "The profile store could not be moved aside; the profile has no store.";
            return;
        }
        storeOpeningError_->userInfo.insert(store::kMovedToPathKey, movedTo);
        qCWarning(lcQXStore).noquote() << "The profile store was moved to" << movedTo;
    } else if (error.userInfo.contains(store::kMovedToPathKey)) {
        storeOpeningError_->userInfo.insert(store::kMovedToPathKey, error.userInfo.value(store::kMovedToPathKey));
    }
    // Nothing is left at the path by now, so the coordinator that the context already uses can
    // start a new store there.
    if (auto again = managedObjectContext_->persistentStoreCoordinator()->addPersistentStore(path))
        qCCritical(lcQXStore).noquote() << "No new profile store either:" << again->debugDescription();
}

std::shared_ptr<store::Model> QXProfile::managedObjectModelCurrent()
{
    std::vector<std::shared_ptr<const store::Model>> models;
    // A module without a current model, or whose model does not finalise, is left out so that the
    // others can still be opened.
    for (const QXModuleDataModelEntry& module : QXModuleDataModelRegistry::modules()) {
        const auto model = module.dataModel.currentModel();
        if (!model)
            continue;
        if (auto configured = profileStoreModelInConfiguration(*model, module.urlScheme))
            models.push_back(std::move(configured));
    }
    return profileStoreMergedModel(models);
}

std::shared_ptr<store::Model> QXProfile::managedObjectModelLegacyForHashVersions(const QVariantMap& hashes)
{
    std::vector<std::shared_ptr<const store::Model>> models;
    // Modules are matched one by one, so they may stand at different versions. A module without a
    // matching version adds nothing to the source model.
    for (const QXModuleDataModelEntry& module : QXModuleDataModelRegistry::modules()) {
        if (auto matching = profileStoreMatchingVersion(module.dataModel, module.urlScheme, hashes))
            models.push_back(std::move(matching));
    }
    if (auto wall = profileStoreMatchingVersion(QXPLWallDataModel::dataModel(), QXPLWallDataModel::kURLScheme, hashes))
        models.push_back(std::move(wall));
    // Nothing recognised: migrating would keep nothing of the store.
    bool anyEntity = false;
    // A version without entities matches any map, even an empty one, and would otherwise pass for
    // a recognised store.
    for (const auto& model : models)
        anyEntity = anyEntity || !model->entities().empty();
    if (!anyEntity)
        return nullptr;
    return profileStoreMergedModel(models);
}

int QXProfile::matchingHashesBetweenModelAndHashes(const store::Model& model, const QVariantMap& hashes)
{
    for (const store::Entity* entity : model.entities()) {
        // Hashes in the map that the model does not name are ignored, which lets one module's
        // model be checked against the hashes of the whole store.
        const auto stored = hashes.constFind(entity->name());
        if (stored == hashes.constEnd() || stored->toByteArray() != entity->versionHash())
            return -1;
    }
    return int(model.entities().size());
}

bool QXProfile::migrateStoreFromModelToModel(const QUrl& storeURL, const std::shared_ptr<const store::Model>& sourceModel,
                                             const std::shared_ptr<const store::Model>& destinationModel)
{
    // The mapping is worked out before a file is touched, so a failure here leaves the store where
    // it was.
    const auto mapping = store::MappingModel::inferredMappingModelForSourceModelDestinationModel(sourceModel, destinationModel);
    if (!mapping) {
        qCWarning(lcQXStore) << "No mapping to the current profile store model:" << mapping.error->description;
        return false;
    }
    const QString path = storeURL.toLocalFile();
    const QString oldPath = path + kProfileStoreOldSuffix;
    if (auto error = store::StoreFiles::remove(oldPath))
        qCWarning(lcQXStore) << "The previous profile store was not removed:" << error->description;
    if (auto error = store::StoreFiles::move(path, oldPath)) {
        qCWarning(lcQXStore) << "The profile store could not be moved for its migration:" << error->description;
        return false;
    }
    store::MigrationManager manager(sourceModel, destinationModel);
    // The migration reads the moved file and writes a new one at the original path, so after
    // success 42.profdb.old remains as the previous store beside 42.profdb.
    if (auto error = manager.migrateStore(oldPath, path)) {
        qCWarning(lcQXStore).noquote() << "The profile store migration failed:" << error->debugDescription();
        // The data goes back where it was, not left in the file the next migration removes.
        store::StoreFiles::remove(path);
        if (auto back = store::StoreFiles::move(oldPath, path))
            qCCritical(lcQXStore) << "The profile store stays at" << oldPath << ":" << back->description;
        return false;
    }
    qCInfo(lcQXStore) << "Migrated the profile store" << path;
    return true;
}

bool QXProfile::updateManagedObjectModelLegacyToCurrent() const
{
    std::vector<QXModuleDataModelEntry> withModels;
    // Entries are moved out of the list, which is right only while modules() returns a list of its
    // own for each call.
    for (QXModuleDataModelEntry& module : QXModuleDataModelRegistry::modules()) {
        if (!module.dataModel.versions().empty())
            withModels.push_back(std::move(module));
    }
    QString error;
    if (fnd::WholeFile::write(persistentStorePlistURL().toLocalFile(), profileStorePlistText(withModels).toUtf8(), &error))
        return true;
    qCWarning(lcQXStore) << "The profile store's version file was not written:" << error;
    return false;
}

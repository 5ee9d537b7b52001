/*
 * Turns the catalog JSON into linked records and keeps the file that JSON is stored in.
 * updateWithJSON works from packages to bundles to modules to profile templates, because entries
 * name their parent by number and the parent's record must be there to be found. The finished
 * template is kept for new profiles and offered to the existing ones. The remaining methods read
 * and write the catalog file, check profiler JSON against a schema and look through the modules
 * for installed applications.
 */
#include "accounts/QXRootDataManager.h"

#include "accounts/QXProfileModel.h"
#include "accounts/catalog/QXBundleModel.h"
#include "accounts/catalog/QXBundlesArrayModel.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "accounts/catalog/QXPackageModel.h"
#include "accounts/catalog/QXPackagesArrayModel.h"

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"
#include "Framework/QXFramework/QXJSONSchemaValidator/QXJSONSchemaValidator.h"
#include "platform/foundation/KeyValueCoding.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WholeFile.h"
#include "resources/QXResources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

// Puts the record `find` gives for each entry's `idKey` (looked up in the entry itself, or in
// its platform dictionary) under `recordKey` there. Entries naming no record are left alone.
QVariantList catalogBindRecords(const QVariantList& entries, bool inPlatform, const QString& idKey,
                                const QString& recordKey,
                                const std::function<std::shared_ptr<QXJSONModel>(qint32)>& find)
{
    QVariantList bound;
    bound.reserve(entries.size());
    for (const QVariant& value : entries) {
        QVariantMap entry = value.toMap();
        // An entry that is no dictionary is passed on unchanged, so the result has the same length
        // and order as the input.
        if (value.typeId() != QMetaType::QVariantMap) {
            bound.append(value);
            continue;
        }
        // This is a copy, so a change to it has no effect until it is put back into the entry
        // below. For example, a bundle whose platform dictionary has "pid" 7 ends up with package
        // record 7 under "package" beside it.
        QVariantMap target = inPlatform ? entry.value(QXJSONModel::platformKey()).toMap() : entry;
        if (target.contains(idKey)) {
            // An identifier that is no number is looked up as 0. When no record is found the key
            // is not added, and the entry goes on without a link.
            if (auto record = find(target.value(idKey).toInt()))
                target.insert(recordKey, fnd::variantFromObject(record));
            if (inPlatform)
                entry.insert(QXJSONModel::platformKey(), target);
            else
                entry = target;
        }
        bound.append(entry);
    }
    return bound;
}

// The item list is set even when the section had none, so the result holds an "items" list in any
// case, if need be an empty one.
QVariantMap catalogWithItems(QVariantMap section, const QVariantList& items)
{
    section.insert(QStringLiteral("items"), items);
    return section;
}

} // namespace

// The order of the steps carries the links: each lookup searches records that an earlier step has
// stored, so moving a step up would leave its entries unbound. JSON that does not parse, or whose
// top level is no object, is logged and changes nothing.
void QXRootDataManager::updateWithJSON(QByteArrayView json)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(lcQX) << "Catalog JSON unreadable:" << parseError.errorString();
        return;
    }
    const QVariantMap catalog = document.object().toVariantMap();

    // 1-3: packages, then bundles bound to their packages.
    if (packages_)
        packages_->setWithDictionary(catalog.value(QStringLiteral("packages")).toMap());
    QVariantMap bundles = catalog.value(QStringLiteral("bundles")).toMap();
    // The packages have just been applied, so the lookup by "pid" sees the ones this catalog
    // brought.
    bundles = catalogWithItems(bundles, catalogBindRecords(bundles.value(QStringLiteral("items")).toList(), true,
                                                           QStringLiteral("pid"), QStringLiteral("package"),
                                                           [this](qint32 id) {
                                                               return packages_ ? packages_->packageForIdentifier(id) : nullptr;
                                                           }));
    if (bundles_)
        bundles_->setWithDictionary(bundles);

    // 4: modules and the templates' active bundles bound to their bundles.
    const auto findBundle = [this](qint32 id) -> std::shared_ptr<QXJSONModel> {
        // Without a bundle list nothing is found, and entries stay unlinked instead of failing.
        return bundles_ ? bundles_->bundleForIdentifier(id) : nullptr;
    };
    QVariantMap modules = catalog.value(QStringLiteral("modules")).toMap();
    modules = catalogWithItems(modules, catalogBindRecords(modules.value(QStringLiteral("items")).toList(), true,
                                                           QStringLiteral("bid"), QStringLiteral("bundle"), findBundle));
    const bool listed = catalog.contains(QStringLiteral("profiles"));
    // Either form becomes a list, so the loops below serve both. A catalog with neither key gives
    // one invalid entry, which turns into an empty template.
    QVariantList templates = listed ? catalog.value(QStringLiteral("profiles")).toList()
                                    : QVariantList{catalog.value(QStringLiteral("profile"))};
    for (QVariant& value : templates) {
        QVariantMap profileTemplate = value.toMap();
        // The key is rewritten only where it exists, so a template without active bundles does not
        // gain an empty list.
        if (profileTemplate.contains(QStringLiteral("active_bundles")))
            profileTemplate.insert(QStringLiteral("active_bundles"),
                                   catalogBindRecords(profileTemplate.value(QStringLiteral("active_bundles")).toList(), false,
                                                      QStringLiteral("bid"), QStringLiteral("bundle"), findBundle));
        value = profileTemplate;
    }

    // 5: the modules apply whatever their version.
    if (modules_)
        modules_->versionedSetWithDictionary(modules);

    // 6: the templates' toolbox entries bound to their modules.
    for (QVariant& value : templates) {
        // This needs a second pass over the templates, because the modules the toolbox entries
        // point to are stored only in the step before. The active bundles needed just the bundles
        // and were bound earlier.
        QVariantMap profileTemplate = value.toMap();
        if (profileTemplate.contains(QStringLiteral("toolbox_modules")))
            profileTemplate.insert(QStringLiteral("toolbox_modules"),
                                   catalogBindRecords(profileTemplate.value(QStringLiteral("toolbox_modules")).toList(),
                                                      false, QStringLiteral("mid"), QStringLiteral("module"),
                                                      [this](qint32 id) -> std::shared_ptr<QXJSONModel> {
                                                          return modules_ ? modules_->moduleForIdentifier(id) : nullptr;
                                                      }));
        value = profileTemplate;
    }

    // 7-8: the single template becomes the one for new profiles; an existing profile takes
    // from it only what it does not hold yet (this runs at every start).
    profileToolboxTemplate_ = listed ? QVariantMap() : templates.value(0).toMap();
    for (const auto& profile : profiles())
        profile->fillFromTemplate(profileToolboxTemplate_);
}

QString QXRootDataManager::webDefaultsFilePath()
{
    // The folder is created first if needed, so that a first write finds it. Reading and writing
    // both take the path from here and so use the same file.
    return QDir(fnd::paths::ensureFolder(fnd::paths::documents())).filePath(QStringLiteral("web_default.json"));
}

// A stored catalog wins over the built-in one, which is used just when no stored file exists. A
// stored file that exists but cannot be opened gives an empty result, with no second try at the
// built-in one; updateWithJSON treats that as unreadable JSON and keeps what it has.
QByteArray QXRootDataManager::readJSONFromFile() const
{
    QFile file(webDefaultsFilePath());
    if (!file.exists()) {
        // The resources have to be registered before a ":/" path can be opened.
        qxInitResources();
        file.setFileName(QStringLiteral(":/catalog/default.json"));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcQX) << "Catalog JSON not readable:" << file.fileName();
        return {};
    }
    return file.readAll();
}

bool QXRootDataManager::writeJSONToFile(QByteArrayView json) const
{
    QString error;
    if (!fnd::WholeFile::write(webDefaultsFilePath(), json.toByteArray(), &error)) {
        qCWarning(lcQX) << "Catalog JSON not written:" << error;
        return false;
    }
    return true;
}

// Fails closed: when the schema itself cannot be opened, the JSON is reported as invalid.
bool QXRootDataManager::validateProfilerJSON(const QJsonValue& json) const
{
    qxInitResources();
    QFile schema(QStringLiteral(":/catalog/profiler_schema.json"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    return QXJSONSchemaValidator(QByteArrayView(schema.readAll())).isValidJSONObject(json);
}

bool QXRootDataManager::areOthersApplicationsInstalled() const
{
    if (!modules_)
        return false;
    for (const auto& item : modules_->items()) {
        const auto module = std::dynamic_pointer_cast<QXModuleModel>(item);
        // Modules that are part of this application do not count, nor do entries of another type;
        // the first match settles the answer.
        if (module && !module->isInstalledInApp() && module->type() == QXModuleModel::TypeModule && module->isInstalled())
            return true;
    }
    return false;
}

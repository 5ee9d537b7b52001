/*
 * Keeps the process-wide list of module data models behind one mutex and builds a module's current
 * store model on request. The registry hands out copies of the list, so callers can walk it
 * without holding the lock, and a later registration does not show in a copy already taken.
 */
#include "accounts/QXModuleDataModel.h"

#include "platform/foundation/Log.h"
#include "platform/store/Model.h"

#include <mutex>

namespace {

std::mutex& moduleDataModelsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<QXModuleDataModelEntry>& moduleDataModels()
{
    // Built at the first call, so modules can register during static initialisation too.
    static std::vector<QXModuleDataModelEntry> modules;
    return modules;
}

} // namespace

QXModuleDataModel::QXModuleDataModel(QString name, std::vector<Version> versions, QString currentVersionName)
    : name_(std::move(name)), versions_(std::move(versions)), currentVersionName_(std::move(currentVersionName))
{
}

std::shared_ptr<store::Model> QXModuleDataModel::currentModel() const
{
    for (const Version& version : versions_) {
        // A version without a factory is passed over as if it were not listed.
        if (version.name != currentVersionName_ || !version.make)
            continue;
        auto model = version.make();
        // A factory may return a model it has finalised itself; only an unfinalised one is
        // finalised here, and a failure gives null.
        if (model && !model->isFinalized()) {
            if (auto error = model->finalize()) {
                qCWarning(lcQXStore) << "The data model" << version.name << "does not finalise:" << error->description;
                return nullptr;
            }
        }
        return model;
    }
    return nullptr;
}

QString QXModuleDataModelEntry::dataModelNameForModuleControllerClassName(const QString& className)
{
    // Works on a copy because replace changes the string in place; a name without
    // "ModuleController" comes back unchanged.
    return QString(className).replace(QStringLiteral("ModuleController"), QStringLiteral("DataModel"));
}

std::vector<QXModuleDataModelEntry> QXModuleDataModelRegistry::modules()
{
    std::lock_guard lock(moduleDataModelsMutex());
    return moduleDataModels();
}

void QXModuleDataModelRegistry::setModules(std::vector<QXModuleDataModelEntry> modules)
{
    std::lock_guard lock(moduleDataModelsMutex());
    moduleDataModels() = std::move(modules);
}

void QXModuleDataModelRegistry::registerModule(QXModuleDataModelEntry module)
{
    std::lock_guard lock(moduleDataModelsMutex());
    moduleDataModels().push_back(std::move(module));
}

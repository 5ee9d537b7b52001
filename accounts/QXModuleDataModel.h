#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace store {
class Model;
}

// The object model of a module's records in the profile store, with every version of it the
// application carries ("<Module>DataModel"): the versions in the order they are tried when a
// stored profile store must be recognised, and the name of the current one.
class QXModuleDataModel {
public:
    struct Version {
        QString name; // "<Module>DataModel_1_0"
        std::function<std::shared_ptr<store::Model>()> make;
    };

    QXModuleDataModel() = default;
    QXModuleDataModel(QString name, std::vector<Version> versions, QString currentVersionName);

    const QString& name() const { return name_; }
    const std::vector<Version>& versions() const { return versions_; }
    const QString& currentVersionName() const { return currentVersionName_; }
    // A new, finalised instance of the current version; null when it is not among the versions.
    std::shared_ptr<store::Model> currentModel() const;

private:
    QString name_;
    std::vector<Version> versions_;
    QString currentVersionName_;
};

// A module controller class whose module keeps records in the profile store.
struct QXModuleDataModelEntry {
    QString moduleControllerClassName; // "QXChatsModuleController"
    QString urlScheme;                 // "qx-chats": the configuration of its entities
    QXModuleDataModel dataModel;

    // "QXChatsModuleController" → "QXChatsDataModel".
    static QString dataModelNameForModuleControllerClassName(const QString& className);
};

// The modules with records in the profile stores, in the module framework's order. The module
// framework fills it at start-up; the profile stores merge these models.
class QXModuleDataModelRegistry {
public:
    static std::vector<QXModuleDataModelEntry> modules();
    static void setModules(std::vector<QXModuleDataModelEntry> modules);
    static void registerModule(QXModuleDataModelEntry module);
};

#pragma once

#include "accounts/QXModuleDataModel.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QXContextMutable;
class QXModuleController;
class QXModuleViewController;

// What the registry keeps of a module controller class: its name (the source of its scheme),
// how to make one, its class-level answers and the records it keeps in the profile store.
// Made by QXModuleController::registerModuleController<T>().
struct QXModuleControllerClass {
    QString className;
    std::function<std::shared_ptr<QXModuleController>(const std::shared_ptr<QXContextMutable>&)> make;
    bool needsAuthorizedProfile = true;
    bool shouldStayAlive = false;
    // The module's object model in the profile store; empty for a module without records.
    std::function<QXModuleDataModel()> dataModel;

    QString urlScheme() const;
};

// What the registry keeps of a module screen class. Made by
// QXModuleViewController::registerModuleViewController<T>().
struct QXModuleViewControllerClass {
    QString className;
    std::function<std::shared_ptr<QXModuleViewController>(const std::shared_ptr<QXContextMutable>&)> make;

    QString urlPathComponent() const;
    // The name of the module controller class the screen belongs to.
    QString moduleControllerClassName() const;
};

#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

// The mail module ("qx-mail", the fourth module-bar entry): the web mail of the profile's
// account in one web screen. Made anew at each opening (not kept alive).
class QXMailModuleController : public QXModuleController {
    QX_CLASS_NAME("QXMailModuleController")
public:
    using QXModuleController::QXModuleController;

    // "Poczta", localised; no icon of its own (the bar's mail icon is used).
    QString moduleActionBarTitle() const override;

    // Registers the module and its index screen; the application delegate calls it once at
    // start-up, before the profile stores open.
    static void registerModule();
};

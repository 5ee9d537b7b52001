#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

// The games as a module ("qx-gamecenter"). Registered like every module, but no screen opens it:
// a game is reached from a chat, in the full-screen game host.
class QXGameCenterModuleController : public QXModuleController {
    QX_CLASS_NAME("QXGameCenterModuleController")
public:
    using QXModuleController::QXModuleController;

    // "qx-gamecenter://"
    QString moduleURL() const override;
    // "Gry", localised; no icon.
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override;

    // The application delegate calls it once at start-up, before the profile stores open.
    static void registerModule();
};

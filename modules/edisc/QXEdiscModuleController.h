#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

// The e-disc module ("qx-edisc", "Dysk", the third module-bar entry): the file-list screen,
// kept alive while other modules are shown.
class QXEdiscModuleController : public QXModuleController {
    QX_CLASS_NAME("QXEdiscModuleController")
public:
    using QXModuleController::QXModuleController;

    static bool shouldStayAlive() { return true; }

    QString moduleURL() const override { return QStringLiteral("qx-edisc://"); }
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override { return ui::Image(); }
    std::optional<bool> shouldToggleStatusBar() override { return false; }
    void back() override;
    void moduleActivated() override;
    std::optional<bool> shouldIgnoreHeaderTap() override;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;

    // Registers the module and its screen; the application calls it once at start-up.
    static void registerModule();
};

#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

// The online archive ("qx-archive://", "Archiwum"), kept alive once made. It lives beside the
// messages screen: registering the archive means naming that screen, which shows chat message
// cells, and the chat module already uses the archive client.
class QXArchiveModuleController : public QXModuleController {
    QX_CLASS_NAME("QXArchiveModuleController")
public:
    // Unlike the other modules, the archive keeps its navigation bar among the modules: its
    // screens carry their titles and back arrows there, as when it is presented.
    explicit QXArchiveModuleController(std::shared_ptr<QXContextMutable> context);

    static bool shouldStayAlive() { return true; }
    // The module and its three screens, the archive index of the application menu and of the
    // contact screens, and the messages screen of the conversations screen; once at start-up.
    static void registerModule();

    QString moduleURL() const override { return QStringLiteral("qx-archive://"); }
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override { return ui::Image(); }
    void viewDidLoad() override;
    void moduleActivated() override;
    // Pops the top screen, then keeps the module's state.
    void back() override;
};

/*
 * Shows one alert in a window of its own and blocks in an event loop until something quits it;
 * dismissing the alert does so, whichever button was used. A QApplication must already exist.
 */
#include "app/QXRefusalWindow.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <QApplication>

#include <memory>

namespace {

class EndWhenRead final : public ui::AlertViewDelegate {
public:
    void alertViewDidDismissWithButtonIndex(ui::AlertView*, qsizetype) override { QCoreApplication::quit(); }
};

} // namespace

void QXRefusalWindow::showAndWait(const QString& title, const QString& message)
{
    ui::Window window(ui::Screen::mainScreen().bounds());
    window.makeKeyAndVisible();
    ui::WindowHost host;
    host.show();
    // This local keeps the delegate alive until exec() returns.
    const auto ending = std::make_shared<EndWhenRead>();
    // The alert is the window's, and goes with it.
    (new ui::AlertView(title, message, ending, QStringLiteral("OK"), {}))->show();
    QApplication::exec();
}

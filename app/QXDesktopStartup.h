#pragma once

#include <memory>

#include <QString>
#include <QUrl>

class QXAppDelegate;
class QXContextMutable;
class QXWebViewControllerDelegate;

namespace ui {
class ViewController;
} // namespace ui

// What the desktop client sets up before its delegate launches: the members the upper
// subsystems make for each profile context, the records they keep in the profile stores, the
// drawing of navigation bars, the toolbox's icons and licences screen, and the delegate with
// its neighbours, account pages and web applications.
void qxPrepareSubsystems();
std::shared_ptr<QXAppDelegate> qxMakeDesktopAppDelegate();
// The toolbox's network icons from the shared image controller, and its licences screen.
void qxInstallToolboxServices();
// The chats module asks `delegate` for the background-task flag, the closing of the connection,
// the application's state and the removal of its modal screen; null leaves it without.
void qxInstallChatsApplication(const std::shared_ptr<QXAppDelegate>& delegate);
// A web application's screen: over the root screen, or inside `chatScreen` when one is given.
std::shared_ptr<ui::ViewController> qxDesktopWebApp(const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                    const QString& scheme, const QString& title, const QUrl& icon,
                                                    const std::shared_ptr<ui::ViewController>& chatScreen);
// An account page: a web screen with its bar, a back button titled `backTitle` that closes it
// and tells `delegate`, and the theme off; the page itself is asked for in the active theme's
// colours, as the mail page is.
std::shared_ptr<ui::ViewController> qxDesktopAccountPage(const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                         const QString& title, const QString& backTitle,
                                                         std::weak_ptr<QXWebViewControllerDelegate> delegate);

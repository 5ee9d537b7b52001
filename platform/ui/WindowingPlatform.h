#pragma once

#include <QByteArray>

#include <memory>

class QApplication;

namespace ui {

// The windowing platform the client runs on, chosen before the application object. A web page
// is a window of its own laid over its view (WebView); a Wayland compositor places every
// window itself and would show the page elsewhere. Where a Wayland session also offers X11
// (XWayland), the client runs on X11 and places its pages; a platform asked for by the user
// (QT_QPA_PLATFORM) stays. Empty: leave the choice to Qt.
QByteArray windowingPlatformForSession(const QByteArray& requested, const QByteArray& waylandDisplay,
                                       const QByteArray& x11Display);
// Reads the session's variables and sets QT_QPA_PLATFORM when the choice is the client's.
void chooseWindowingPlatform();
// The application object, on the platform chooseWindowingPlatform picks. Where no platform of
// the session can open its display (a stale DISPLAY, no Wayland compositor), the process ends
// with status 1 after a "qx: " line on stderr naming the displays it tried, instead of Qt's
// abort, whose text advises reinstalling.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);
// Whether pages can be windows of their own placed by the client: not under Wayland (a session
// without X11), where they are drawn inside the client's window instead.
bool clientPlacesWindows();

} // namespace ui

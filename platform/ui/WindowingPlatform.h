#pragma once

#include <QByteArray>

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
// Whether pages can be windows of their own placed by the client: not under Wayland (a session
// without X11), where they are drawn inside the client's window instead.
bool clientPlacesWindows();

} // namespace ui

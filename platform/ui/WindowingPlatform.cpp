#include "platform/ui/WindowingPlatform.h"

#include <QGuiApplication>
#include <QString>

namespace ui {

QByteArray windowingPlatformForSession(const QByteArray& requested, const QByteArray& waylandDisplay,
                                       const QByteArray& x11Display)
{
    if (!requested.isEmpty() || waylandDisplay.isEmpty() || x11Display.isEmpty())
        return {};
    // Qt tries the platforms in order: where X11 cannot be reached after all (a stale DISPLAY,
    // XWayland switched off) the client still starts, on Wayland, rather than aborting.
    return QByteArrayLiteral("xcb;wayland");
}

void chooseWindowingPlatform()
{
    const QByteArray platform = windowingPlatformForSession(
        qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

bool clientPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

} // namespace ui

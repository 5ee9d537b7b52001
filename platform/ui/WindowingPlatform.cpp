#include "platform/ui/WindowingPlatform.h"

#include <QApplication>
#include <QByteArrayList>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// Qt's own words when no platform of its list could start.
constexpr char kNoPlatformText[] = "Qt platform plugin";

QtMessageHandler previousHandler = nullptr;

// The displays the platforms of `platforms` (Qt's list, or the session's two when empty) tried.
QString displaysTried(const QByteArray& platforms, const QByteArray& waylandDisplay, const QByteArray& x11Display)
{
    QByteArrayList tried = platforms.split(';');
    tried.removeAll(QByteArray());
    if (tried.isEmpty())
        tried = {"xcb", "wayland"};
    QStringList said;
    for (const QByteArray& platform : tried) {
        QString display;
        if (platform == "xcb")
            display = x11Display.isEmpty() ? QStringLiteral("X11 (DISPLAY is not set)")
                                           : QStringLiteral("X11 display \"%1\"").arg(QString::fromLocal8Bit(x11Display));
        else if (platform.startsWith("wayland"))
            // Qt's Wayland client goes to "wayland-0" when the variable is not set.
            display = QStringLiteral("Wayland display \"%1\"")
                          .arg(waylandDisplay.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(waylandDisplay));
        else
            display = QStringLiteral("the \"%1\" platform").arg(QString::fromLocal8Bit(platform));
        if (!said.contains(display))
            said << display;
    }
    return said.join(QStringLiteral(", "));
}

// Stands while the application object is made: Qt's end for want of a display becomes the
// client's word and status 1; everything else goes where it went before.
void onMessageWhileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String(kNoPlatformText))) {
        const QString tried = displaysTried(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
        std::fprintf(stderr,
                     "qx: no display could be opened (tried: %s); start the client in a desktop session, or set DISPLAY "
                     "or WAYLAND_DISPLAY to a display that is running\n",
                     qPrintable(tried));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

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

std::unique_ptr<QApplication> openApplication(int& argc, char** argv)
{
    chooseWindowingPlatform();
    previousHandler = qInstallMessageHandler(onMessageWhileOpening);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    return application;
}

bool clientPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

} // namespace ui

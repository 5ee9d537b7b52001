#pragma once

#include <QApplication>
#include <QTemporaryDir>

// For targets whose parsers reach the screen or the widgets: one offscreen application for the
// whole run, with a data root of its own and no session bus, so nothing reaches a real keychain.
inline void qxFuzzOffscreenApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir dataRoot;
    static QApplication* application = [] {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QX_DATA_ROOT", dataRoot.path().toUtf8());
        return new QApplication(argc, argv);
    }();
    Q_UNUSED(application);
}

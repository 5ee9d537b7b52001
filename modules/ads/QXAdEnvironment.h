#pragma once

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QXContextMutable;

// What the ads read of the running application: the signed-in profile's context (its
// configuration gives the ad services, its profile the number, gender and age) and the
// application's version. The application delegate serves both by default; tests give their own.
struct QXAdEnvironment {
    std::function<std::shared_ptr<QXContextMutable>()> context;
    std::function<QString()> appVersion;

    static const QXAdEnvironment& current();
    static void setCurrent(QXAdEnvironment environment);
    // The environment of the shared application delegate.
    static QXAdEnvironment ofApplicationDelegate();

    // The main screen's size in pixels (points times the screen's scale).
    static QSizeF screenPixels();
};

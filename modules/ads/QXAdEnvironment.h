#pragma once

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QXContextMutable;

// What the ads read of the running application: the signed-in profile's context (its
// configuration gives the ad services, its profile the number, gender and age) and the
// application's version. The application delegate serves both by default; tests give their own.
struct QXAdEnvironment {
    // What the user is told when a tapped ad opened nothing.
    static inline const QString kLandingNotOpenedMessage = QStringLiteral("Nie udało się otworzyć strony reklamy.");

    std::function<std::shared_ptr<QXContextMutable>()> context;
    std::function<QString()> appVersion;
    // Opens a landing page in the application's own browser; false when nothing opened.
    std::function<bool(const QUrl&)> openURLInApp;
    // Opens the chat with a user, the message in its input field; sent at once only with
    // forceSend (the ads never ask that).
    std::function<void(qint64 uid, const QString& message, bool forceSend)> openChat;

    static const QXAdEnvironment& current();
    static void setCurrent(QXAdEnvironment environment);
    // The environment of the shared application delegate.
    static QXAdEnvironment ofApplicationDelegate();

    // The main screen's size in pixels (points times the screen's scale).
    static QSizeF screenPixels();
    // Opens a landing link of the ad service: only web pages (http, https) are opened; a landing
    // that is no web page is refused with an alert (a page that does not open is told by the
    // opener). False when nothing opened.
    static bool openLanding(const QUrl& url);
};

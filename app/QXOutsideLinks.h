#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Links that leave the client (web pages, mail) go to the desktop's own programs through the
// application's one URL opener. When no program can be started the user is told, alike for a
// link in a post, a chat, a card or an ad.
class QXOutsideLinks {
public:
    static inline const QString kPageNotOpenedMessage = QStringLiteral("Nie udało się otworzyć strony.");
    static inline const QString kMailNotOpenedMessage = QStringLiteral("Nie udało się otworzyć programu pocztowego.");

    // Starts the desktop's program for a link; true when one started.
    using Launcher = std::function<bool(const QUrl&)>;

    // Makes the application open outside links with `launcher` (the desktop's by default).
    static void install(Launcher launcher = {});
    // What the user reads when nothing could open the link.
    static QString notOpenedMessage(const QUrl& url);
};

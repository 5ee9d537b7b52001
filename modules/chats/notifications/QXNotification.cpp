#include "modules/chats/notifications/QXNotification.h"

#include "platform/foundation/Clock.h"

QXNotification::QXNotification(const QString& scheme, const QUrl& url, const QString& description,
                               const QString& soundFile, bool vibration)
    : scheme(scheme), url(url), description(description), soundFile(soundFile), vibration(vibration),
      creationDate(fnd::Clock::shared()->now())
{
}

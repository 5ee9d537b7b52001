// Input: a body of the life-feed service, read as the answer of every request type, built into
// events as the feed does, and read as a pushed like or comment. The store invariants must hold
// after a page is merged: no family 0, no two events with one id.
#include "modules/life/QXLifeAPI.h"
#include "modules/life/QXLifeAPIHandler.h"
#include "modules/life/QXLifeManager.h"

#include <QJsonDocument>
#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto manager = QXLifeManager::initWithContext(nullptr);
    for (const QString& type : QXLifeAPIHandler::requestTypes()) {
        const std::any result = QXLifeAPIHandler::resultForAnswer(bytes, type, QStringLiteral("e1"));
        if (const auto* page = std::any_cast<QXLifeEventsResult>(&result); page && page->events) {
            manager->setEvents(*page->events);
            manager->addEvents(*page->events);
            QSet<QString> ids;
            for (const auto& event : manager->events()) {
                if (event->family() == QXLifeEvent::kNoFamily)
                    __builtin_trap();
                if (event->event_id()) {
                    if (ids.contains(*event->event_id()))
                        __builtin_trap();
                    ids.insert(*event->event_id());
                }
                (void)event->likesCount();
                (void)event->likesCountForType(6);
            }
        }
    }
    QXLifeEvent::lifeEventWithJSON(QJsonDocument::fromJson(bytes).object());
    (void)QXLifeManager::eventIdOfPush(bytes);
    return 0;
}

// Input: a template answer (up to the first newline) and a generic event's data (the rest),
// both JSON from outside. The answer is taken in as the template service's, then every item
// of the event is completed by the template engine and the event is read for server states.
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "platform/foundation/Paths.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_server_notifications";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = [] {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        return new QCoreApplication(argc, argv);
    }();
    (void)application;
    static QTemporaryDir dataRoot;
    static const bool rooted = [] {
        fnd::paths::setDataRoot(dataRoot.path());
        return true;
    }();
    (void)rooted;

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray answer = split < 0 ? input : input.left(split);
    const QByteArray event = split < 0 ? QByteArray() : input.mid(split + 1);

    // A fresh controller each time: the answer's version is always newer than none.
    auto controller = std::make_shared<QXServerNotificationsController>(nullptr);
    controller->updateTemplatesFromJSON(QJsonDocument::fromJson(answer).object());
    const QVariantMap eventData = QJsonDocument::fromJson(event).object().toVariantMap();
    for (const QVariant& value : QXServerNotificationsController::itemsOfEventData(eventData, false))
        if (value.typeId() == QMetaType::QVariantMap)
            (void)controller->stringWithTemplatedNotification(value.toMap());
    controller->notificationsStatusUpdate(eventData);
    controller->expireNotifications();
    return 0;
}

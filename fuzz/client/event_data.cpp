// Input: one byte choosing the form (odd: the event came with a type), then the event's bytes.
#include "protocol/QXClient.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString type = (data[0] & 1) ? QStringLiteral("notifications/new") : QString();
    const QByteArrayView body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QJsonValue payload = QXClient::parseEventDataWithType(body, type);
    // The payload is a JSON document's value or nothing at all.
    if (!payload.isUndefined() && !payload.isObject() && !payload.isArray())
        __builtin_trap();
    return 0;
}

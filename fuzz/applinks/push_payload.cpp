// Input: a push payload as JSON. A number is read only from a positive number or a text of
// decimal digits alone; anything else reads as 0.
#include "shell/QXOutsideURL.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool readable(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        for (const QChar c : text)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        return !text.isEmpty();
    }
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QVariantMap payload = document.object().toVariantMap();
    const QXPushPayload read = QXPushPayload::read(payload);
    if (read.userNumber && !readable(payload.value(QStringLiteral("user_qxid"))))
        std::abort();
    if (read.contactNumber && !readable(payload.value(QStringLiteral("contact_qxid"))))
        std::abort();
    return 0;
}

// Input: a message template, optionally followed by a line feed and a JSON event. Expansion
// must end, and a template meets no value in an empty event.
#include "Framework/QXFramework/QXCategories/NSDictionary+QXCategories.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QString text = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QVariantMap event = split < 0 ? QVariantMap() : QJsonDocument::fromJson(input.mid(split + 1)).object().toVariantMap();

    if (qxStringByExpandingPlaceholders(text, {}) != text)
        __builtin_trap();
    (void)qxStringByExpandingPlaceholders(text, event);
    return 0;
}

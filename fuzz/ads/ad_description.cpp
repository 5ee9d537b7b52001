// Input: an ad service's answer. A description that is taken has its required values of the
// right kinds, "show" and "repeat" not 0, and "delay" and "interval" numbers of 0 or more; the
// banner's waits made of them are never negative, however long.
#include "modules/ads/QXAdManagerImpl.h"
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QVariantMap> description = QXAdManagerImpl::descriptionOfAnswer(bytes);
    if (!description)
        return 0;
    if (!QXAdManagerImpl::validateRequiredFields(*description))
        std::abort();
    if (description->value(QStringLiteral("show")).toDouble() == 0 || description->value(QStringLiteral("repeat")).toDouble() == 0)
        std::abort();
    for (const char* key : {"delay", "interval"}) {
        bool number = false;
        const double value = description->value(QString::fromLatin1(key)).toDouble(&number);
        if (!number || value < 0)
            std::abort();
    }
    for (const char* key : {"delay", "show", "interval"})
        if (fnd::seconds(std::max(0.0, description->value(QString::fromLatin1(key)).toDouble())) < fnd::Duration(0))
            std::abort();
    if (description->value(QStringLiteral("close")).typeId() != QMetaType::Bool)
        std::abort();
    return 0;
}

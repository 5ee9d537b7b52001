// Input: an ad service's answer. A description that is taken has its required values of the
// right kinds, "show" a finite time above 0, "repeat" a finite count of 1 or more, and "delay"
// and "interval" finite numbers of 0 or more; the banner's waits made of them are never
// negative, however long.
#include "modules/ads/QXAdManagerImpl.h"
#include "platform/foundation/Clock.h"

#include <algorithm>
#include <cmath>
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
    // A banner shows for some finite time, at least once: NaN, an infinity or a negative number
    // is never taken.
    const double show = description->value(QStringLiteral("show")).toDouble();
    const double repeat = description->value(QStringLiteral("repeat")).toDouble();
    if (!std::isfinite(show) || !(show > 0) || !std::isfinite(repeat) || !(repeat >= 1))
        std::abort();
    for (const char* key : {"delay", "interval"}) {
        bool number = false;
        const double value = description->value(QString::fromLatin1(key)).toDouble(&number);
        if (!number || !std::isfinite(value) || value < 0)
            std::abort();
    }
    for (const char* key : {"delay", "show", "interval"})
        if (fnd::seconds(std::max(0.0, description->value(QString::fromLatin1(key)).toDouble())) < fnd::Duration(0))
            std::abort();
    if (description->value(QStringLiteral("close")).typeId() != QMetaType::Bool)
        std::abort();
    return 0;
}

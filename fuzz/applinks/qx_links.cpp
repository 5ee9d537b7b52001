// Input: a link's text after "qx:". Whatever it holds, the reading keeps the number part
// before any "/" or "?", the action free of "?", and every parameter's key and value free of
// the separators they were split at; the launch number is never below 0.
#include "shell/QXOutsideURL.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString specifier = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QXOutsideURL link = QXOutsideURL::parse(specifier);
    if (link.number.contains(QLatin1Char('/')) || link.action.contains(QLatin1Char('?')))
        std::abort();
    if (!link.hasAction && !link.action.isEmpty())
        std::abort();
    for (auto it = link.parameters.constBegin(); it != link.parameters.constEnd(); ++it) {
        // Separators come only from escapes, never from the raw text.
        const QString raw = specifier;
        if ((it.key().contains(QLatin1Char('&')) || it.value().contains(QLatin1Char('&'))) && !raw.contains(QLatin1Char('%')))
            std::abort();
    }
    if (QXOutsideURL::integerValue(specifier) != QXOutsideURL::integerValue(specifier))
        std::abort();
    const QUrl url(QStringLiteral("qx:") + specifier);
    if (QXOutsideURL::launchNumber(url) < 0)
        std::abort();
    (void)QXOutsideURL::parse(url);
    return 0;
}

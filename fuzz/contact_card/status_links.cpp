// Input: a status description as another user set it (UTF-8). Every link found is a piece of
// the text and opens only over http, https or mailto; the web row's address of the same text
// is http or https or nothing.
#include "modules/contacts/card/QXContactCardLinks.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QXContactCardLink& link : qxContactCardLinksInText(text)) {
        if (link.text.isEmpty() || !text.contains(link.text))
            __builtin_trap();
        const QString scheme = link.url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
            __builtin_trap();
    }
    const QUrl web = qxContactCardWebURL(text);
    const QString webScheme = web.scheme().toLower();
    if (!web.isEmpty() && webScheme != QLatin1String("http") && webScheme != QLatin1String("https"))
        __builtin_trap();
    return 0;
}

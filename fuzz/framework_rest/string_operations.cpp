// Input: any text (UTF-8). Unescaping must never fail on it, escaping must round-trip it, and
// the number readers must agree with a plain reading of the leading digits.
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    qxStringByReplacingPercentEscapes(text);
    if (qxStringByReplacingPercentEscapes(qxStringByAddingPercentEscapes(text)) != text)
        __builtin_trap();
    if (qxStringByHTMLUnescaping(qxStringByHTMLEscaping(text)) != text)
        __builtin_trap();

    const std::uint64_t number = unsignedLongLongValue(text);
    const QString trimmed = text.trimmed();
    if (number != 0 && !(trimmed.startsWith(QLatin1Char('+')) || trimmed.front().isDigit()))
        __builtin_trap();
    if (isInteger(text) && QString::number(text.toInt()) != text)
        __builtin_trap();
    return 0;
}

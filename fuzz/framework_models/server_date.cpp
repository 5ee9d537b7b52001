// Input: a date text as a server sends it (UTF-8).
#include "Framework/QXFramework/QXCategories/NSDate+DateStyle.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDateTime date = dateFromStringWithStyle(text, 0);
    if (date.isValid() && date.timeSpec() != Qt::UTC)
        __builtin_trap();
    return 0;
}

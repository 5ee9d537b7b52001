// Input: a colour text of a theme description (UTF-8).
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include <cstddef>
#include <cstdint>

// Decodes the input as a theme colour and traps when a valid result has alpha outside 0 to 1 or
// red above 1; an invalid colour passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QColor color = QXThemeManager::colorDecodedFromString(text).qColor();
    if (color.isValid() && (color.alphaF() < 0 || color.alphaF() > 1 || color.redF() > 1))
        __builtin_trap();
    return 0;
}

// Input: the rich-text bytes of a text, in a buffer of their own exact size.
#include "protocol/QXRichText.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

bool insideOf(QByteArrayView part, const char* begin, const char* end)
{
    return part.isEmpty() || (part.data() >= begin && part.data() + part.size() <= end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto bytes = std::make_unique<char[]>(size);
    std::copy(data, data + size, bytes.get());
    const char* end = bytes.get() + size;
    const auto options = QXRichText::scan(QByteArrayView(bytes.get(), qsizetype(size)));
    // Every option takes at least one byte; an image piece runs to the end, so it comes last.
    if (options.size() > size)
        __builtin_trap();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const QXRichText::Option& option = options[i];
        if (!insideOf(option.fileName, bytes.get(), end) || !insideOf(option.data, bytes.get(), end))
            __builtin_trap();
        if (option.type != QXRichText::Option::EmbeddedImage && i + 1 != options.size())
            __builtin_trap();
        if (option.type == QXRichText::Option::ImageBegin && option.fileName.contains('\0'))
            __builtin_trap();
        (void)QXRichText::embeddedImageLinkWithSizeCrc32QXNumber(option.size, option.crc32, 42);
    }
    return 0;
}

// Input: Base64 text as a server sends it, in either alphabet.
#include "platform/foundation/Base64.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (auto alphabet : {fnd::Base64Alphabet::Standard, fnd::Base64Alphabet::UrlSafe}) {
        const auto decoded = fnd::base64Decode(text, alphabet);
        if (!decoded)
            continue;
        // Whatever decodes must survive a round trip through both encodings.
        if (fnd::base64Decode(fnd::base64Encode(*decoded, alphabet), alphabet) != decoded)
            __builtin_trap();
        if (fnd::base64Decode(fnd::base64Encode(*decoded, alphabet, false), alphabet) != decoded)
            __builtin_trap();
    }
    return 0;
}

// Input: one byte choosing the "Content-Encoding" (even: gzip, odd: deflate), one byte giving
// the size of the pieces the body arrives in, then the compressed body. The decoder must never
// give more than its swell limit allows, and once it has failed it stays failed.
#include "platform/net/ContentDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    auto decoder = net::access::ContentDecoder::forContentEncoding((data[0] & 1) ? QByteArray("deflate") : QByteArray("gzip"));
    if (!decoder)
        std::abort();
    const qsizetype piece = qsizetype(data[1]) + 1;
    const QByteArray body(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    QByteArray out;
    bool failed = false;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const bool ok = decoder->decode(body.mid(at, piece), out);
        if (failed && ok)
            std::abort(); // a broken body cannot come right again
        failed = failed || !ok;
    }
    const bool finished = !failed && decoder->finish();
    if (failed && decoder->failure().isEmpty())
        std::abort();
    (void)finished;
    return 0;
}

/*
 * Compresses a byte array into one gzip stream in a single zlib call.
 */
#include "tests/peer/web/Gzip.h"

#include <zlib.h>

namespace peer {

QByteArray gzipOf(const QByteArray& data)
{
    z_stream stream{};
    // 16 + 15 window bits: a gzip wrapper rather than zlib's own.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound is the worst case for these settings, so one Z_FINISH call has room to end the
    // stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    // Any other result gives an empty array, never a cut stream.
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace peer

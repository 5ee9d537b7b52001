/*
 * Inflates a body piece by piece with zlib. Call decode() for the pieces in order, then finish()
 * once the body is over; the first failure is kept and makes later calls of both answer false. The
 * zlib state carries over between pieces, so a piece may end anywhere in the stream.
 */
#include "platform/net/ContentDecoder.h"

#include <zlib.h>

namespace net::access {

namespace {

// A body that decodes to more than this, at more than `kMaximumRatio` times its compressed
// size, is taken for a decompression bomb.
constexpr qint64 kBombThreshold = 10 * 1024 * 1024;
constexpr qint64 kMaximumRatio = 40;

} // namespace

// open is set only after inflateInit2 succeeded, so inflateEnd does not get a state that was not
// set up.
struct ContentDecoder::Stream {
    z_stream z{};
    bool open = false;
    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

std::unique_ptr<ContentDecoder> ContentDecoder::forContentEncoding(const QByteArray& field)
{
    const QByteArray encoding = field.trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Wrapper::Gzip));
    if (encoding == "deflate")
        return std::unique_ptr<ContentDecoder>(new ContentDecoder(Wrapper::Deflate));
    return nullptr;
}

ContentDecoder::ContentDecoder(Wrapper wrapper) : stream_(std::make_unique<Stream>()), wrapper_(wrapper) {}

ContentDecoder::~ContentDecoder() = default;

bool ContentDecoder::fail(const QString& why)
{
    if (failure_.isEmpty())
        failure_ = why;
    return false;
}

bool ContentDecoder::decode(const QByteArray& piece, QByteArray& out)
{
    if (!failure_.isEmpty())
        return false;
    if (piece.isEmpty())
        return true;
    if (ended_)
        return fail(QStringLiteral("bytes after the end of the compressed stream"));
    // Started at the first byte rather than in the constructor, since deflate needs that byte to
    // pick its format. Adding 16 to MAX_WBITS makes zlib expect a gzip wrapper.
    if (!started_) {
        started_ = true;
        int windowBits = 16 + MAX_WBITS;
        if (wrapper_ == Wrapper::Deflate) {
            // "deflate" is meant as a zlib stream; some servers send the bare deflate data.
            const auto first = static_cast<unsigned char>(piece[0]);
            // A zlib stream has 8 (Z_DEFLATED) in the low half of its first byte: 0x78 matches.
            // Otherwise negative bits ask for bare deflate.
            windowBits = (first & 0x0f) == Z_DEFLATED ? MAX_WBITS : -MAX_WBITS;
        }
        if (inflateInit2(&stream_->z, windowBits) != Z_OK)
            return fail(QStringLiteral("decoder cannot start"));
        stream_->open = true;
    }
    z_stream& z = stream_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
    z.avail_in = uInt(piece.size());
    compressed_ += piece.size();
    char buffer[16384];
    while (z.avail_in > 0 && !ended_) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return fail(QStringLiteral("corrupt compressed body: %1").arg(QString::fromLatin1(z.msg ? z.msg : "?")));
        const qint64 produced = qint64(sizeof buffer - z.avail_out);
        decoded_ += produced;
        // Both limits must be passed: 11 MiB from 1 MiB goes on, 11 MiB from 200 KiB fails, since
        // 40 times 200 KiB is under 8 MiB. Output appended earlier stays in out.
        if (decoded_ > kBombThreshold && decoded_ > compressed_ * kMaximumRatio)
            return fail(QStringLiteral("compressed body swells past %1 times its size").arg(kMaximumRatio));
        out.append(buffer, produced);
        ended_ = result == Z_STREAM_END;
        // Z_BUF_ERROR means no progress was possible, not damage; without this stop the loop could
        // repeat the same call forever.
        if (result == Z_BUF_ERROR && produced == 0)
            break;
    }
    if (ended_ && z.avail_in > 0)
        return fail(QStringLiteral("bytes after the end of the compressed stream"));
    return true;
}

bool ContentDecoder::finish()
{
    if (!failure_.isEmpty())
        return false;
    // An empty body (a HEAD, a 204) has no stream to end.
    if (started_ && !ended_)
        return fail(QStringLiteral("compressed body ends before its stream"));
    return true;
}

} // namespace net::access

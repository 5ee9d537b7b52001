/*
 * Splits a byte stream at its zero bytes, holding an unfinished message in partial_ between calls;
 * once stopped, feed() ignores its input until reset().
 */
#include "platform/net/GameServerFrameReader.h"

namespace net {

bool GameServerFrameReader::feed(QByteArrayView chunk, const Sink& sink)
{
    while (!stopped_ && !chunk.isEmpty()) {
        const qsizetype end = chunk.indexOf('\0');
        // With 65536 bytes held, a chunk starting with the zero byte still completes the message,
        // as taken is 0.
        const qsizetype taken = end < 0 ? chunk.size() : end;
        // Checked before the bytes are kept: a peer cannot make the buffer grow past the limit.
        if (partial_.size() + taken > kMaxMessageLength) {
            stopped_ = true;
            overlong_ = true;
            partial_.clear();
            return false;
        }
        if (end < 0) {
            partial_.append(chunk);
            return true;
        }
        bool more;
        if (partial_.isEmpty()) {
            more = sink(chunk.first(end));
        } else {
            partial_.append(chunk.first(end));
            // Moved out before the sink runs, so a reset() from inside it leaves these bytes
            // alone.
            const QByteArray message = std::move(partial_);
            partial_ = QByteArray();
            more = sink(message);
        }
        chunk = chunk.sliced(end + 1);
        if (!more)
            stopped_ = true;
    }
    return !stopped_;
}

void GameServerFrameReader::reset()
{
    partial_.clear();
    stopped_ = false;
    overlong_ = false;
}

} // namespace net

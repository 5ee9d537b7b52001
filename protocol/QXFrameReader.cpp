/*
 * Cuts incoming bytes into frames with a small state machine that alternates between header and
 * body, and once stopped stays so until reset(). feed() fills the header, headerDone() checks its
 * length and picks the next phase, and deliver() hands the body to the sink. Partial headers and
 * bodies are kept between calls, so chunks need not line up with frames.
 */
#include "protocol/QXFrameReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

qint64 QXFrameReader::wanted() const
{
    switch (phase_) {
    case Phase::Header:
        return QXFrame::kHeaderLength - headerFill_;
    case Phase::Body:
        return static_cast<qint64>(frame_.length) - partialBody_.size();
    case Phase::Stopped:
        break;
    }
    return 0;
}

void QXFrameReader::reset()
{
    phase_ = Phase::Header;
    headerFill_ = 0;
    frame_ = {};
    partialBody_ = QByteArray();
}

bool QXFrameReader::deliver(QXFrameSink& sink, QByteArrayView body)
{
    // The state is set for the next header before the sink runs, so a sink that asks wanted() gets
    // 8, not a count for the frame just finished.
    phase_ = Phase::Header;
    headerFill_ = 0;
    if (!sink.frameReaderDidReadFrame(frame_.type, body)) {
        phase_ = Phase::Stopped;
        return false;
    }
    return phase_ != Phase::Stopped;
}

// The header in `header_` is complete: check the length, then either deliver an empty body
// at once or start on the body.
bool QXFrameReader::headerDone(QXFrameSink& sink)
{
    frame_ = QXFrame::headerFromBytes(header_);
    if (frame_.length > QXFrame::kMaxBodyLength) {
        phase_ = Phase::Stopped;
        sink.frameReaderDidRejectFrame(frame_.type, frame_.length);
        return false;
    }
    if (frame_.length == 0)
        return deliver(sink, {});
    phase_ = Phase::Body;
    return true;
}

qsizetype QXFrameReader::feed(QByteArrayView bytes, QXFrameSink& sink)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype pos = 0;
    while (pos < size && phase_ != Phase::Stopped) {
        if (phase_ == Phase::Header) {
            const qsizetype take = std::min(QXFrame::kHeaderLength - headerFill_, size - pos);
            std::memcpy(header_ + headerFill_, data + pos, static_cast<std::size_t>(take));
            headerFill_ += take;
            pos += take;
            if (headerFill_ < QXFrame::kHeaderLength)
                break;
            if (!headerDone(sink))
                break;
            continue;
        }
        // Body.
        const qsizetype length = static_cast<qsizetype>(frame_.length);
        // The view points into the caller's bytes, so it holds only during the sink's call.
        // Example: a 20-byte chunk whose header declares 5 bytes gives 8 + 5 = 13 taken here, and
        // the other 7 start the next header, leaving wanted() at 1.
        if (partialBody_.isEmpty() && size - pos >= length) {
            const QByteArrayView body(data + pos, length);
            pos += length;
            if (!deliver(sink, body))
                break;
            continue;
        }
        if (partialBody_.isEmpty())
            partialBody_.reserve(length);
        const qsizetype take = std::min(length - partialBody_.size(), size - pos);
        partialBody_.append(data + pos, take);
        pos += take;
        if (partialBody_.size() < length)
            break;
        // Moved to a local so that the bytes outlive a reset() made by the sink, and the next
        // frame finds partialBody_ empty.
        const QByteArray body = std::exchange(partialBody_, QByteArray());
        if (!deliver(sink, body))
            break;
    }
    return pos;
}

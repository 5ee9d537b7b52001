#pragma once

#include "protocol/QXFrame.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

// Where a QXFrameReader delivers what it cuts from the byte stream.
class QXFrameSink {
public:
    virtual ~QXFrameSink() = default;
    // One whole frame (the body may be empty). Returns false when reading must stop (the
    // session has ended); the reader then takes no more bytes.
    virtual bool frameReaderDidReadFrame(std::uint32_t type, QByteArrayView body) = 0;
    // A header declared a body longer than QXFrame::kMaxBodyLength; reading has stopped.
    virtual void frameReaderDidRejectFrame(std::uint32_t type, std::uint32_t declaredLength) = 0;
};

// Cuts a byte stream into frames. The same reader serves a socket that answers reads of
// exactly `wanted()` bytes (header, then body, with no copy of a body that arrives whole)
// and an in-memory stream fed in chunks of any size (a partial header or body is kept until
// the rest comes). A body's buffer is made only after its length has been checked.
class QXFrameReader {
public:
    // Bytes still needed to finish the header or body in hand; 0 once stopped.
    qint64 wanted() const;
    bool isStopped() const { return phase_ == Phase::Stopped; }
    // True while the bytes in hand are a body (a socket reads it with its own tag).
    bool isReadingBody() const { return phase_ == Phase::Body; }

    // Takes bytes from the front of `bytes`, delivering each finished frame to `sink`, until
    // all are taken or reading stops. Returns the number of bytes taken.
    qsizetype feed(QByteArrayView bytes, QXFrameSink& sink);

    // Forgets any partial frame and starts again with a header.
    void reset();

private:
    enum class Phase { Header, Body, Stopped };

    bool headerDone(QXFrameSink& sink);
    bool deliver(QXFrameSink& sink, QByteArrayView body);

    Phase phase_ = Phase::Header;
    char header_[QXFrame::kHeaderLength] = {};
    qsizetype headerFill_ = 0;
    QXFrame frame_;
    QByteArray partialBody_;
};

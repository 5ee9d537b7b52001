#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

namespace net {

// Cuts the game server's byte stream into messages: each is its UTF-8 text followed by one
// zero byte. A message longer than kMaxMessageLength stops the reader before anything more
// is kept (the connection is then closed); chunks may end anywhere, also inside a message.
class GameServerFrameReader {
public:
    static constexpr qsizetype kMaxMessageLength = 64 * 1024;

    // One whole message without its zero byte. Returns false when reading must stop.
    using Sink = std::function<bool(QByteArrayView message)>;

    // Takes the chunk, delivering each finished message. Returns false once stopped, by the
    // sink or by a message that is too long (then isOverlong() tells so).
    bool feed(QByteArrayView chunk, const Sink& sink);
    bool isStopped() const { return stopped_; }
    bool isOverlong() const { return overlong_; }
    // Bytes of a message begun but not finished.
    qsizetype pendingLength() const { return partial_.size(); }
    void reset();

private:
    QByteArray partial_;
    bool stopped_ = false;
    bool overlong_ = false;
};

} // namespace net

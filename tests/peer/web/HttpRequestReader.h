#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace peer {

// Reads the HTTP/1.1 requests of one connection from its bytes as they come: each head whole,
// then its body in the pieces that came, so that a large body never has to be held at once.
// Requests follow one another on the connection (keep-alive, pipelined). A body travels with a
// "Content-Length" (or has none); one sent in chunks is not taken.
class HttpRequestReader {
public:
    struct Head {
        QByteArray method;
        QByteArray target; // as sent: "/a%20b?c=d"
        QList<std::pair<QByteArray, QByteArray>> headers;
        qint64 bodyLength = 0;
        // "Expect: 100-continue": the client waits for an interim answer before its body.
        bool expectsContinue = false;
    };
    // Why the connection cannot be read on: the status its last answer carries.
    enum class Fault {
        None,
        BadHead = 400,
        HeadTooLarge = 431,
        Unsupported = 501, // "Transfer-Encoding" on a request
    };
    // A head longer than this (a client sending nonsense, or without end) is refused.
    static constexpr qsizetype kMostHead = 64 * 1024;

    void add(const QByteArray& bytes);
    // The next request's head once it came whole, when the body before it was taken whole.
    std::optional<Head> takeHead();
    // At most `most` bytes of the body of the request whose head was taken last.
    QByteArray takeBody(qint64 most);
    // Bytes of that body still to come (0 once it was taken whole).
    qint64 bodyLeft() const { return bodyLeft_; }
    Fault fault() const { return fault_; }
    // Whether bytes that came are not taken yet.
    bool hasBuffered() const { return buffer_.size() > start_; }

private:
    std::optional<Head> parseHead(QByteArrayView text);
    void consume(qsizetype bytes);

    QByteArray buffer_;
    // Bytes before this were taken: dropped from the buffer in one go once it is half used.
    qsizetype start_ = 0;
    qint64 bodyLeft_ = 0;
    Fault fault_ = Fault::None;
};

} // namespace peer

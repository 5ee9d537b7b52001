#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <optional>

namespace app_test {

// A client that writes exactly the bytes a test gives on one connection to a loopback web
// service (TLS for an https URL, trusting the test CA) and reads its answers: for requests no
// ordinary client sends, bodies held back halfway, and requests following one another.
class RawHttpClient {
public:
    struct Answer {
        int status = 0;
        QByteArray head; // status line and fields
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    explicit RawHttpClient(const QUrl& base);
    // Whether the connection is open (and encrypted, for TLS) within the usual bound.
    bool connect();
    void send(const QByteArray& bytes);
    // A plain GET of `path`, then its answer (as answer()).
    std::optional<Answer> get(const QByteArray& path);
    // Bytes written but not yet taken by the connection.
    qint64 unsent() const;
    // The next answer once it came whole (with a body of its "Content-Length"); none when the
    // connection ended first or it did not come within the usual bound.
    std::optional<Answer> answer();
    // The next answer's head alone: the answer to a HEAD request, whose length names no body.
    std::optional<Answer> headAnswer();
    // Whether an answer came whole already, without waiting.
    bool hasAnswer();
    // Whether the service closed the connection (waiting for it within the usual bound).
    bool closedByService();
    void abort();
    // Takes nothing more of what the service sends: a client that stopped reading.
    void readNoMore();

private:
    std::optional<Answer> takeAnswer(bool withBody = true);
    std::optional<Answer> waitForAnswer(bool withBody);

    QUrl base_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray received_;
};

} // namespace app_test

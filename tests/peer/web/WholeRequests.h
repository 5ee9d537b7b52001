#pragma once

#include "tests/peer/web/HttpRequestReader.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace peer {

// The requests a connection's bytes hold, each once it came whole with its body: for checks of
// the reader, where a body is small enough to hold.
class WholeRequests {
public:
    struct Request {
        HttpRequestReader::Head head;
        QByteArray body;
    };

    // The requests completed by `bytes`; bodies are taken in pieces of at most `piece` bytes.
    QList<Request> add(const QByteArray& bytes, qint64 piece = 1 << 20)
    {
        reader_.add(bytes);
        QList<Request> whole;
        for (;;) {
            if (open_ && reader_.bodyLeft() == 0) {
                whole.append(std::move(*open_));
                open_.reset();
            }
            if (!open_) {
                std::optional<HttpRequestReader::Head> head = reader_.takeHead();
                if (!head)
                    return whole;
                open_ = Request{std::move(*head), {}};
                continue;
            }
            const QByteArray more = reader_.takeBody(piece);
            if (more.isEmpty())
                return whole;
            open_->body += more;
        }
    }
    HttpRequestReader::Fault fault() const { return reader_.fault(); }

private:
    HttpRequestReader reader_;
    std::optional<Request> open_;
};

} // namespace peer

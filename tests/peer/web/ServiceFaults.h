#pragma once

#include "tests/peer/web/WebReply.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace peer {

// The ways a JSON web service of the system goes wrong, for the loopback services to answer
// one request with instead of their own answer.
enum class ServiceFault {
    None,
    ServerError,   // 500 with an HTML error page
    NoContent,     // 204, carrying the body the service would have sent
    NotJson,       // 200 with an HTML page
    EmptyBody,     // 200 with nothing
    NoResult,      // 200, JSON without "result"
    FailureStatus, // 200, {"result": {"status": 1}}
    Slow,          // the service's answer, a few bytes at a time
    Stalled,       // the service's answer stops after a few bytes until the fixture releases it
                   // (or drops the connection: a connection lost mid-answer)
    Dropped,       // the connection closes before any byte of the answer (once: a request that
                   // comes again gets the service's answer)
    Taken,         // the service does what was asked, then the connection closes before any byte
                   // of its answer: a write done whose answer is lost
};

// `answer` as `fault` makes it.
inline WebReply replyWithFault(ServiceFault fault, WebReply answer)
{
    switch (fault) {
    case ServiceFault::None:
        return answer;
    case ServiceFault::ServerError:
        return WebReply::text(500, "<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
    case ServiceFault::NoContent:
        // No length: the client must not take the body as the start of another answer.
        answer.status = 204;
        answer.framing = WebReply::Framing::Close;
        return answer;
    case ServiceFault::NotJson:
        return WebReply::text(200, "<html>maintenance</html>", "text/html");
    case ServiceFault::EmptyBody:
        return WebReply::text(200, QByteArray(), "application/json");
    case ServiceFault::NoResult:
        return WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("status"), 0}}));
    case ServiceFault::FailureStatus:
        return WebReply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 1}}}}));
    case ServiceFault::Slow:
        answer.inPieces(7, std::chrono::milliseconds(5));
        return answer;
    case ServiceFault::Stalled:
        // A few bytes out first: a read whose connection dropped before any answer is sent again
        // by the client, one dropped mid-answer is a failure.
        answer.stallAfter = 5;
        return answer;
    case ServiceFault::Dropped:
    case ServiceFault::Taken:
        return WebReply::raw({});
    }
    return answer;
}

} // namespace peer

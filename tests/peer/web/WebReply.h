#pragma once

#include "tests/peer/web/WebBodySource.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace peer {

// What a fixture route answers, down to how the body travels.
struct WebReply {
    enum class Framing {
        Length,  // "Content-Length" and the body; the connection stays open
        Chunked, // "Transfer-Encoding: chunked", one chunk per piece
        Close,   // no length at all: the body ends when the server closes the connection
        Raw,     // `body` is the whole answer as it goes on the wire, head included; the
                 // server closes the connection after it (for answers no sound server gives)
    };

    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Framing framing = Framing::Length;
    // The body goes out in pieces of this many bytes (0: in one piece), with `interval` between
    // pieces: a slow body.
    qsizetype pieceSize = 0;
    std::chrono::milliseconds interval{0};
    // After this many body bytes the server holds the rest back until
    // WebServiceFixture::releaseStalled() (negative: never stalls).
    qsizetype stallAfter = -1;
    // The head is held back too, so a client that times out on inactivity counts from its request:
    // a client that already has the head restarts its count when the head arrives, which a test
    // cannot see on the server's side.
    bool stallBeforeHead = false;
    // The body read from here in pieces as the connection takes them, in place of `body`
    // (Framing::Length only): a large file never sits in memory whole, nor holds up other answers.
    std::shared_ptr<WebBodySource> source;
    // The answer comes later: the route was given the request and calls `answer` once it knows
    // it (never, when the connection went meanwhile). Everything else of this reply is unused.
    using Answer = std::function<void(WebReply)>;
    std::function<void(Answer answer)> later;

    static WebReply text(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8")
    {
        WebReply reply;
        reply.status = status;
        reply.body = std::move(body);
        reply.headers.append({"Content-Type", std::move(contentType)});
        return reply;
    }
    // Exactly `bytes` on the wire (status line, fields and body), then the connection closed.
    static WebReply raw(QByteArray bytes)
    {
        WebReply reply;
        reply.body = std::move(bytes);
        reply.framing = Framing::Raw;
        return reply;
    }
    static WebReply deferred(std::function<void(Answer answer)> start)
    {
        WebReply reply;
        reply.later = std::move(start);
        return reply;
    }
    static WebReply json(const QJsonDocument& document, int status = 200)
    {
        return text(status, document.toJson(QJsonDocument::Compact), "application/json");
    }
    WebReply& withHeader(QByteArray name, QByteArray value)
    {
        headers.append({std::move(name), std::move(value)});
        return *this;
    }
    // "Set-Cookie: name=value; Path=path" (plus `attributes`, e.g. "; Secure; HttpOnly").
    WebReply& withCookie(const QByteArray& name, const QByteArray& value, const QByteArray& path = "/",
                         const QByteArray& attributes = {})
    {
        return withHeader("Set-Cookie", name + '=' + value + "; Path=" + path + attributes);
    }
    WebReply& inPieces(qsizetype size, std::chrono::milliseconds pause)
    {
        pieceSize = size;
        interval = pause;
        return *this;
    }
};

} // namespace peer

#pragma once

// Decodes an answer's body sent compressed. Internal to platform/net: the loads offer gzip
// and deflate and decode the body themselves, so that a body that is corrupt, stops before
// its compressed stream ends, or swells far past what it was sent as is a failure rather
// than an answer.

#include <QByteArray>
#include <QString>

#include <memory>

namespace net::access {

class ContentDecoder {
public:
    // A decoder for a "Content-Encoding" field; nothing for an identity body or for an
    // encoding that was not offered (such a body is passed on as it came).
    static std::unique_ptr<ContentDecoder> forContentEncoding(const QByteArray& field);

    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // Appends what `piece` decodes to to `out`; false once the body is known to be broken.
    bool decode(const QByteArray& piece, QByteArray& out);
    // Whether the compressed stream ended where the body did.
    bool finish();
    // Why decoding failed, for logs.
    const QString& failure() const { return failure_; }

private:
    enum class Wrapper { Gzip, Deflate };
    explicit ContentDecoder(Wrapper wrapper);
    bool fail(const QString& why);

    struct Stream;
    std::unique_ptr<Stream> stream_;
    Wrapper wrapper_;
    bool started_ = false;
    bool ended_ = false;
    qint64 compressed_ = 0;
    qint64 decoded_ = 0;
    QString failure_;
};

} // namespace net::access

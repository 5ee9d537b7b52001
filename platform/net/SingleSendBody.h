#pragma once

// Internal to platform/net.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace net::access {

// The body of a request that may reach the server only once: it reads its bytes (from memory or
// from a file) front to back and refuses to go back to the start. The network access manager
// sends a request again by itself when its connection closes before the answer, and rewinds the
// body to do so; this body makes that fail (QNetworkReply::ContentReSendError) instead.
// Random access otherwise, so that the manager knows its length and reports upload progress.
class SingleSendBody : public QIODevice {
public:
    // Opened for reading.
    explicit SingleSendBody(const QByteArray& bytes);
    // Opened for reading when the file can be; errorString() says why not.
    explicit SingleSendBody(const QString& path);
    ~SingleSendBody() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::unique_ptr<QIODevice> source_;
};

} // namespace net::access

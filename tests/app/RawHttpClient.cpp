/*
 * Speaks HTTP/1.1 over a raw socket, with `received_` as the one buffer that the reading methods
 * share. Bytes are appended there as they arrive, and an answer is cut from the front only once it
 * is whole, so what follows stays for the next call. `connect()` has to succeed before anything is
 * sent. Waiting is done by polling a condition through `qxtest::runUntil`.
 */
#include "tests/app/RawHttpClient.h"

#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QSslConfiguration>
#include <QSslSocket>

namespace app_test {

QByteArray RawHttpClient::Answer::header(const QByteArray& name) const
{
    // Splitting at '\n' leaves a '\r' on the lines, which `trimmed()` drops from the value. The
    // first match wins, and an absent field gives an empty array, which reads as length 0 in the
    // callers.
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

RawHttpClient::RawHttpClient(const QUrl& base) : base_(base)
{
    if (base.scheme() == QStringLiteral("https")) {
        auto secure = std::make_unique<QSslSocket>();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Replaces the default CA list, so a certificate from any other issuer fails the
        // handshake.
        ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
        secure->setSslConfiguration(ssl);
        socket_ = std::move(secure);
    } else {
        socket_ = std::make_unique<QTcpSocket>();
    }
}

bool RawHttpClient::connect()
{
    auto* secure = qobject_cast<QSslSocket*>(socket_.get());
    if (secure)
        secure->connectToHostEncrypted(base_.host(), quint16(base_.port()));
    else
        socket_->connectToHost(base_.host(), quint16(base_.port()));
    // A TLS socket reaches ConnectedState before its handshake ends, so encryption is what counts
    // there.
    return qxtest::runUntil([&] { return secure ? secure->isEncrypted() : socket_->state() == QAbstractSocket::ConnectedState; });
}

void RawHttpClient::send(const QByteArray& bytes)
{
    socket_->write(bytes);
}

qint64 RawHttpClient::unsent() const
{
    const auto* secure = qobject_cast<const QSslSocket*>(socket_.get());
    // With TLS, bytes may wait either as plain text or already encrypted, so both queues are
    // added.
    return socket_->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
}

std::optional<RawHttpClient::Answer> RawHttpClient::takeAnswer(bool withBody)
{
    received_ += socket_->readAll();
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    Answer answer;
    answer.head = received_.left(end);
    // In "HTTP/1.1 404 Not Found" the first space is at 8, so the three characters from 9 give
    // 404.
    answer.status = answer.head.mid(answer.head.indexOf(' ') + 1, 3).toInt();
    // An interim answer is no answer to the request.
    if (answer.status == 100) {
        received_.remove(0, end + 4);
        return takeAnswer(withBody);
    }
    const qint64 length = withBody ? answer.header("Content-Length").toLongLong() : 0;
    // With `end` at 40 and a length of 10, 54 bytes are needed. Until then the buffer is left
    // untouched, and the next call parses the head again.
    if (received_.size() - end - 4 < length)
        return std::nullopt;
    answer.body = received_.mid(end + 4, length);
    received_.remove(0, end + 4 + length);
    return answer;
}

bool RawHttpClient::hasAnswer()
{
    received_ += socket_->readAll();
    const qsizetype end = received_.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Removes nothing from the buffer, so `answer()` can still take the same answer.
    const qint64 length = Answer{0, received_.left(end), {}}.header("Content-Length").toLongLong();
    return received_.size() - end - 4 >= length;
}

std::optional<RawHttpClient::Answer> RawHttpClient::answer()
{
    return waitForAnswer(true);
}

std::optional<RawHttpClient::Answer> RawHttpClient::headAnswer()
{
    return waitForAnswer(false);
}

std::optional<RawHttpClient::Answer> RawHttpClient::get(const QByteArray& path)
{
    send("GET " + path + " HTTP/1.1\r\nHost: h\r\n\r\n");
    return answer();
}

std::optional<RawHttpClient::Answer> RawHttpClient::waitForAnswer(bool withBody)
{
    std::optional<Answer> answer;
    (void)qxtest::runUntil([&] {
        if (!answer)
            answer = takeAnswer(withBody);
        // A lost connection ends the wait early, but only after the bytes already read were tried.
        return answer || socket_->state() == QAbstractSocket::UnconnectedState;
    });
    if (!answer)
        answer = takeAnswer(withBody);
    return answer;
}

bool RawHttpClient::closedByService()
{
    return qxtest::runUntil([&] {
        // What arrives before the close is kept, so an answer can still be taken afterwards.
        received_ += socket_->readAll();
        return socket_->state() == QAbstractSocket::UnconnectedState;
    });
}

void RawHttpClient::abort()
{
    socket_->abort();
}

void RawHttpClient::readNoMore()
{
    // The socket reads from the system no further than its buffer holds.
    socket_->setReadBufferSize(1);
}

} // namespace app_test

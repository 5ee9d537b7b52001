/*
 * Sends POST requests and hands each answer, as text, to the delegate given with the request. A
 * random tag ties a request's kind, delegate and connection together: sending fills the three
 * tables, the callbacks read the tag back from the connection, and forget() empties them together.
 * The answer gathers in one shared buffer, emptied on sending and at each response head.
 */
#include "modules/edisc/stream/ConnectionManager.h"

#include "Framework/QXFramework/QXURLConnection/QXURLConnectionWithTag.h"
#include "modules/edisc/stream/QXConnectionManagerDelegate.h"
#include "modules/edisc/stream/QXStreamManager.h"
#include "platform/foundation/Log.h"

#include <QRandomGenerator>
#include <QUrl>

std::shared_ptr<ConnectionManager> ConnectionManager::sharedManager()
{
    // Never released: connections still running at exit report to it.
    static auto* const shared = new std::shared_ptr<ConnectionManager>(new ConnectionManager());
    return *shared;
}

// The tests run in order without stopping, so the last match wins: a path "/stream/7/bye" is first
// Upload, then Bye.
ConnectionManager::RequestKind ConnectionManager::requestKindForURL(const QString& url)
{
    RequestKind kind = Unknown;
    if (url.contains(QStringLiteral("invite")))
        kind = Invite;
    if (url.contains(QStringLiteral("/stream/")))
        kind = Upload;
    if (url.contains(QStringLiteral("/bye")))
        kind = Bye;
    return kind;
}

QString ConnectionManager::newTag()
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString tag;
    tag.reserve(10);
    // The remainder by 62, the number of letters, is an index from 0 to 61, so it stays inside the
    // string.
    for (int i = 0; i < 10; ++i)
        tag.append(letters.at(int(QRandomGenerator::global()->generate() % quint32(letters.size()))));
    return tag;
}

void ConnectionManager::sendToURLDataViaPostWithContentTypeDelegate(
    const QString& url, const QByteArray& body, const QString& contentType,
    const std::shared_ptr<QXConnectionManagerDelegate>& delegate)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // Checked before anything is recorded, so a dropped request leaves no pending entry and its
    // delegate is not called.
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcQXNet) << "signalling request to an unusable address dropped";
        return;
    }
    QString tag = newTag();
    // A repeated tag would overwrite the entries of a request still pending.
    while (kinds_.contains(tag))
        tag = newTag();
    kinds_.insert(tag, requestKindForURL(url));
    delegates_.insert(tag, delegate);

    net::HttpRequest request(address);
    request.setHTTPMethod(QStringLiteral("POST"));
    request.setHTTPBody(body);
    request.setValueForHTTPHeaderField(contentType, QStringLiteral("Content-Type"));
    request.setValueForHTTPHeaderField(QString::number(body.size()), QStringLiteral("Content-Length"));
    if (contentType == QLatin1String("video/raw")) {
        const auto manager = delegate_.lock();
        // With no stream manager or no description, the token falls back to an empty string and
        // the chunk number to 0.
        const auto description = manager ? manager->streamDescription() : std::nullopt;
        request.setValueForHTTPHeaderField(description ? description->token() : QString(), QStringLiteral("X-Stream-Token"));
        request.setValueForHTTPHeaderField(QString::number(description ? description->startChunkNumber() : 0),
                                           QStringLiteral("X-Chunk-number"));
    }
    receivedData_ = QByteArray();
    connections_.insert(tag, QXURLConnectionWithTag::connectionWithRequestDelegateTag(request, weak_from_this(), tag));
}

// Does nothing for a tag that is not in the tables. The connection leaves its table before it is
// cancelled, so the tables no longer hold the request by then.
void ConnectionManager::forget(const QString& tag)
{
    kinds_.remove(tag);
    delegates_.remove(tag);
    if (const auto connection = connections_.take(tag))
        connection->cancel();
}

void ConnectionManager::connectionDidReceiveResponse(net::HttpConnection&, const net::HttpResponse&)
{
    receivedData_.clear();
}

void ConnectionManager::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    // Tested before appending, so the buffer never exceeds the limit; an answer of exactly 1048576
    // bytes still passes.
    if (receivedData_.size() + chunk.size() > kMaximumAnswerBytes) {
        qCWarning(lcQXNet) << "signalling answer too long; request dropped";
        receivedData_.clear();
        forget(QXURLConnectionWithTag::tagOf(connection));
        return;
    }
    receivedData_.append(chunk);
}

void ConnectionManager::connectionDidFinishLoading(net::HttpConnection& connection)
{
    const QString tag = QXURLConnectionWithTag::tagOf(connection);
    const RequestKind kind = kinds_.value(tag, Unknown);
    // Held here: forgetting the request may drop the last owner of its delegate.
    const std::shared_ptr<QXConnectionManagerDelegate> delegate = delegates_.value(tag);
    // Keeps the connection alive until this callback returns, since forget() drops the table's
    // reference to it.
    const auto keep = connections_.value(tag);
    const QString answer = QString::fromUtf8(receivedData_);
    // The answer is already copied and the request forgotten before the delegate is called, so a
    // delegate that sends its next request from there can clear the buffer and add new entries
    // without disturbing this one.
    forget(tag);
    if (!delegate)
        return;
    switch (kind) {
    case Invite: delegate->didReceivedInviteResponseString(answer); break;
    case Upload: delegate->didReceivedVideoUploadResponse(answer); break;
    case Bye: delegate->didReceivedByeResponseString(answer); break;
    case Unknown: break; // no one waits for it: the exchange ends here
    }
}

void ConnectionManager::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error&)
{
    const QString tag = QXURLConnectionWithTag::tagOf(connection);
    // Both references outlast forget(), so neither the calling connection nor the delegate loses
    // its last owner while the tables are being changed.
    const auto keep = connections_.value(tag);
    const auto delegate = delegates_.value(tag);
    forget(tag);
}

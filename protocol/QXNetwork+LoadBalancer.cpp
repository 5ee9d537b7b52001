// The load-balancer exchange: which IM server to connect to, and the connection to it.
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <climits>

namespace {

// The value of the digits a text begins with; 0 when it does not begin with a digit (a sign
// is not a digit: "-5" and "+80" give 0). Clamped to 32 bits.
long long leadingDigitsValue(QStringView text)
{
    long long value = 0;
    for (qsizetype i = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checking after each digit keeps the sum far inside 64 bits: "99999999999" stops at its
        // tenth digit and gives 2147483647.
        if (value > INT_MAX)
            return INT_MAX;
    }
    return value;
}

QString localizedNetworkString(const char* key, const char* fallback)
{
    const QString text = QCoreApplication::translate("QXNetwork", key);
    // Qt's translate returns the key itself when it finds no translation, so equality here means
    // the fallback is needed.
    return text == QLatin1String(key) ? QString::fromUtf8(fallback) : text;
}

} // namespace

// Only the query changes with ssl; the scheme is whatever url holds. The path added begins with a
// slash, so url should end without one.
QUrl QXNetwork::QX_loadBalancerURLWithBaseNumberUserAgentSSL(const QString& url, qint32 qxNumber,
                                                             const QString& userAgent, bool ssl)
{
    // The user agent travels as a query value: escaped, except its slashes, which a query may hold.
    const QByteArray version = QUrl::toPercentEncoding(userAgent, "/");
    const QByteArray base = QUrl(url).toEncoded();
    const QByteArray text = base + (ssl ? "/appsvc/appmsg_mqx.asp?ssl=1&fmnumber=" : "/appsvc/appmsg_mqx.asp?&fmnumber=")
        + QByteArray::number(qxNumber) + "&version=" + version + "&lastmsg=0";
    // The text is already percent-encoded: an agent "A/1 b" stands in it as "A/1%20b". Reading it
    // as encoded keeps those escapes from being escaped again.
    return QUrl::fromEncoded(text);
}

void QXNetwork::QX_requestLoadBalancer(const QString& url)
{
    // A weak reference, so the connection does not keep this object alive. It needs the object to
    // be owned by a shared_ptr; otherwise it is empty and no answer arrives here.
    qxURLConnection_->setDelegate(std::weak_ptr<QXURLConnectionDelegate>(weak_from_this()));
    const QUrl requestURL = QX_loadBalancerURLWithBaseNumberUserAgentSSL(url, qxNumber_, qxUserAgent(), qxSSLMode_);
    qxURLConnection_->cancel();
    qxURLConnection_->sendAsyncRequestAndTag(qxGetRequestWithURL(requestURL), kLoadBalancerTag);
}

void QXNetwork::failLoadBalancerWithKey(const char* key, const char* fallback)
{
    const QString text = localizedNetworkString(key, fallback);
    notify([&](QXNetworkDelegate& d) { d.networkDidNotConnectWithError(*this, text); });
}

void QXNetwork::qxConnectionWithTagDidReceiveResponseCodeAndData(QXURLConnection&, qint32, qint32 responseCode,
                                                                 const QByteArray& data)
{
    // The delegate may drop its last reference to this object during a notification; this one
    // keeps the object alive for the parsing and connecting that follow.
    const auto keepAlive = weak_from_this().lock();
    switch (responseCode) {
    // Codes 200 and 409 go on to the body, while the others return with an error. The delegate
    // hears of the coming connection before the body is read, so networkDidNotConnectWithError can
    // still follow.
    case 200:
        notify([&](QXNetworkDelegate& d) { d.networkWillConnect(*this); });
        break;
    case 409: {
        const QString info = localizedNetworkString("QXNetworkLoadBalancer409", "QXNetworkLoadBalancer409");
        notify([&](QXNetworkDelegate& d) { d.networkWillConnectWithInfo(*this, info); });
        break;
    }
    case 400:
    case 404:
        return failLoadBalancerWithKey("QXNetworkLoadBalancer404", "404 error");
    case 401:
        return failLoadBalancerWithKey("QXNetworkLoadBalancer401", "401 error");
    case 402:
        return failLoadBalancerWithKey("QXNetworkLoadBalancer402", "402 error");
    case 406:
        return failLoadBalancerWithKey("QXNetworkLoadBalancer406", "406 error");
    default:
        return failLoadBalancerWithKey("QXNetworkLoadBalancerUnknown", "Unknown error");
    }
    if (QX_parseLoadBalancerResponseData(data))
        QX_connectToQXMainServer();
    else
        failLoadBalancerWithKey("QXNetworkLoadBalancerResponseError", "Server response error");
}

void QXNetwork::qxConnectionWithTagDidFailWithError(QXURLConnection&, qint32,
                                                    const std::optional<fnd::Error>& error)
{
    const QString text = QStringLiteral("LoadBalancer Connection Failed With Error: %1")
                             .arg(error ? error->debugDescription() : QStringLiteral("(null)"));
    // Stored before the delegate is told, so that a delegate looking it up during the call finds
    // this error and not an earlier one.
    lastConnectionError_ = error;
    notify([&](QXNetworkDelegate& d) { d.networkDidNotConnectWithError(*this, text); });
}

void QXNetwork::qxConnectionDidConnectionFailedWithTag(QXURLConnection&, qint32)
{
    notify([&](QXNetworkDelegate& d) {
        d.networkDidNotConnectWithError(*this, QStringLiteral("LoadBalancer Connection Failed"));
    });
}

bool QXNetwork::QX_parseLoadBalancerResponseData(QByteArrayView data)
{
    // Cleared first, so that a refused response does not leave an earlier server's name behind.
    // The port is left as it was.
    server_.clear();
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(data);
    if (decoder.hasError())
        return false;
    // Every blank and every colon ends a field: two in a row make an empty one.
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u' ' || text[i] == u':') {
            fields << text.mid(start, i - start);
            start = i + 1;
            // Stops at a sixth field instead of splitting a long body to its end. A trailing blank
            // also makes a sixth, empty field and is refused.
            if (fields.size() > 5)
                return false;
        }
    }
    // The size test must come first, since it guards the access to fields[2]. The host is stored
    // only once it passes as an address or an accepted name.
    if (fields.size() != 5 || !QX_isValidQXServer(fields[2], acceptedServerDomain_))
        return false;
    server_ = fields[2];
    port_ = static_cast<quint16>(static_cast<std::uint32_t>(leadingDigitsValue(fields[3])) & 0xFFFF);
    return true;
}

bool QXNetwork::QX_isValidQXServer(const QString& host, const QString& acceptedDomain)
{
    // With an empty accepted domain, names are refused and just dotted addresses can pass.
    return QX_isValidIPAddress(host) || QX_isQXUrl(host, acceptedDomain);
}

bool QXNetwork::QX_isQXUrl(const QString& host, const QString& acceptedDomain)
{
    // The domain itself or a name inside it; "evil-domain" or "domain.evil" are not.
    if (acceptedDomain.isEmpty())
        return false;
    // The comparison is case-sensitive. The dot put before the domain is what makes the match
    // begin at a label boundary.
    return host == acceptedDomain || host.endsWith(QLatin1Char('.') + acceptedDomain);
}

bool QXNetwork::QX_isValidIPAddress(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // split keeps empty parts, so "1..2.3" has four of them and is refused here.
        if (parts[i].isEmpty())
            return false;
        const long long value = leadingDigitsValue(parts[i]);
        if (value > 255 || (i == 0 && value < 1))
            return false;
    }
    return true;
}

// Uses server_ and port_ as they stand, so a response must have been parsed successfully first.
void QXNetwork::QX_connectToQXMainServer()
{
    if (auto old = currentSocket()) {
        // The old socket loses its delegate before it is disconnected, so its closing is not
        // reported here as if it concerned the new connection.
        old->setDelegate({});
        old->disconnect();
        setSocket(nullptr);
    }
    auto socket = std::make_shared<net::Socket>(std::weak_ptr<net::SocketDelegate>(weak_from_this()));
    setSocket(socket);
    readingStopped_ = true; // until the connection stands
    loggedIn_ = false;
    // Started before connecting, so the wait covers the connection attempt too. A login verdict
    // stops it, and sending the login starts it again while not logged in.
    startHandshakeTimer();
    socket->setDeadPeerDetection(kDeadPeerIdle, kDeadPeerTimeout);
    socket->connectToHostOnPort(server_, port_, qxSSLMode_);
}

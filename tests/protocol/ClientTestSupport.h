/*
 * Runs a QXClient against a loopback load balancer and IM server and turns what it reports into
 * strings that a test can compare. The fixture sets up trust, reachability, the server's address
 * and the context before it makes the client, and signIn then starts the connection. The client
 * takes its profile data from the context, which can answer the database check by calling straight
 * back into the client. Delegate calls end up as lines in the recorder's list, which waitFor
 * checks until the wanted line is there. Trust and reachability are set outside the fixture's own
 * members, so TearDown has to put them back.
 */
#pragma once

#include "platform/net/ManualReachability.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXClient.h"
#include "protocol/QXClientContext.h"
#include "protocol/QXClientDelegate.h"
#include "protocol/QXNetwork.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace client_test {

using namespace std::chrono_literals;

// The profile context, configuration and application delegate as the client sees them.
class FakeClientContext : public QXClientContext {
public:
    QString qxId = QStringLiteral("12345");
    QString accessToken;
    QString balancerBase;
    QString domain = QStringLiteral("localhost");
    QString outlet; // the embedded-login outlet, with "%imtoken%" and "%url%"
    // Whether checkDatabaseStateWithClient answers at once, as a ready application does.
    bool startsAtOnce = true;
    QString deviceToken;
    bool pushEnabled = false;
    // The profile is signed in from an earlier run.
    bool authorized = false;

    // The counters below let a test check how often the client called; nothing resets them during
    // a test.
    int databaseChecks = 0;
    int profileLogouts = 0;
    int loginViews = 0;
    int indicatorCount = 0;
    // Null unless a test sets it, in which case messagesController hands the same object to the
    // client.
    std::shared_ptr<QXClientDelegate> messages;

    QString profileQxId() const override { return qxId; }
    QString profileAccessToken() const override { return accessToken; }
    bool profileIsAuthorized() const override { return authorized; }
    void profileLogout() override { ++profileLogouts; }
    QString appMsgServer() const override { return balancerBase; }
    QString acceptedServerDomain() const override { return domain; }
    QString outletAuthEmbeddedURLWithIMTokenAndURL(const QString& token, const QString& url) const override
    {
        // replace() changes the string in place, so it works on a copy and outlet stays a template
        // for the next call. The values go in as given, without percent-encoding.
        return QString(outlet).replace(QStringLiteral("%imtoken%"), token).replace(QStringLiteral("%url%"), url);
    }
    std::shared_ptr<QXClientDelegate> messagesController() override { return messages; }
    void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) override
    {
        // Counted before the answer, so with startsAtOnce off a test can see that the client asked
        // and then call reconnectWithDeviceTokenAndState itself when it wants the connection to go
        // on.
        ++databaseChecks;
        if (startsAtOnce)
            client->reconnectWithDeviceTokenAndState(deviceToken, pushEnabled);
    }
    void setNetworkActivityIndicatorVisible(bool visible) override
    {
        // A balance of shows and hides, not a count of calls: show, show, hide leaves 1. A hide at
        // 0 stays at 0, so a surplus hide doesn't cancel a later show.
        indicatorCount = visible ? indicatorCount + 1 : std::max(0, indicatorCount - 1);
    }
    void showLoginView() override { ++loginViews; }
};

// Writes down the session's events as "name arg ..." in order.
class RecordingClientDelegate : public QXClientDelegate {
public:
    QStringList events;

    // Compares the whole line, arguments included, while countOf and startingWith look at the
    // beginning only.
    bool has(const QString& event) const { return events.contains(event); }
    int countOf(const QString& prefix) const
    {
        // A prefix can match more than meant: "attempt 1" counts "attempt 1/12" and "attempt
        // 10/12" alike, so end it with the slash to pick one attempt.
        int n = 0;
        for (const QString& e : events)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }
    QStringList startingWith(const QStringList& prefixes) const
    {
        // The result follows the order of the events, not that of the prefixes, so it can be
        // compared with an expected sequence.
        QStringList out;
        for (const QString& e : events)
            for (const QString& p : prefixes)
                if (e.startsWith(p)) {
                    out << e;
                    // Stops at the first prefix that fits, or an event matching two of them would
                    // be listed twice.
                    break;
                }
        return out;
    }

    void clientReconnectAttemptOutOf(QXClient&, qint32 attempt, qint32 maximum) override
    {
        add(QStringLiteral("attempt %1/%2").arg(attempt).arg(maximum));
    }
    void clientReconnectAttemptFailureOutOf(QXClient&, qint32 attempt, qint32 maximum) override
    {
        add(QStringLiteral("failure %1/%2").arg(attempt).arg(maximum));
    }
    void clientWillConnect(QXClient&) override { add("willConnect"); }
    void clientWillConnectWithInfo(QXClient&, const QString& info) override { add("willConnectWithInfo " + info); }
    void clientDidConnect(QXClient&) override { add("didConnect"); }
    void clientDidLoginWithQXNumber(QXClient&, qint32 n) override { add(QStringLiteral("didLogin %1").arg(n)); }
    void clientDidNotLogin(QXClient&) override { add("didNotLogin"); }
    void clientDidNotConnectWithError(QXClient&, const QString& error) override { add("didNotConnect " + error); }
    void clientWillDisconnectWithError(QXClient&, const std::optional<fnd::Error>&) override
    {
        // The error is left out of the line, so a disconnect with an error and one without look
        // the same here.
        add("willDisconnect");
    }
    void clientDidDisconnect(QXClient&) override { add("didDisconnect"); }
    void clientDidDropRequestWithSequenceNumber(QXClient&, qint32 sequenceNumber) override
    {
        add(QStringLiteral("dropped %1").arg(sequenceNumber));
    }
    void clientDidReceiveDisconnect(QXClient&) override { add("didReceiveDisconnect"); }
    void clientNetworkReachabilityChanged(QXClient&, qint32 status) override
    {
        add(QStringLiteral("reachability %1").arg(status));
    }
    void clientDidSendStatusChangeNotification(QXClient&) override { add("didSendStatus"); }
    void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
        QXClient&, quint32 status, quint32 flags, const QString& description, quint32 capabilities,
        quint32 number) override
    {
        // Flags are written in hexadecimal and the other numbers in decimal: flags of 16 show as
        // 0x10.
        add(QStringLiteral("status %1 0x%2 %3 %4 %5").arg(status).arg(flags, 0, 16).arg(description).arg(capabilities).arg(number));
    }
    void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(QXClient&, quint32 status, quint32 flags,
                                                                           const QString& description,
                                                                           quint32 capabilities) override
    {
        add(QStringLiteral("ownStatus %1 0x%2 %3 %4").arg(status).arg(flags, 0, 16).arg(description).arg(capabilities));
    }
    void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64, quint64, const QString&, const QList<Attachment>&, qint32 from,
        const QDateTime&, qint32, bool, bool) override
    {
        // Ids, time and sequence number are left out, so a test can write the expected line
        // without knowing them.
        add(QStringLiteral("message %1 from %2").arg(text).arg(from));
    }
    void
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64, quint64, const QString&, const QList<Attachment>&, qint32 to,
        const QDateTime&, qint32, bool, bool) override
    {
        add(QStringLiteral("forwarded %1 to %2").arg(text).arg(to));
    }
    void clientDidReceiveContactListNotification(QXClient&) override { add("contactList"); }
    void clientDidReceiveGenericEventDataWithType(QXClient&, const QByteArray& data, const QString& type) override
    {
        // The form of arg() with two strings fills both places in one pass, so a "%2" inside the
        // data is kept as text.
        add(QStringLiteral("event %1 [%2]").arg(QString::fromUtf8(data), type));
    }
    void clientDidReceiveNotificationOfTypeOldFormat(QXClient&, const QJsonValue& notification, const QString& type,
                                                     bool oldFormat) override
    {
        // A null type is written as "null" to tell it from an empty one, which shows as "[]".
        add(QStringLiteral("notification %1 [%2] %3")
                .arg(jsonText(notification), type.isNull() ? QStringLiteral("null") : type)
                .arg(oldFormat ? "old" : "new"));
    }
    void clientDidReceiveOtherInstances(QXClient&, const QVariantList& instances) override
    {
        add(QStringLiteral("otherInstances %1").arg(instances.size()));
    }

    static QString jsonText(const QJsonValue& value)
    {
        // Has to be tested first: converted further down, an undefined value would give an empty
        // string, just like an empty JSON string.
        if (value.isUndefined())
            return QStringLiteral("none");
        // QJsonObject keeps its keys sorted, so {"b":1,"a":2} comes out as {"a":2,"b":1} and
        // expected lines need that order.
        if (value.isObject())
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        if (value.isArray())
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        return value.toVariant().toString();
    }

private:
    void add(const QString& event) { events << event; }
};

// A client of the profile 12345 against the loopback load balancer and IM server, with the
// manual clock and a reachability the test sets.
class ClientSession : public ::testing::Test {
public:
    void SetUp() override
    {
        // The client has to accept the test server's certificate, so the test authority is
        // registered before any connection is made.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        net::Reachability::setReachabilityForInternetConnection(reachability);
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        // The server must exist by now, as its port is what the balancer hands out.
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        context->balancerBase = balancer.baseURL();
        client = QXClient::initWithContext(context);
        // Added before signIn, so that the recorder hears the connection from its first event.
        client->addDelegate(recorder);
    }

    void TearDown() override
    {
        // The client is let go while its server still exists, and pending events are run before
        // reachability and trust go back to their defaults.
        client.reset();
        server.reset();
        qxtest::drainEvents();
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        net::trust::setExtraCAFiles({});
    }

    void signIn(qint32 status = 2)
    {
        // Only starts the sign-in; a test waits for "didLogin 12345" before it relies on the
        // session.
        client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            12345, std::nullopt, QStringLiteral("secret"), status, 0, std::nullopt);
    }

    std::string journal() const { return recorder->events.join(", ").toStdString(); }
    bool waitFor(const QString& event, int times = 1)
    {
        // Counts from the start of the test, so an event recorded earlier satisfies it at once. To
        // wait for a second login, pass times = 2.
        return qxtest::runUntil([&] { return recorder->events.count(event) >= times; });
    }
    // Lets in-flight I/O settle, to show that nothing more happens.
    static void settle() { qxtest::runUntil([] { return false; }, 200ms); }
    // The IM session of the latest connection.
    peer::IMSession& lastSession() { return *server->sessions().back(); }
    bool waitForSessions(std::size_t n)
    {
        // lastSession takes the back of this list, which must not be empty, so wait here or for a
        // login before calling it.
        return qxtest::runUntil([&] { return server->sessions().size() >= n; });
    }

    // Members are destroyed in reverse order, so the clock, declared first, outlasts the servers
    // and the client.
    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::shared_ptr<FakeClientContext> context = std::make_shared<FakeClientContext>();
    std::shared_ptr<RecordingClientDelegate> recorder = std::make_shared<RecordingClientDelegate>();
    std::shared_ptr<QXClient> client;
};

} // namespace client_test

#pragma once

// What the tests of texts, receipts, typing, statuses and contact lists share: a connection
// logged in to the loopback IM server (to see the exact bytes it writes and the
// acknowledgements it sends), a delegate that writes the details of these events down, and
// hand-made bodies.
#include "platform/foundation/Clock.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXExtendedStatus.h"
#include "protocol/QXNetwork.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/protocol/RecordingNetworkDelegate.h"
#include "tests/support/EventLoop.h"

#include <QTimeZone>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace messages_test {

using namespace std::chrono_literals;

inline QString attachmentsText(const QList<Attachment>& attachments)
{
    QStringList parts;
    for (const Attachment& a : attachments)
        parts << QStringLiteral("%1:%2").arg(a.attachmentid()).arg(QString::fromStdString(a.content()));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

inline QString nullable(const QString& text)
{
    return text.isNull() ? QStringLiteral("<null>") : text;
}

// Writes down the events of this family with every argument; `afterEvent` runs after each
// (a test writes a marker packet there to see where the acknowledgement falls).
class MessagesRecorder : public protocol_test::RecordingNetworkDelegate {
public:
    std::function<void(QXNetwork&)> afterEvent;

    void
    networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork& n, const QString& text, quint64 id, quint64 cid, const QString& html,
        const QList<Attachment>& attachments, qint32 from, const QDateTime& time, qint32 seq, bool queued,
        bool newWindow) override
    {
        record(n, QStringLiteral("text '%1' id=%2 cid=%3 html=%4 att=%5 from=%6 time=%7 seq=%8 q=%9 w=%10")
                      .arg(text)
                      .arg(id)
                      .arg(cid)
                      .arg(nullable(html), attachmentsText(attachments))
                      .arg(from)
                      .arg(time.toUTC().toString(Qt::ISODate))
                      .arg(seq)
                      .arg(int(queued))
                      .arg(int(newWindow)));
    }
    void
    networkDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork& n, const QString& text, quint64 id, quint64 cid, const QString& html,
        const QList<Attachment>& attachments, qint32 to, const QDateTime& time, qint32 seq, bool queued,
        bool newWindow) override
    {
        record(n, QStringLiteral("forwarded '%1' id=%2 cid=%3 html=%4 att=%5 to=%6 time=%7 seq=%8 q=%9 w=%10")
                      .arg(text)
                      .arg(id)
                      .arg(cid)
                      .arg(nullable(html), attachmentsText(attachments))
                      .arg(to)
                      .arg(time.toUTC().toString(Qt::ISODate))
                      .arg(seq)
                      .arg(int(queued))
                      .arg(int(newWindow)));
    }
    void networkDidReceiveImageBeginWithSizeCrc32Data(QXNetwork& n, const QString& name, quint32 size, quint32 crc,
                                                      const QByteArray& data) override
    {
        record(n, QStringLiteral("imageBegin %1 %2 %3 %4").arg(nullable(name)).arg(size).arg(crc).arg(data.size()));
    }
    void networkDidReceiveImageContinuationWithSizeCrc32Data(QXNetwork& n, quint32 size, quint32 crc,
                                                             const QByteArray& data) override
    {
        record(n, QStringLiteral("imageContinuation %1 %2 %3").arg(size).arg(crc).arg(data.size()));
    }
    void networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXNetwork& n, qint32 seq, quint64 id, quint64 cid, const QList<Attachment>& attachments,
        const QDateTime& time) override
    {
        record(n, QStringLiteral("textAck %1 %2 %3 %4 at %5")
                      .arg(seq)
                      .arg(id)
                      .arg(cid)
                      .arg(attachmentsText(attachments))
                      .arg(time.isValid() ? QString::number(time.toSecsSinceEpoch()) : QStringLiteral("-")));
    }
    void networkDidReceiveForwardedMessageReadOfType(QXNetwork& n, qint64 id, qint32 type) override
    {
        record(n, QStringLiteral("forwardedMessageRead %1 %2").arg(id).arg(type));
    }
    void networkDidReceiveTypingNotifyByQXNumberCharsCount(QXNetwork& n, qint32 number, qint32 count) override
    {
        record(n, QStringLiteral("typing %1 %2").arg(number).arg(count));
    }
    void networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(QXNetwork& n, quint32 status,
                                                                                const QString& description,
                                                                                quint32 caps, quint32 number) override
    {
        record(n, QStringLiteral("statusChange %1 %2 0x%3 %4").arg(status).arg(nullable(description)).arg(caps, 0, 16).arg(number));
    }
    void networkDidReceiveExtendedStatusForQXNumber(QXNetwork& n, const std::shared_ptr<QXExtendedStatus>& status,
                                                    qint32 number) override
    {
        record(n, QStringLiteral("extendedStatus %1 %2 type=%3 v=%4 '%5'")
                      .arg(number)
                      .arg(status->applicationName())
                      .arg(status->applicationType())
                      .arg(status->applicationDataVersion())
                      .arg(nullable(status->applicationDataAsString())));
    }
    void networkDidReceiveOtherInstances(QXNetwork& n, const QVariantList& instances) override
    {
        QStringList parts;
        for (const QVariant& v : instances) {
            const QVariantMap m = v.toMap();
            parts << QStringLiteral("{ip=%1 caps=%2 version=%3 loginTime=%4 instanceID=%5 userInstanceID=%6 userAgentSize=%7}")
                         .arg(m.value("ip").toInt())
                         .arg(m.value("caps").toInt())
                         .arg(m.value("version").toInt())
                         .arg(m.value("loginTime").toInt())
                         .arg(m.value("instanceID").toString(), nullable(m.value("userInstanceID").toString()),
                              nullable(m.value("userAgentSize").toString()));
        }
        record(n, QStringLiteral("otherInstances [%1]").arg(parts.join(QLatin1Char(' '))));
    }

private:
    void record(QXNetwork& network, const QString& event)
    {
        events << event;
        if (afterEvent)
            afterEvent(network);
    }
};

// A stored contact as the contact-list notification reads it.
struct TestContact : QXContactListContact {
    TestContact(qint32 n, qint32 t) : number(n), type(t) {}
    qint32 qxNumber() const override { return number; }
    qint32 contactType() const override { return type; }
    qint32 number;
    qint32 type;
};

inline std::vector<std::shared_ptr<const QXContactListContact>> contacts(
    std::initializer_list<std::pair<qint32, qint32>> numbersAndTypes)
{
    std::vector<std::shared_ptr<const QXContactListContact>> out;
    for (const auto& [number, type] : numbersAndTypes)
        out.push_back(std::make_shared<TestContact>(number, type));
    return out;
}

// The profile's contacts and preference for forwarded texts.
class TestContactLookup : public QXContactLookup {
public:
    std::set<qint32> contacts;
    bool unknownDisabled = true;
    bool hasContactWithUin(qint32 uin) const override { return contacts.count(uin) != 0; }
    bool areMessagesFromUnknownDisabled() const override { return unknownDisabled; }
};

// Little-endian integers and bytes, for hand-made fixed-layout bodies.
inline QByteArray u16(std::uint16_t v)
{
    char le[2];
    qToLittleEndian(v, le);
    return QByteArray(le, 2);
}
inline QByteArray u32(std::uint32_t v)
{
    char le[4];
    qToLittleEndian(v, le);
    return QByteArray(le, 4);
}

// QXNetwork 12345 logged in to the loopback IM server over verified TLS.
class LoggedInNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        server = std::make_unique<peer::IMServer>();
        server->addAccount({12345, QString(), QStringLiteral("secret")});
        balancer.pointTo(QStringLiteral("localhost"), server->port());
        network = std::make_shared<QXNetwork>(delegate);
        network->setAcceptedServerDomain(QStringLiteral("localhost"));
        network->setQxNumber(12345);
        network->setQxPassword(QStringLiteral("secret"));
        network->connectToServer(balancer.baseURL());
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->has(QStringLiteral("didLogin 12345")); }))
            << delegate->events.join(", ").toStdString();
        delegate->events.clear();
    }

    void TearDown() override
    {
        network->disconnect();
        network.reset();
        server.reset();
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    peer::IMSession& session() { return *server->session(0); }
    // Waits until the server holds `count` frames of `type` from the client.
    std::vector<peer::IMFrame> waitForFrames(std::uint32_t type, std::size_t count)
    {
        qxtest::runUntil([&] { return session().receivedOfType(type).size() >= count; });
        return session().receivedOfType(type);
    }
    // The client's frames after the login, in order, as "type:hex body".
    QStringList framesAfterLogin() const
    {
        QStringList out;
        for (const peer::IMFrame& f : server->session(0)->received())
            if (f.type != 131)
                out << QStringLiteral("%1:%2").arg(f.type).arg(QString::fromLatin1(f.body.toHex(' ')));
        return out;
    }
    static void settle() { qxtest::runUntil([] { return false; }, 200ms); }

    fnd::ScopedManualClock clock;
    peer::LoadBalancer balancer;
    std::unique_ptr<peer::IMServer> server;
    std::shared_ptr<MessagesRecorder> delegate = std::make_shared<MessagesRecorder>();
    std::shared_ptr<QXNetwork> network;
};

} // namespace messages_test

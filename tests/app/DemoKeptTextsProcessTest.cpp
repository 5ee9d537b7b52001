// The demo server's own process on a disc that fills while the account writes to a contact: a text is
// acknowledged only once the demo has it on the disc, so whatever the client was told delivered
// is in the archive after a kill and a restart, and nothing it was not told is. The standard error
// says once that the demo's record cannot be written and once that it can again, and a demo
// started where nothing can be written says that the disk is full.
#include "tests/app/DemoServerProcess.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "platform/foundation/Clock.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXClient.h"
#include "tests/accounts/ConfiguratorTestSupport.h"
#include "tests/peer/DemoServer.h"
#include "tests/protocol/ClientTestSupport.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace app_test {
namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine; a wait ends as soon as what it waits for holds.
constexpr auto kBound = 60s;
const QString kOwnNumber = QStringLiteral("1000001");

// The client's session as it hears it, with the acknowledgements of its texts.
class Heard : public client_test::RecordingClientDelegate {
public:
    void clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXClient&, qint32 seq, quint64, quint64, const QList<Attachment>&, const QDateTime&) override
    {
        acknowledged.insert(seq);
    }

    QSet<qint32> acknowledged;
};

class DemoKeptTextsProcessTest : public accounts_test::ConfigurationTest {
protected:
    void SetUp() override
    {
        ConfigurationTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        net::Reachability::setReachabilityForInternetConnection(reachability);
    }
    void TearDown() override
    {
        if (client)
            client->disconnect();
        client.reset();
        qxtest::drainEvents();
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        ConfigurationTest::TearDown();
    }

    // The protocol client signed in to the demo that runs on the folder, with its CA trusted
    // and its load balancer from its configuration, as the application finds it.
    void signIn()
    {
        net::trust::setExtraCAFiles({folder.filePath(QStringLiteral("ca/ca.pem"))});
        const QUrl base(QString::fromUtf8(fileContent(folder.filePath(QStringLiteral("configuration-base"))).trimmed()));
        ASSERT_TRUE(base.isValid());
        QXConfiguratorManager::setConfigurationServiceBases(base, {});
        const auto configuration = std::make_shared<QXConfiguratorManager>();
        configuration->setAcceptedServerDomain(base.host());
        accounts_test::fetchConfiguration(*configuration);
        context->qxId = kOwnNumber;
        context->domain = base.host();
        context->balancerBase = configuration->currentConfigurator()->appMsgServer();
        client = QXClient::initWithContext(context);
        client->addDelegate(heard);
        client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            kOwnNumber.toInt(), std::nullopt, QStringLiteral("demo1234"), 2, 0, std::nullopt);
        ASSERT_TRUE(qxtest::runUntil([&] { return heard->has(QStringLiteral("didLogin ") + kOwnNumber); }, kBound))
            << heard->events.join(QStringLiteral(", ")).toStdString();
    }

    // A text to a contact, then one with no words to another, which the archive does not keep
    // and the demo acknowledges whatever its disc: once that is acknowledged the demo has dealt
    // with the text before it (texts go out and are taken in order). Whether the text was
    // acknowledged. (No Echo: its answers would wait in the record for the client to take them,
    // and the record would outgrow the disc's room along with the log.)
    bool textAContact(const QString& text)
    {
        const qint32 seq = client->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), peer::DemoServer::kFirstContactNumber + 1);
        sent.append({seq, text});
        const qint32 mark =
            client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QString(), QString(), peer::DemoServer::kFirstContactNumber + 2);
        EXPECT_TRUE(qxtest::runUntil([&] { return heard->acknowledged.contains(mark); }, kBound)) << "the demo went quiet";
        return heard->acknowledged.contains(seq);
    }
    QStringList acknowledgedTexts() const
    {
        QStringList texts;
        for (const auto& [seq, text] : sent)
            if (heard->acknowledged.contains(seq))
                texts << text;
        return texts;
    }
    // The account's texts the demo's archive holds, as its log on the folder keeps them.
    QStringList archivedOwnTexts() const
    {
        QStringList texts;
        for (const QByteArray& line : fileContent(folder.filePath(QStringLiteral("demo-state.archive.log"))).split('\n')) {
            const QJsonObject change = QJsonDocument::fromJson(line).object();
            if (change.value(QStringLiteral("kind")) == QStringLiteral("text") && change.value(QStringLiteral("sender")) == kOwnNumber)
                texts << change.value(QStringLiteral("content")).toString();
        }
        return texts;
    }

    QTemporaryDir folder;
    fnd::ScopedManualClock clock;
    std::shared_ptr<net::ManualReachability> reachability = std::make_shared<net::ManualReachability>();
    std::shared_ptr<client_test::FakeClientContext> context = std::make_shared<client_test::FakeClientContext>();
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    std::shared_ptr<QXClient> client;
    QList<std::pair<qint32, QString>> sent;
};

TEST_F(DemoKeptTextsProcessTest, EveryAcknowledgedTextOutlivesAFullDiscAndAKillAndNoOtherDoes)
{
    const QString refusedWord = QStringLiteral("what needs it is refused");
    const QString againWord = QStringLiteral("the demo's record is written again");
    {
        DemoServerProcess demo(folder.path());
        ASSERT_TRUE(demo.ready()) << demo.errorText().toStdString();
        ASSERT_NO_FATAL_FAILURE(signIn());
        // The archive's log made longer than any file of the record, so that a limit just past
        // the log fails its next lines and none of the record's writes.
        const auto logSize = [&] { return QFileInfo(folder.filePath(QStringLiteral("demo-state.archive.log"))).size(); };
        const auto largestRecordFile = [&] {
            qint64 largest = 0;
            for (const QFileInfo& file : QDir(folder.path()).entryInfoList({QStringLiteral("demo-state*.json")}, QDir::Files))
                largest = std::max(largest, file.size());
            return largest;
        };
        for (int i = 1; i <= 3 || (logSize() < largestRecordFile() + 600 && i <= 40); ++i)
            ASSERT_TRUE(textAContact(QStringLiteral("Zanim dysk się zapełni %1").arg(i)));
        ASSERT_GE(logSize(), largestRecordFile() + 600);

        // The disc fills: room for a line or two more of the archive's log, far fewer than the
        // message ids the demo reserved ahead. Then it has room again, and fills once more.
        const auto fillTheDisc = [&] { return demo.setFileSizeLimit(rlim_t(logSize() + 300)); };
        const auto refusedOf = [&](const QString& round, int count) {
            int refused = 0;
            for (int i = 1; i <= count; ++i)
                refused += textAContact(QStringLiteral("%1 %2").arg(round).arg(i)) ? 0 : 1;
            return refused;
        };
        ASSERT_TRUE(fillTheDisc());
        EXPECT_GE(refusedOf(QStringLiteral("Przy pełnym dysku"), 15), 12) << "a text is refused once its line cannot be written";
        EXPECT_EQ(demo.errorText().count(refusedWord), 1) << demo.errorText().toStdString();

        ASSERT_TRUE(demo.setFileSizeLimit(RLIM_INFINITY));
        EXPECT_TRUE(textAContact(QStringLiteral("Po zwolnieniu miejsca")));
        EXPECT_TRUE(qxtest::runUntil([&] { return demo.errorText().contains(againWord); }, kBound));

        ASSERT_TRUE(fillTheDisc());
        EXPECT_GE(refusedOf(QStringLiteral("Znowu pełny"), 5), 3);
        EXPECT_EQ(demo.errorText().count(refusedWord), 2) << "once for each time the disc filled: "
                                                          << demo.errorText().toStdString();
        EXPECT_EQ(demo.errorText().count(againWord), 1) << demo.errorText().toStdString();

        // Killed while the disc is full, whatever it would still have written at its stop.
        client->disconnect();
        demo.process().kill();
        ASSERT_TRUE(demo.ends());
    }
    {
        DemoServerProcess restarted(folder.path());
        ASSERT_TRUE(restarted.ready()) << restarted.errorText().toStdString();
        restarted.process().terminate();
        ASSERT_TRUE(restarted.ends());
        EXPECT_FALSE(restarted.errorText().contains(QStringLiteral("cannot be read"))) << restarted.errorText().toStdString();
    }
    EXPECT_EQ(archivedOwnTexts(), acknowledgedTexts()) << "each acknowledged text, once and in order, and no other";
}

// Nothing can be written where the demo is started (a full disc; here a file-size limit, which
// fails every write as a full disc does): it says so rather than only that it cannot lock, on a
// fresh folder and on one whose last run was killed, whose lock names a process gone.
TEST_F(DemoKeptTextsProcessTest, AStartWhereNothingCanBeWrittenSaysTheDiskIsFull)
{
    for (const bool afterAKill : {false, true}) {
        SCOPED_TRACE(afterAKill ? "after a kill" : "a fresh folder");
        if (afterAKill) {
            DemoServerProcess killed(folder.path());
            ASSERT_TRUE(killed.ready());
            killed.process().kill();
            ASSERT_TRUE(killed.ends());
        }
        DemoServerProcess demo(folder.path(), 0);
        ASSERT_FALSE(demo.ready());
        ASSERT_TRUE(demo.ends());
        EXPECT_NE(demo.process().exitCode(), 0);
        const QString word = demo.errorText();
        EXPECT_TRUE(word.contains(QStringLiteral("the disk is full"))) << word.toStdString();
        EXPECT_FALSE(word.contains(QStringLiteral("another demo server"))) << word.toStdString();
        EXPECT_TRUE(word.contains(folder.filePath(QStringLiteral("lock")))) << word.toStdString();
    }
}

} // namespace
} // namespace app_test

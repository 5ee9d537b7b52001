// The account signed in on three devices: this one (the window) and two others. This one is
// killed (or signed out) right after two texts to Echo; Echo answers them while it is away. The
// server hands the answers to the devices online, which take them, and keeps them in its
// archive. Started again on the same stores (or signed in again), Echo's chat holds every text
// of the conversation the archive has, once each, in the server's order.
#include "tests/app/DemoChatScreenSupport.h"

#include "accounts/QXConfigurator.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/protocol/RecordingNetworkDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace app_test {
namespace {

// Another device of the account: a connection of its own, signed in as the account, that takes
// every text the server hands it.
class OtherDevice {
public:
    OtherDevice(const QString& balancer, const QString& domain, qint32 number, const QString& password)
    {
        network->setAcceptedServerDomain(domain);
        network->setQxNumber(number);
        network->setQxPassword(password);
        network->connectToServer(balancer);
    }
    ~OtherDevice() { network->disconnect(); }
    OtherDevice(const OtherDevice&) = delete;
    OtherDevice& operator=(const OtherDevice&) = delete;

    bool loggedIn() const { return events->hasPrefix(QStringLiteral("didLogin")); }
    void send(qint32 to, const QString& text) { network->sendMessageAsPlainTextAndHtmlTextToQXNumberWithNumber(text, text, to, ++sequence_); }

    std::shared_ptr<protocol_test::RecordingNetworkDelegate> events = std::make_shared<protocol_test::RecordingNetworkDelegate>();
    std::shared_ptr<QXNetwork> network = std::make_shared<QXNetwork>(events);

private:
    qint32 sequence_ = 0;
};

struct AwayCase {
    const char* name;
    bool acknowledged; // the texts' acknowledgements reached this device before it went
    bool killed;       // killed and started again on the same stores, or signed out and in again
};

class DemoDevicesOfOneAccountTest : public DemoChatScreenTest, public ::testing::WithParamInterface<AwayCase> {
protected:
    void TearDown() override
    {
        others.clear();
        DemoChatScreenTest::TearDown();
    }
    void signInOtherDevices(int count)
    {
        const auto client = context()->client();
        const QString balancer = context()->configurator()->appMsgServer();
        for (int i = 0; i < count; ++i)
            others.push_back(std::make_unique<OtherDevice>(balancer, client->qxNetwork()->acceptedServerDomain(), own().toInt(),
                                                           demo->settings().password));
        ASSERT_TRUE(qxtest::runUntil([&] {
            return std::all_of(others.begin(), others.end(), [](const auto& device) { return device->loggedIn(); });
        }));
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->imServer().openSessionsOf(own().toInt()).size() == std::size_t(count) + 1; }));
    }
    // The client killed: the next start finds its files as they are now, whatever its end would
    // write; its connection goes with it.
    void killClient()
    {
        QTemporaryDir left;
        ASSERT_TRUE(left.isValid());
        const QString root = fnd::paths::dataRoot();
        ASSERT_TRUE(copyFiles(root, left.path()));
        ASSERT_NO_FATAL_FAILURE(closeClient());
        ASSERT_TRUE(putBack(left.path(), root));
    }
    // The folders and files under `from` (links and sockets, which a run makes again, left out).
    static bool copyFiles(const QString& from, const QString& to)
    {
        if (!QDir().mkpath(to))
            return false;
        for (const QFileInfo& item : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            const QString target = QDir(to).filePath(item.fileName());
            // A file the run removed meanwhile (a download's part) is not there to copy.
            if (item.isDir() ? !copyFiles(item.filePath(), target)
                             : item.isFile() && !QFile::copy(item.filePath(), target) && QFileInfo::exists(item.filePath()))
                return false;
        }
        return true;
    }
    // The files under `to` made as `from` has them: those it lacks removed, the others copied.
    static bool putBack(const QString& from, const QString& to)
    {
        for (const QFileInfo& item : QDir(to).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks))
            if (!QFileInfo::exists(QDir(from).filePath(item.fileName())) && !QFile::remove(item.filePath()))
                return false;
        for (const QFileInfo& item : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(item.fileName());
            if (item.isDir()) {
                if (!QDir().mkpath(target) || !putBack(item.filePath(), target))
                    return false;
            } else if ((QFileInfo::exists(target) && !QFile::remove(target)) || !QFile::copy(item.filePath(), target)) {
                return false;
            }
        }
        return true;
    }
    // The texts the archive holds of the conversation with `partner`, oldest first.
    QStringList archivedTexts(qint64 partner) const
    {
        QStringList out;
        for (const auto& entry : demo->archive().history(QString::number(partner)))
            out << entry.content;
        return out;
    }
    static QStringList texts(const std::shared_ptr<QXChatsChat>& chat)
    {
        QStringList out;
        for (const auto& message : chat->messagesByOrder())
            out << message->body();
        return out;
    }

    std::vector<std::unique_ptr<OtherDevice>> others;
};

TEST_P(DemoDevicesOfOneAccountTest, AChatShownAfterARestartOrASignInHoldsWhatTheOtherDevicesGotMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showWindow());
    ASSERT_NO_FATAL_FAILURE(signInOtherDevices(2));
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QStringList sent = {QStringLiteral("Zaraz sie wylacze"), QStringLiteral("Odezwe sie pozniej")};
    const auto chat = openChatWith(echo);
    ASSERT_TRUE(chat);
    if (!GetParam().acknowledged)
        demo->relay().setHoldsAcks(true);
    for (const QString& text : sent) {
        ASSERT_NO_FATAL_FAILURE(typeAndSend(text));
        ASSERT_TRUE(qxtest::runUntil([&] { return archived(echo, text); }));
    }
    if (GetParam().acknowledged)
        ASSERT_TRUE(qxtest::runUntil([&] { return storedTexts(chat, sent.back()).front()->acked(); }));
    else
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().heldAcks() == std::size_t(sent.size()); }));
    if (GetParam().killed) {
        ASSERT_NO_FATAL_FAILURE(killClient());
    } else {
        const auto account = profile();
        account->logout();
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !account->isLogged(); }));
    }
    demo->relay().setHoldsAcks(false);

    // Echo answers both, to the devices online, which take the answers.
    clock->advance(fnd::seconds(2));
    for (const QString& text : sent)
        ASSERT_TRUE(qxtest::runUntil([&] { return archived(echo, QStringLiteral("Echo: ") + text); }));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return demo->relay().waitingTexts().empty() && std::all_of(others.begin(), others.end(), [&](const auto& device) {
                   return device->events->events.count(QStringLiteral("text %1").arg(echo)) == sent.size();
               });
    })) << "the answers taken by the devices online";

    if (GetParam().killed) {
        launch();
        ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
        ASSERT_NO_FATAL_FAILURE(showWindow());
    } else {
        ASSERT_NO_FATAL_FAILURE(signInAgain());
        ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
    }
    const auto again = openChatWith(echo);
    ASSERT_TRUE(again);
    // The conversation from the first text sent before the kill on, as the archive has it.
    const QStringList archivedSoFar = archivedTexts(echo);
    const QStringList expected = archivedSoFar.mid(archivedSoFar.lastIndexOf(sent.front()));
    ASSERT_EQ(expected.size(), 2 * sent.size());
    const auto conversationAtTheEnd = [&] {
        const QStringList held = texts(again);
        return held.mid(held.size() - expected.size());
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return conversationAtTheEnd() == expected && !chatScreen()->currChatView()->isLoadingFromAOL(); }))
        << texts(again).join(QStringLiteral(" | ")).toStdString();
    for (const QString& body : expected) {
        EXPECT_EQ(rowsOnPage(body), 1) << body.toStdString();
        EXPECT_EQ(storedTexts(again, body).size(), 1u) << body.toStdString();
    }
    for (const QString& text : sent)
        EXPECT_TRUE(storedTexts(again, text).front()->acked()) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Away, DemoDevicesOfOneAccountTest,
                         ::testing::Values(AwayCase{"KilledAfterTheAcknowledgements", true, true},
                                           AwayCase{"KilledBeforeTheAcknowledgements", false, true},
                                           AwayCase{"SignedOutAndInAgain", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace app_test

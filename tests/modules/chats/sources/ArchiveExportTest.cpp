/*
 * Exports stored chats to a loopback archive and checks what the archive received against what is
 * left on the device. An export runs in three steps (begin, data, finish), carries at most five
 * chats in the tests here, and removes them from the store only once the finish step has
 * succeeded. The fixture stores chats as not yet exported, a test starts the export through the
 * messages controller, and then waits for the service and for the export object to go away.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/archive/QXArchiveAPI.h"

#include "platform/net/ManualReachability.h"
#include "platform/ui/AlertView.h"
#include "tests/peer/ArchiveService.h"
#include "platform/store/Context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace messages_test;

// The profile and the archive service are given the same token, so the requests carry the one the
// service was set up with.
const QString kArchiveToken = QStringLiteral("archive-token");

// The signed-in profile whose configuration names the loopback archive.
class ArchiveExportTest : public MessagesTest {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        configurationService.setAPIURL(QStringLiteral("archive"), archive.baseURL().toString());
        // Wi-Fi is the starting point; tests about the question on mobile data switch to
        // ReachableViaWWAN themselves.
        reachability->setStatus(net::NetworkStatus::ReachableViaWiFi);
        signIn();
        profile->setAccessToken(kArchiveToken);
        QXPreferences::sharedPreferences()->setArchiveMessages(true);
    }
    void TearDown() override
    {
        // The preferences are shared and outlive the fixture. One test turns archiving off, and
        // without this line the setting would carry over to whatever runs next.
        QXPreferences::sharedPreferences()->setArchiveMessages(true);
        MessagesTest::TearDown();
    }

    // `count` one-to-one chats of two messages each, stored as before the archive existed.
    void storeChats(int count)
    {
        // Each chat has its own sender and each message its own text and last argument: for i = 1
        // these are "a1" and "b1" from 60001, with 102 and 103.
        for (int i = 0; i < count; ++i) {
            receive(QStringLiteral("a%1").arg(i), 60000 + i, QString(), 100 + 2 * i);
            receive(QStringLiteral("b%1").arg(i), 60000 + i, QString(), 101 + 2 * i);
        }
        // An arriving message can leave the chat already marked, as the last test shows with true.
        // The mark is an optional, and unset is the state that counts as still to export; save()
        // then stores it.
        for (const auto& chat : QXChatsChat::chatsInContext(*context))
            chat->setExportedToAOL(std::nullopt);
        store()->save();
    }
    qint64 storedChats() { return QXChatsChat::chatsCountInContext(*context); }
    bool exportSettled()
    {
        // The export object exists only while an export runs, so this is also true before one has
        // begun. Callers first wait for a request or a finished export.
        return qxtest::runUntil([&] { return !messages().archiveExportAPI(); });
    }
    QStringList exportedContents(int document)
    {
        QStringList out;
        // value() gives an empty array for a document that does not exist, and the result is then
        // an empty list. The contents are sorted, so tests that compare them do not depend on the
        // order of the conversations.
        const QJsonArray conversations =
            QJsonDocument::fromJson(archive.documents().value(document)).object().value(QStringLiteral("conversations")).toArray();
        for (const QJsonValue& conversation : conversations)
            for (const QJsonValue& message : conversation.toObject().value(QStringLiteral("messages")).toArray())
                out << message.toObject().value(QStringLiteral("content")).toString();
        out.sort();
        return out;
    }

    peer::ArchiveService archive{QString::number(kOwn), kArchiveToken};
};

// An empty optional means the step failed; an empty string means it succeeded with nothing to hand
// on. Beginning needs a non-empty ticket inside result, and the same ticket at the top level is
// refused. The other steps need status 0, as a number or as text; a missing status or a body that
// is not JSON is a failure.
TEST(ArchiveExportAnswersTest, TicketsAndStatusesAreReadOnlyFromTheirPlace)
{
    struct Case {
        const char* body;
        QXArchiveAPI::Action action;
        std::optional<QString> read;
    };
    for (const Case& c : {Case{R"({"result":{"x-export-ticket":"T1"}})", QXArchiveAPI::kExportBegin, QStringLiteral("T1")},
                          Case{R"({"result":{"x-export-ticket":""}})", QXArchiveAPI::kExportBegin, std::nullopt},
                          Case{R"({"x-export-ticket":"T1"})", QXArchiveAPI::kExportBegin, std::nullopt},
                          Case{R"({"result":{"status":0}})", QXArchiveAPI::kExportData, QString()},
                          Case{R"({"result":{"status":"0"}})", QXArchiveAPI::kExportFinish, QString()},
                          Case{R"({"result":{"status":1}})", QXArchiveAPI::kExportData, std::nullopt},
                          Case{R"({"result":{}})", QXArchiveAPI::kExportFinish, std::nullopt},
                          Case{"<html>", QXArchiveAPI::kExportData, std::nullopt}}) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(QXArchiveAPI::exportAnswerForAction(c.action, QByteArray(c.body)), c.read);
    }
}

// First there is no chat to export, then there is one but archiving is off. The second call passes
// true, so forcing does not override the preference, and the chat stays stored.
TEST_F(ArchiveExportTest, NothingGoesOutWhenArchivingIsOffOrNothingIsLeft)
{
    messages().exportToAOLForceExport(false);
    // Any request already queued gets its chance to go out, so the empty list means that none was
    // made.
    qxtest::drainEvents();
    EXPECT_TRUE(archive.fixture().requests().isEmpty());
    storeChats(1);
    QXPreferences::sharedPreferences()->setArchiveMessages(false);
    messages().exportToAOLForceExport(true);
    qxtest::drainEvents();
    EXPECT_TRUE(archive.fixture().requests().isEmpty());
    EXPECT_EQ(storedChats(), 1);
}

TEST_F(ArchiveExportTest, OnMobileDataTheUserIsAskedAndABatchOfFiveLeavesTheDevice)
{
    storeChats(5);
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    messages().exportToAOLForceExport(false);
    const auto alerts = ui::AlertView::visibleAlertViews();
    // An ASSERT, because the lines below take the front element.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->title(), QStringLiteral("Synchronizacja danych"));
    EXPECT_TRUE(archive.fixture().requests().isEmpty());
    // The choice is passed to the controller directly, and the alert is closed in a separate step.
    // Until the choice is made, no request may leave the device.
    messages().alertViewClickedButtonAtIndex(alerts.front(), alerts.front()->firstOtherButtonIndex());
    alerts.front()->dismissWithClickedButtonIndexAnimated(alerts.front()->cancelButtonIndex(), false);
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.finishedExports() == 1; }));
    ASSERT_TRUE(exportSettled());
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    EXPECT_EQ(storedChats(), 0);
    ASSERT_EQ(archive.documents().size(), 1);
    const QJsonObject first = QJsonDocument::fromJson(archive.documents().front()).object();
    const QJsonArray conversations = first.value(QStringLiteral("conversations")).toArray();
    ASSERT_EQ(conversations.size(), 5);
    const QJsonObject conversation = conversations.at(1).toObject();
    // Conversations are numbered from 1 as text, so the one at index 1 is "2".
    EXPECT_EQ(conversation.value(QStringLiteral("conversationID")).toString(), QStringLiteral("2"));
    EXPECT_EQ(conversation.value(QStringLiteral("interlocutorType")).toInt(), 1);
    const QJsonObject message = conversation.value(QStringLiteral("messages")).toArray().at(0).toObject();
    EXPECT_EQ(message.value(QStringLiteral("messageType")).toInt(), 1);
    EXPECT_EQ(message.value(QStringLiteral("senderType")).toInt(), 1);
    // The message was received, so its sender must be the other party of the conversation.
    EXPECT_EQ(message.value(QStringLiteral("senderID")).toString(), conversation.value(QStringLiteral("interlocutorID")).toString());
    // Five chats of two messages each.
    EXPECT_EQ(exportedContents(0).size(), 10);
}

// Seven chats make a batch of five and one of two, so the documents hold 10 and 4 messages.
// Forcing skips the question on mobile data, and that must hold for the second batch as well.
TEST_F(ArchiveExportTest, AFinishedBatchGoesOnToTheNextUntilNothingIsLeft)
{
    storeChats(7);
    reachability->setStatus(net::NetworkStatus::ReachableViaWWAN);
    messages().exportToAOLForceExport(true);
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.finishedExports() == 2; }));
    ASSERT_TRUE(exportSettled());
    // The second batch went out without asking again, and no third request followed.
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    EXPECT_EQ(storedChats(), 0);
    ASSERT_EQ(archive.documents().size(), 2);
    EXPECT_EQ(exportedContents(0).size(), 10);
    EXPECT_EQ(exportedContents(1).size(), 4);
    // Fourteen texts left after removing duplicates means that no message was lost between the
    // batches or sent in both.
    QStringList all = exportedContents(0) + exportedContents(1);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 14);
    // Conversation numbers start again at 1 in each document.
    const QJsonArray second = QJsonDocument::fromJson(archive.documents().at(1)).object().value(QStringLiteral("conversations")).toArray();
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second.at(0).toObject().value(QStringLiteral("conversationID")).toString(), QStringLiteral("1"));
}

// A connection closed before the answer fails its step too: each step opens, fills or closes an
// export on the server, so none goes out a second time (the service would answer it).
TEST_F(ArchiveExportTest, AFailureAtAnyStepKeepsEveryChat)
{
    using Step = peer::ArchiveService::Step;
    // Stored once for all twelve pairs of step and fault. This works only because every failed
    // export leaves both chats in place for the next pass.
    storeChats(2);
    const std::pair<Step, QString> steps[] = {
        {Step::Begin, QStringLiteral("exportBegin")}, {Step::Data, QStringLiteral("exportData")}, {Step::Finish, QStringLiteral("exportFinish")}};
    for (const auto& [step, route] : steps) {
        for (const auto fault : {peer::ArchiveService::Fault::ServerError, peer::ArchiveService::Fault::NotJson,
                                 peer::ArchiveService::Fault::FailureStatus, peer::ArchiveService::Fault::Dropped}) {
            // The step is in the tens and the fault in the units, so a failure message tells which
            // pair it belongs to.
            SCOPED_TRACE(int(step) * 10 + int(fault));
            archive.setFault(step, fault);
            const auto before = archive.fixture().requests().size();
            // Counted per route, since an export that fails at data or finish has also made
            // requests for the steps before it. The exact increase by one below shows that the
            // step was reached and was not repeated.
            const auto stepBefore = archive.requestsForRoute(route).size();
            messages().exportToAOLForceExport(true);
            // The first new request proves that the export has begun; without this wait
            // exportSettled() could be true at once and the checks would run too early.
            ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().requests().size() > before; }));
            ASSERT_TRUE(exportSettled());
            EXPECT_EQ(storedChats(), 2);
            EXPECT_EQ(archive.requestsForRoute(route).size(), stepBefore + 1);
        }
    }
    EXPECT_EQ(archive.finishedExports(), 0);
}

TEST_F(ArchiveExportTest, AMessageArrivingDuringTheExportStays)
{
    storeChats(1);
    // Replaces the finish answer with a successful one that is held back from its first byte. This
    // opens a window in which the data has been sent but the chat has not yet been removed.
    archive.fixture().routeMatching(QStringLiteral("GET"), QStringLiteral("/exportFinish/.*"), [&](const peer::WebRequest&) {
        peer::WebReply reply = peer::WebReply::json(
            QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}}));
        reply.stallAfter = 0;
        return reply;
    });
    messages().exportToAOLForceExport(true);
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
    // Goes into the chat being exported, after its document was sent. Removing the whole chat on
    // success would lose this message.
    receive(QStringLiteral("late"), 60000, QString(), 999);
    archive.fixture().releaseStalled();
    ASSERT_TRUE(exportSettled());
    // The chat survives with the late message alone: the two exported ones are gone, and the
    // document holds just those two.
    ASSERT_EQ(storedChats(), 1);
    EXPECT_EQ(bodies(activeChatWith(60000)), QStringList{QStringLiteral("late")});
    EXPECT_EQ(activeChatWith(60000)->exportedToAOL(), std::optional<bool>(true));
    EXPECT_EQ(exportedContents(0), (QStringList{QStringLiteral("a0"), QStringLiteral("b0")}));
}

} // namespace

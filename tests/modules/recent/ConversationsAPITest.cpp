// The last-conversations client against the loopback service: the exact-200 rules of the list
// and of the removal, the identifiers in the query, and one callback with the activity
// indicator back where it started for every request, faults included.
#include "tests/modules/contacts/ContactsTestSupport.h"
#include "tests/support/OneCallback.h"

#include "modules/recent/QXConversationsAPI.h"

#include "tests/peer/LastConversationsService.h"

#include <functional>

namespace {

using namespace contacts_test;
using Fault = peer::ServiceFault;
using Step = peer::LastConversationsService::Step;

// Writes each callback down as a word, so that a test can check both the number of answers and
// their order. A failure leaves the list of the last success in place, so the list says something
// only after "received".
class Recorder : public QXConversationsAPIDelegate {
public:
    QStringList calls;
    QVariantList list;
    void conversationsDataReceived(const QVariantList& conversations) override
    {
        list = conversations;
        calls << QStringLiteral("received");
    }
    void conversationsDataNotReceived() override { calls << QStringLiteral("not received"); }
    void conversationsDataDeleted() override { calls << QStringLiteral("deleted"); }
    void conversationsDataNotDeleted() override { calls << QStringLiteral("not deleted"); }
};

// Sets the client up against a loopback service that starts with three conversations. The
// service's address has to be in the configuration before a request is made, and the recorder's
// calls together with the application's indicator show how each request ended.
class ConversationsAPITest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("conversations"), apiURL(recent.baseURL().toString())}}));
        // Each row is a type, an identifier and the time of the last message. The tests lean on
        // this order: 300 is read from the first row and "ff" from the second.
        recent.setConversations({{1, QStringLiteral("12345"), 300}, {2, QStringLiteral("ff"), 200}, {1, QStringLiteral("2001"), 100}});
        api = QXConversationsAPI::initWithContextAndDelegate(context, recorder);
    }
    void TearDown() override
    {
        // The client was made with the base fixture's context, so it goes before the base takes
        // that down.
        api.reset();
        ContactsTest::TearDown();
    }

    ::testing::AssertionResult completes(const std::function<void()>& request)
    {
        // The request comes as a function, so that the helper starts it itself and can compare the
        // calls and the indicator before and after.
        return qxtest::completesWithOneCallback(request, recorder->calls, application->indicator);
    }
    // With no calls yet the index is -1, for which value() gives an empty string where at() would
    // be out of range.
    QString last() const { return recorder->calls.value(recorder->calls.size() - 1); }

    peer::LastConversationsService recent{kOwnNumber, kToken};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<QXConversationsAPI> api;
};

// Each body goes through both readers. A list needs a non-empty array inside "result" and ignores
// the status, so status 3 with one entry is listed. A removal needs status 0 there, as a number or
// as the text "0". Under 201 or 204 even a body that satisfies both counts for neither.
TEST(ConversationsAnswersTest, OnlyAnExact200WithAListOrAZeroStatusCounts)
{
    struct Case {
        int status;
        const char* body;
        bool listed;
        bool deleted;
    };
    const Case cases[] = {
        {200, R"({"result":{"conversations":[]}})", false, false},
        {200, R"({"result":{"status":3,"conversations":[{"interlocutorType":1}]}})", true, false},
        {200, R"({"result":{"status":0}})", false, true},
        {200, R"({"result":{"status":"0"}})", false, true},
        {204, R"({"result":{"status":0,"conversations":[{}]}})", false, false},
        {201, R"({"result":{"status":0,"conversations":[{}]}})", false, false},
        {200, R"({"result":{"status":1}})", false, false},
        {200, R"({"status":0,"conversations":[{}]})", false, false},
        {200, R"({"result":{"conversations":{}}})", false, false},
        {200, "<html>", false, false},
        {200, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.body);
        EXPECT_EQ(QXConversationsAPI::conversationsFromAnswer(c.status, QByteArray(c.body)).has_value(), c.listed);
        EXPECT_EQ(QXConversationsAPI::deletionSucceededInAnswer(c.status, QByteArray(c.body)), c.deleted);
    }
}

TEST_F(ConversationsAPITest, TheListAndARemovalAgainstTheService)
{
    ASSERT_TRUE(completes([&] { api->lastConversationsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("received"));
    ASSERT_EQ(recorder->list.size(), 3);
    EXPECT_EQ(recorder->list.at(1).toMap().value(QStringLiteral("interlocutorID")).toString(), QStringLiteral("ff"));
    EXPECT_EQ(recorder->list.at(0).toMap().value(QStringLiteral("lastMessageTime")).toLongLong(), 300);
    const peer::WebRequest request = recent.listRequests().last();
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.header("Authorization"), QByteArray("IMToken ") + kToken.toUtf8());
    // A fetch has no body, so it must not announce the length of one.
    EXPECT_FALSE(request.hasHeader("Content-Length"));

    ASSERT_TRUE(completes([&] { api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("ff"), 2); }));
    EXPECT_EQ(last(), QStringLiteral("deleted"));
    EXPECT_EQ(recent.deleteRequests().last().url.query(), QStringLiteral("interlocutorType=2&interlocutorID=ff"));
    ASSERT_TRUE(completes([&] {
        api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("12345"), 1);
    }));
    EXPECT_EQ(last(), QStringLiteral("deleted"));
    EXPECT_EQ(recent.deleteRequests().last().url.query(), QStringLiteral("interlocutorType=1&interlocutorID=12345"));
    // The same removal again: "ff" went with the first one, so the service now answers with a
    // failure.
    ASSERT_TRUE(completes([&] { api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("ff"), 2); }));
    EXPECT_EQ(last(), QStringLiteral("not deleted")) << "status 1: not listed any more";

    // An identifier cannot add a parameter of its own.
    ASSERT_TRUE(completes([&] {
        // Put in unescaped, the ampersand would split the identifier and the query would hold
        // three parameters instead of two.
        api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001&interlocutorType=2"), 1);
    }));
    EXPECT_EQ(recent.deleteRequests().last().query().queryItems().size(), 2);
    // Of three conversations "ff" and "12345" are gone; "2001" is still there, so the odd
    // identifier removed nothing.
    EXPECT_EQ(recent.conversations().size(), 1);

    recent.setListStatus(5);
    ASSERT_TRUE(completes([&] { api->lastConversationsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("received")) << "the list's status is not looked at";
    recent.setConversations({});
    // The status goes back to 0, so that only the empty list can be the reason for the failure.
    recent.setListStatus(0);
    ASSERT_TRUE(completes([&] { api->lastConversationsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("not received")) << "an empty list is no list";
}

TEST_F(ConversationsAPITest, FaultsEndEveryRequestWithItsNegativeCallback)
{
    struct Outcome {
        Fault fault;
        const char* list;
        const char* removal;
    };
    // A slow answer still counts as a success. A stalled one ends only because the test drops the
    // connection.
    const Outcome outcomes[] = {
        {Fault::ServerError, "not received", "not deleted"},
        {Fault::NoContent, "not received", "not deleted"},
        {Fault::NotJson, "not received", "not deleted"},
        {Fault::EmptyBody, "not received", "not deleted"},
        {Fault::NoResult, "not received", "not deleted"},
        {Fault::FailureStatus, "not received", "not deleted"},
        {Fault::Slow, "received", "deleted"},
        {Fault::Stalled, "not received", "not deleted"},
    };
    for (const Outcome& outcome : outcomes) {
        SCOPED_TRACE(int(outcome.fault));
        // Filled again for each fault: a removal that succeeds, as the slow one does, would leave
        // the next round without a conversation to list or remove.
        recent.setConversations({{1, QStringLiteral("2001"), 100}});
        for (const Step step : {Step::List, Step::Delete}) {
            recent.setFault(step, outcome.fault);
            ASSERT_TRUE(completes([&] {
                if (step == Step::List)
                    api->lastConversationsRequest();
                else
                    api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001"), 1);
                if (outcome.fault == Fault::Stalled) {
                    // Waits until the service really holds the request, so that the drop hits a
                    // running request and not one still on its way. A failed assertion leaves only
                    // this lambda.
                    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
                    recent.fixture().dropConnections();
                }
            }));
            EXPECT_EQ(last(), QString::fromLatin1(step == Step::List ? outcome.list : outcome.removal));
        }
    }
}

// The session ends with a fetch running and another waiting: neither is heard of, the indicator
// goes back, and the next session's fetch is not stuck behind them.
TEST_F(ConversationsAPITest, TheSessionsEndDropsItsFetchesAndTheNextOneRuns)
{
    recent.setFault(Step::List, Fault::Stalled);
    api->lastConversationsRequest();
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
    // The first fetch is held by the service, so this one has to wait its turn in the client.
    api->lastConversationsRequest();

    context->endSessionRequests();
    // Checked before the event loop runs again: both requests are gone by the time
    // endSessionRequests() returns.
    EXPECT_EQ(api->pendingRequests(), 0);
    EXPECT_EQ(application->indicator, 0);
    // The held answer is let go only now, so that a client still listening would be caught
    // reporting it.
    recent.fixture().releaseStalled();
    qxtest::drainEvents();
    EXPECT_TRUE(recorder->calls.isEmpty());

    // Set openly, so that this fetch does not depend on what is left of the stall.
    recent.setFault(Step::List, Fault::None);
    ASSERT_TRUE(completes([&] { api->lastConversationsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("received"));
    EXPECT_EQ(recorder->list.size(), 3);
}

TEST_F(ConversationsAPITest, ASilentDelegateOrNoneStillLetsTheRequestEnd)
{
    // The delegate's own base class, with nothing overridden: requests must end even if nobody
    // reacts to the callbacks.
    const auto silent = std::make_shared<QXConversationsAPIDelegate>();
    api->setDelegate(silent);
    api->lastConversationsRequest();
    // There is no callback to wait for, so the end is told by two signs together: the service has
    // seen the request and the indicator is at zero.
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.listRequests().size() == 1 && application->indicator == 0; }));
    api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001"), 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.deleteRequests().size() == 1 && application->indicator == 0; }));
    // The removal took effect although nobody heard of it: two of three are left.
    EXPECT_EQ(recent.conversations().size(), 2);

    // Requests asked for while one runs: each reports once and none is dropped. A removal does
    // not wait behind a fetch that hangs: the fetch stops, the removal runs, and the fetch is
    // asked again after it, so its answer no longer holds what was removed. Fetches keep their
    // turn, and the indicator still ends where it began.
    api->setDelegate(recorder);
    // Remembered, so that the checks below count only the removals sent from here on.
    const qsizetype removals = recent.deleteRequests().size();
    recent.setFault(Step::List, Fault::Stalled);
    api->lastConversationsRequest();
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
    EXPECT_EQ(application->indicator, 1);
    api->lastConversationsRequest();
    api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("ff"), 2);
    // One fetch running, one waiting and the removal. The fetch that will be stopped still counts,
    // since it is owed an answer.
    EXPECT_EQ(api->pendingRequests(), 3);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->calls.size() == 3; }));
    qxtest::drainEvents();
    // The removal was asked for last and reports first; each of the two fetches then reports once.
    EXPECT_EQ(recorder->calls, (QStringList{QStringLiteral("deleted"), QStringLiteral("received"), QStringLiteral("received")}));
    // "2001" was removed earlier and "ff" just now, which leaves "12345". An answer made before
    // the removal would still hold two entries.
    ASSERT_EQ(recorder->list.size(), 1);
    EXPECT_EQ(recorder->list.at(0).toMap().value(QStringLiteral("interlocutorID")).toString(), QStringLiteral("12345"));
    // The removal was sent once, and asking for the fetch again did not repeat it.
    EXPECT_EQ(recent.deleteRequests().size(), removals + 1);
    EXPECT_EQ(application->indicator, 0);
    EXPECT_EQ(api->pendingRequests(), 0);
    recent.fixture().releaseStalled();
    qxtest::drainEvents();
    EXPECT_EQ(recorder->calls.size(), 3) << "the stopped fetch says nothing more";
    // Emptied, so that the check for silence below sees only what comes after it.
    recorder->calls.clear();

    // An owner that goes away drops the running and the waiting requests without a word.
    recent.setFault(Step::List, Fault::Stalled);
    api->lastConversationsRequest();
    ASSERT_TRUE(qxtest::runUntil([&] { return recent.fixture().stalledAnswers() == 1; }));
    api->lastConversationsRequest();
    // Unlike a fault, cancelling gives no negative callback for the running fetch nor for the
    // waiting one.
    api->cancelConnection();
    recent.fixture().releaseStalled();
    qxtest::drainEvents();
    EXPECT_TRUE(recorder->calls.isEmpty());
    EXPECT_EQ(recent.deleteRequests().size(), removals + 1);
    EXPECT_EQ(application->indicator, 0);

    // A token the service does not know: 401.
    profile->setAccessToken(QStringLiteral("stale"));
    // The client is the same object as before, so the token has to be read for each request and
    // not kept from when the client was made.
    ASSERT_TRUE(completes([&] { api->lastConversationsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("not received"));
    ASSERT_TRUE(completes([&] { api->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(QStringLiteral("2001"), 1); }));
    EXPECT_EQ(last(), QStringLiteral("not deleted"));
    // The refused removal changed nothing: the one conversation is still there.
    EXPECT_EQ(recent.conversations().size(), 1);

    // Without a configured service the failure still comes, later, once.
    configuration->setCurrentConfigurator(configuratorWithServices({}));
    ASSERT_TRUE(completes([&] { api->lastConversationsRequest(); }));
    EXPECT_EQ(last(), QStringLiteral("not received"));
}

} // namespace

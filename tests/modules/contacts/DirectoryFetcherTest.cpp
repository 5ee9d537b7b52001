/*
 * Runs the public-directory fetcher against a loopback directory and checks what its delegate
 * hears and in which order the queries go out. The first fixture scripts the directory's answers
 * by query and offset, and the last test uses the directory's own paging instead. A test queues
 * queries, starts a pass, then turns the event loop until the shared recorder holds a new pass or
 * failure. Scripted answers can also be held back, so that a pass can be cancelled or its fetcher
 * dropped while a request is open.
 */
#include "tests/modules/contacts/DirectoryTestSupport.h"

#include "modules/contacts/directory/QXPubDirFetcher.h"

#include <QTimer>
#include <QUrlQuery>

namespace contacts_test {
namespace {

// What the delegate heard for one finished pass, reduced to the numbers in the order given and the
// flag for further results.
struct Pass {
    QList<qint64> numbers;
    bool more = false;
};

// Successes and failures are kept apart, each in order of arrival, so a test can wait on their
// total and still tell which kind came.
class RecordingFetcherDelegate : public QXPubDirFetcherDelegate {
public:
    std::vector<Pass> passes;
    std::vector<qint64> failures;
    void pubDirFetcherDidFetchUsersWithMoreResultsPossible(QXPubDirFetcher&, const QList<QXPubDirAPIContact>& users,
                                                          bool more) override
    {
        Pass pass;
        // A person without a number is recorded as 0 instead of being skipped, so the list keeps
        // the length of the answer.
        for (const auto& user : users)
            pass.numbers << user.uin().value_or(0);
        pass.more = more;
        passes.push_back(pass);
    }
    void pubDirFetcherDidFailWithError(QXPubDirFetcher&, qint64 status) override { failures.push_back(status); }
};

// The directory answers scripted pages: for each query (by its "any" or "uin" value) and
// offset, the numbers of the page and the next offset.
class DirectoryFetcherTest : public DirectoryTest {
protected:
    // A nextOffset of 0, also the default, means that the query has no further page.
    struct Page {
        QList<int> numbers;
        int nextOffset = 0;
    };

    void SetUp() override
    {
        DirectoryTest::SetUp();
        // The handler looks at the fixture's tables on each request, so a test may fill or change
        // them after SetUp, even between two passes.
        directory.fixture().route(QStringLiteral("GET"), QStringLiteral("/persons.json"), [this](const peer::WebRequest& request) {
            const QUrlQuery query = request.query();
            const QString key = query.hasQueryItem(QStringLiteral("any")) ? query.queryItemValue(QStringLiteral("any"))
                                                                           : query.queryItemValue(QStringLiteral("uin"));
            // Makes keys such as "ala@20". The request is noted before the failure and stall
            // checks, so failed and held requests appear in asks too.
            const QString asked = key + QLatin1Char('@') + query.queryItemValue(QStringLiteral("offset"));
            asks << asked;
            if (failing.contains(key))
                return peer::WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 3}}}}));
            // A key that was not scripted gives a default Page, which is answered as a success
            // with no users and no next offset.
            const Page page = pages.value(asked);
            QJsonArray users;
            for (int number : page.numbers)
                users.append(QJsonObject{{QStringLiteral("uin"), QString::number(number)}});
            peer::WebReply reply = peer::WebReply::json(QJsonDocument(QJsonObject{
                {QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0},
                                                       {QStringLiteral("nextOffset"), page.nextOffset},
                                                       {QStringLiteral("users"), users}}}}));
            // Holds the answer back until the test calls releaseStalled(), which leaves the
            // request in flight for as long as the test needs.
            if (stallNext.contains(key))
                reply.stallAfter = 0;
            return reply;
        });
        fetcher = QXPubDirFetcher::initWithContext(context);
        fetcher->setDelegate(recorder);
    }
    void TearDown() override
    {
        // The fetcher was made with the fixture's context, so it is emptied and dropped before the
        // base class takes its turn. It is dereferenced here: a test that resets it must put a new
        // one in place.
        fetcher->clearQueriesQueue();
        fetcher.reset();
        DirectoryTest::TearDown();
    }

    // Counts reports from the moment of the call. Call it right after starting a pass, with no
    // event loop turn between, or a report that has already come would be missed and the wait
    // would go on for another.
    bool waitForPassOrFailure()
    {
        const std::size_t before = recorder->passes.size() + recorder->failures.size();
        return qxtest::runUntil([&] { return recorder->passes.size() + recorder->failures.size() > before; });
    }
    static QXPubDirQuery any(const QString& text) { return {{QStringLiteral("any"), text}}; }
    static QXPubDirQuery uin(const QString& text) { return {{QStringLiteral("uin"), text}}; }

    // Keyed by query value and offset, as in "ala@0", while failing and stallNext are keyed by the
    // query value alone and so apply at every offset.
    QHash<QString, Page> pages;
    QSet<QString> failing;
    QSet<QString> stallNext;
    QStringList asks;
    std::shared_ptr<RecordingFetcherDelegate> recorder = std::make_shared<RecordingFetcherDelegate>();
    std::shared_ptr<QXPubDirFetcher> fetcher;
};

// The first pass joins 1, 2, 3 and 7, 8 in queue order and reports more because "ala" named offset
// 20. The continued pass asks for "ala@20" and gets 4 with no next offset, so more becomes false.
TEST_F(DirectoryFetcherTest, APassGathersEveryQueryAndAContinuedPassAsksForTheNextPages)
{
    pages = {{QStringLiteral("ala@0"), {{1, 2, 3}, 20}},
             {QStringLiteral("7@0"), {{7, 8}, 0}},
             {QStringLiteral("ala@20"), {{4}, 0}}};
    fetcher->setQuery(any(QStringLiteral("ala")));
    fetcher->addQueryToQueue(uin(QStringLiteral("7")));

    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    ASSERT_EQ(recorder->passes.size(), 1u);
    EXPECT_EQ(recorder->passes[0].numbers, (QList<qint64>{1, 2, 3, 7, 8}));
    EXPECT_TRUE(recorder->passes[0].more);
    // Once a pass is reported, the buffer is empty and the request id is back at -1, the value for
    // no request.
    EXPECT_TRUE(fetcher->resultBufferArray().isEmpty());
    EXPECT_EQ(fetcher->requestId(), -1);

    // The second query has no further page: its repeated first page is left out.
    ASSERT_TRUE(fetcher->continueFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    EXPECT_EQ(recorder->passes[1].numbers, (QList<qint64>{4}));
    EXPECT_FALSE(recorder->passes[1].more);

    // Starting, unlike continuing, goes back to offset 0 for both queries, so the whole first pass
    // comes again.
    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    EXPECT_EQ(recorder->passes[2].numbers, (QList<qint64>{1, 2, 3, 7, 8}));
    EXPECT_EQ(asks, (QStringList{QStringLiteral("ala@0"), QStringLiteral("7@0"), QStringLiteral("ala@20"),
                                 QStringLiteral("7@0"), QStringLiteral("ala@0"), QStringLiteral("7@0")}));
    EXPECT_TRUE(recorder->failures.empty());
}

TEST_F(DirectoryFetcherTest, AQueryAddedInFlightCancelsThePassAndEmptiesTheBuffer)
{
    pages = {{QStringLiteral("ala@0"), {{1, 2, 3}, 20}}, {QStringLiteral("7@0"), {{7}, 0}}, {QStringLiteral("ola@0"), {{9}, 0}}};
    stallNext = {QStringLiteral("7")};
    fetcher->setQuery(any(QStringLiteral("ala")));
    fetcher->addQueryToQueue(uin(QStringLiteral("7")));
    ASSERT_TRUE(fetcher->startFetch());
    // The second query's answer is now held while the first one's three people wait in the buffer,
    // so the pass is halfway through.
    ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 1; }));
    EXPECT_EQ(fetcher->resultBufferArray().size(), 3);

    fetcher->addQueryToQueue(any(QStringLiteral("ola")));
    EXPECT_TRUE(fetcher->resultBufferArray().isEmpty());
    EXPECT_EQ(fetcher->requestId(), -1);
    EXPECT_TRUE(fetcher->queriesOffsets().empty());
    // The old answer is let go only after the cancel, to show that it does not reach the recorder
    // late. The stall on "7" must then be lifted, or the next pass would hang on the same query.
    directory.fixture().releaseStalled();
    stallNext.clear();

    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    ASSERT_EQ(recorder->passes.size(), 1u) << "the cancelled pass told nothing";
    // The queue survived the cancel: 1, 2, 3 from "ala", 7 from the number and 9 from the query
    // added last.
    EXPECT_EQ(recorder->passes[0].numbers, (QList<qint64>{1, 2, 3, 7, 9}));
}

// The first query succeeds with 1 and 2, yet no pass is reported once the second fails: partial
// results are not handed over.
TEST_F(DirectoryFetcherTest, FailuresStopThePassAndAreToldOnce)
{
    pages = {{QStringLiteral("ala@0"), {{1, 2}, 0}}};
    failing = {QStringLiteral("7")};
    fetcher->setQuery(any(QStringLiteral("ala")));
    fetcher->addQueryToQueue(uin(QStringLiteral("7")));
    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    // Turning the loop once more gives a second report the chance to show up, so the comparison
    // proves that there was just one.
    qxtest::drainEvents();
    EXPECT_EQ(recorder->failures, (std::vector<qint64>{3}));
    EXPECT_TRUE(recorder->passes.empty());

    directory.fixture().route(QStringLiteral("GET"), QStringLiteral("/persons.json"), [this](const peer::WebRequest&) {
        peer::WebReply reply = peer::WebReply::json(QJsonDocument(QJsonObject{{QStringLiteral("result"), QJsonObject()}}));
        reply.stallAfter = 0;
        // Runs on a later turn of the event loop, after the handler has returned its held reply,
        // so the connection breaks with the request still unanswered.
        QTimer::singleShot(0, [this] { directory.fixture().dropConnections(); });
        return reply;
    });
    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    // The status 3 of the first part is still in the list, so only the last entry belongs to the
    // broken connection.
    EXPECT_EQ(recorder->failures.back(), kQXPubDirFetcherConnectionFailed);
    EXPECT_TRUE(recorder->passes.empty());
}

// The weak pointer expires as soon as the test lets go, which shows that an open request does not
// keep its fetcher alive. The held answer then arrives with nobody to report to.
TEST_F(DirectoryFetcherTest, AFetcherDroppedInFlightHearsNothingAndLeavesNothingBehind)
{
    pages = {{QStringLiteral("ala@0"), {{1}, 0}}};
    stallNext = {QStringLiteral("ala")};
    fetcher->setQuery(any(QStringLiteral("ala")));
    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(qxtest::runUntil([&] { return directory.fixture().stalledAnswers() == 1; }));
    const std::weak_ptr<QXPubDirFetcher> watched = fetcher;
    fetcher.reset();
    EXPECT_TRUE(watched.expired());
    directory.fixture().releaseStalled();
    qxtest::drainEvents();
    EXPECT_TRUE(recorder->passes.empty());

    // A new fetcher on the same engine works as the first did.
    stallNext.clear();
    fetcher = QXPubDirFetcher::initWithContext(context);
    fetcher->setDelegate(recorder);
    fetcher->setQuery(any(QStringLiteral("ala")));
    ASSERT_TRUE(fetcher->startFetch());
    ASSERT_TRUE(waitForPassOrFailure());
    EXPECT_EQ(recorder->passes.back().numbers, QList<qint64>{1});
}

// An empty queue and a queue holding just an empty query both refuse to start, and the directory
// sees no request.
TEST_F(DirectoryFetcherTest, NothingToSendAnswersNo)
{
    EXPECT_FALSE(fetcher->startFetch());
    EXPECT_FALSE(fetcher->continueFetch());
    fetcher->setQuery({});
    EXPECT_FALSE(fetcher->startFetch());
    EXPECT_TRUE(directory.requests().isEmpty());
    EXPECT_FALSE(fetcher->areMoreResultsPossible());
}

} // namespace
} // namespace contacts_test

namespace contacts_test {
namespace {

// The queue against the loopback directory's own paging: a name search and a number search
// for one text, as the search screen makes them.
class DirectoryPagingTest : public DirectoryTest {};

// With 25 matching people and pages of 10, the passes bring 10, 10 and 5 of them. The number
// search adds 777 to the first pass alone, which makes 11, and the final number is 5000 + 24 =
// 5024.
TEST_F(DirectoryPagingTest, ATextSearchPagesThroughTheDirectory)
{
    directory.setPageSize(10);
    for (int i = 0; i < 25; ++i)
        directory.addPerson(QString::number(5000 + i), {{QStringLiteral("label"), QStringLiteral("Ala %1").arg(i)},
                                                         {QStringLiteral("city"), QStringLiteral("Łódź")}});
    directory.addPerson(QStringLiteral("777"), {{QStringLiteral("label"), QStringLiteral("Bolek")}});
    auto recorder = std::make_shared<RecordingFetcherDelegate>();
    auto fetcher = QXPubDirFetcher::initWithContext(context);
    fetcher->setDelegate(recorder);
    fetcher->clearQueriesQueue();
    fetcher->addQueryToQueue({{QStringLiteral("any"), QStringLiteral("ala")}});
    fetcher->addQueryToQueue({{QStringLiteral("uin"), QStringLiteral("777")}});

    const auto pass = [&](bool start) {
        const std::size_t before = recorder->passes.size();
        EXPECT_TRUE(start ? fetcher->startFetch() : fetcher->continueFetch());
        // A failure ends the wait as well, so a broken pass shows up at once and not as a timeout.
        EXPECT_TRUE(qxtest::runUntil([&] { return recorder->passes.size() > before || !recorder->failures.empty(); }));
        return recorder->passes.empty() ? Pass() : recorder->passes.back();
    };
    Pass first = pass(true);
    EXPECT_EQ(first.numbers.size(), 11);
    EXPECT_EQ(first.numbers.first(), 5000);
    EXPECT_EQ(first.numbers.last(), 777);
    EXPECT_TRUE(first.more);
    Pass second = pass(false);
    EXPECT_EQ(second.numbers.size(), 10);
    EXPECT_EQ(second.numbers.first(), 5010);
    EXPECT_TRUE(second.more);
    Pass last = pass(false);
    EXPECT_EQ(last.numbers.size(), 5);
    EXPECT_EQ(last.numbers.last(), 5024);
    EXPECT_FALSE(last.more);
    EXPECT_TRUE(recorder->failures.empty());
    fetcher->clearQueriesQueue();
}

} // namespace
} // namespace contacts_test

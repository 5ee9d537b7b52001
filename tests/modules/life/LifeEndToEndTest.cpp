/*
 * Runs the life manager against a test service and checks the requests it sends, the store of
 * events it keeps and what its delegates are told. A test fills the service with a feed, likes or
 * comments, then calls the manager or pushes an event through the client. It waits with heard(n)
 * until the recorder holds n lines; the number is a running total, so every expected answer raises
 * it. Faults are armed on the service just before the request they are meant for. Reported lines
 * and stored events are checked separately, because a failed reload is reported to the delegates
 * as well.
 */
#include "tests/modules/life/LifeTestSupport.h"

#include "modules/life/QXLifeAPI.h"

#include <QUrlQuery>

namespace life_test {
namespace {

// The order of the arguments becomes the order of the feed, which the paging test depends on.
QJsonArray events(std::initializer_list<QJsonObject> list)
{
    QJsonArray array;
    for (const auto& event : list)
        array.append(event);
    return array;
}

// The ways a request of the feed's can fail to bring its answer.
struct AnswerFault {
    peer::LifeService::Fault fault;
    const char* name;
};
// Shared by the likes and the comments tests, which expect opposite things of the same faults:
// likes are cleared, comments are kept. Slow and NotTaken are not in the table because they have
// outcomes of their own and are tested apart.
const AnswerFault kAnswerFaults[] = {{peer::LifeService::Fault::NotJson, "not json"},
                                     {peer::LifeService::Fault::Empty, "empty"},
                                     {peer::LifeService::Fault::ServerErrorJson, "500"},
                                     {peer::LifeService::Fault::Dropped, "dropped"}};

TEST_F(LifeTest, RequestsGoOutAsTheServiceReadsThem)
{
    // The second id holds a slash and an ampersand, which would change the meaning of a URL if
    // they went out unescaped.
    life.setFeed(events({lifeEvent(QStringLiteral("e1")), lifeEvent(QStringLiteral("a/b&c"))}));
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 20);
    manager->requestRankChannelEventsForUINWithLimitBeforeId(QStringLiteral("12345"), 20, QStringLiteral("e1"));
    // A status goes out at once when the feed is known (before that, the account's list is read
    // first, to judge a lost answer by).
    ASSERT_TRUE(heard(2));
    // The text mixes &, = and +, which have a meaning in form data, with a space and letters
    // outside ASCII, so a gap in the encoding alters the field that the service reads back.
    manager->postStatus(QStringLiteral("a&b=c+d żółć"));
    manager->postLikeOfTypeToEventId(6, QStringLiteral("e1"));
    manager->requestEventForId(QStringLiteral("a/b&c"));
    // Five requests give five answers: two feed pages, the status, the like and the single event.
    // On a timeout the message shows which lines did arrive and the last URL asked for.
    ASSERT_TRUE(heard(5)) << recorder->heard.join(u'|').toStdString() << " "
                          << requests().back().url.toString(QUrl::FullyEncoded).toStdString();
    const auto sent = requests();
    ASSERT_EQ(sent.size(), 5);

    EXPECT_EQ(sent[0].url.path(), QStringLiteral("/life/rankChannel/uin,12345.json"));
    const QUrlQuery first(sent[0].url);
    // The number of query items is checked along with their values, so an extra parameter fails
    // too. Paging adds just lastId, which makes four.
    EXPECT_EQ(first.queryItems().size(), 3);
    EXPECT_EQ(first.queryItemValue(QStringLiteral("UIN")), QStringLiteral("12345"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_EQ(first.queryItemValue(QStringLiteral("includeFlags")), QStringLiteral("1"));
    EXPECT_EQ(QUrlQuery(sent[1].url).queryItems().size(), 4);
    EXPECT_EQ(QUrlQuery(sent[1].url).queryItemValue(QStringLiteral("lastId")), QStringLiteral("e1"));
    for (const auto& request : sent)
        EXPECT_EQ(request.header("Authorization"), QByteArray("IMToken life-token"));

    // The two posts are the status and the like. The status is read from the service's record of
    // form fields, the like from the raw request, because it has its arguments in the path and no
    // body.
    ASSERT_EQ(life.posts().size(), 2);
    EXPECT_EQ(life.posts()[0].fields.value(QStringLiteral("message")), QStringLiteral("a&b=c+d żółć"));
    EXPECT_EQ(life.posts()[0].fields.value(QStringLiteral("eventClass")), QStringLiteral("status"));
    EXPECT_FALSE(life.posts()[0].fields.contains(QStringLiteral("parseAttachments")));
    EXPECT_EQ(life.posts()[0].request.header("x-appId"), QByteArray("0"));
    EXPECT_EQ(life.posts()[0].request.header("x-source"), QByteArray("0"));
    EXPECT_EQ(sent[3].method, QStringLiteral("POST"));
    EXPECT_EQ(sent[3].url.path(), QStringLiteral("/life/likes/eventId,e1/typeId,6.json"));
    EXPECT_TRUE(sent[3].body.isEmpty());
    // An id from outside stays one path segment.
    EXPECT_EQ(sent[4].url.path(QUrl::FullyEncoded), QStringLiteral("/life/event/eventId,a%2Fb%26c.json"));
    // The delegate gets the id in its plain form, although the path carried it as a%2Fb%26c.
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("event a/b&c"));
    EXPECT_EQ(indicator(), 0);
}

TEST_F(LifeTest, PagesMergeIntoTheStoreWithoutRepeatsOrFamilyZero)
{
    life.setFeed(events({lifeEvent(QStringLiteral("e1")), lifeEvent(QStringLiteral("x"), QStringLiteral("gossip")),
                         lifeEvent(QStringLiteral("e2")), lifeEvent(QStringLiteral("e3")), lifeEvent(QStringLiteral("e4"))}));
    // A limit of 3 brings e1, x and e2. The "gossip" event x uses up a place on the page but is
    // not handed on, so the delegate hears of two events.
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 3);
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("events [e1,e2]"));
    // Kept to compare by pointer: when e2 comes again with the next page, the stored object must
    // stay and not be swapped for an equal one.
    const auto storedE2 = manager->eventWithId(QStringLiteral("e2"));

    // The service repeats the last event it sent at the start of the next page.
    manager->requestRankChannelEventsForUINWithLimitBeforeId(QStringLiteral("12345"), 3, QStringLiteral("e2"));
    ASSERT_TRUE(heard(2));
    // The page from e2 on is e2, e3 and e4; e2 is known already, so two are reported as new.
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("older e2 [e3,e4]"));
    EXPECT_EQ(manager->eventWithId(QStringLiteral("e2")), storedE2);
    // The same page once more holds nothing new. The delegate is still told, with an empty list,
    // and the store stays at the four events e1 to e4.
    manager->requestRankChannelEventsForUINWithLimitBeforeId(QStringLiteral("12345"), 3, QStringLiteral("e2"));
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("older e2 []"));
    EXPECT_EQ(manager->events().size(), 4);

    // A fetched event already stored: the stored one stays, the fresh one is handed on.
    manager->requestEventForId(QStringLiteral("e3"));
    ASSERT_TRUE(heard(4));
    ASSERT_TRUE(recorder->lastEvent);
    EXPECT_NE(recorder->lastEvent, manager->eventWithId(QStringLiteral("e3")));
    EXPECT_EQ(manager->events().size(), 4);

    // A refresh replaces the store.
    life.setFeed(events({lifeEvent(QStringLiteral("n1"))}));
    // A request without a last id starts the feed over, so its answer replaces the store, where
    // the paged requests above added to it.
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 3);
    ASSERT_TRUE(heard(5));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("events [n1]"));
    EXPECT_EQ(manager->events().size(), 1);

    // A failed first page empties the store and says so; an event that is not there says nothing.
    life.failNext(peer::LifeService::Fault::Dropped);
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 3);
    ASSERT_TRUE(heard(6));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("events []"));
    // Neither this request nor the next one adds a line to heard, so the like after them is the
    // seventh answer and not the ninth.
    manager->requestEventForId(QStringLiteral("unknown"));
    manager->requestEventForId(QString()); // not sent
    manager->postLikeOfTypeToEventId(7, QStringLiteral("n1"));
    ASSERT_TRUE(heard(7));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("posted like n1 {\"result\":{\"status\":0}}"));
    EXPECT_EQ(indicator(), 0);
}

TEST_F(LifeTest, PushedLikesAndCommentsReachEveryDelegateOnceInOrder)
{
    life.setFeed(events({lifeEvent(QStringLiteral("e1")), lifeEvent(QStringLiteral("e2"))}));
    life.setLikes(QStringLiteral("e2"), QJsonArray{QJsonObject{{QStringLiteral("type"), 6}, {QStringLiteral("value"), 4}}});
    life.setComments(QStringLiteral("e2"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")},
                                                                   {QStringLiteral("message"), QStringLiteral("Super")}}});
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 20);
    ASSERT_TRUE(heard(1));

    auto second = std::make_shared<RecordingLifeDelegate>(QStringLiteral("second"));
    manager->addDelegate(second);
    // Adding a delegate twice must register it once, or it would hear every line double. For the
    // same reason the single removeDelegate() below is enough for the one added twice, which
    // leaves the recorder and this one.
    manager->addDelegate(second);
    auto gone = std::make_shared<RecordingLifeDelegate>(QStringLiteral("gone"));
    manager->addDelegate(gone);
    manager->addDelegate(gone);
    manager->removeDelegate(gone.get());
    EXPECT_EQ(manager->multicastDelegate().count(), 2u);

    const auto before = web->requests().size();
    push(QStringLiteral("life/like"), R"({"id":"e2"})");
    ASSERT_TRUE(qxtest::runUntil([&] { return second->heard.size() == 1; }));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("likes e2"));
    EXPECT_EQ(second->heard, QStringList{QStringLiteral("second likes e2")});
    // Two delegates listen, yet the push leads to a single request; its answer is then handed to
    // both.
    EXPECT_EQ(web->requests().size(), before + 1);
    EXPECT_EQ(manager->eventWithId(QStringLiteral("e2"))->likesCountForType(6), 4);

    push(QStringLiteral("life/comment"), R"({"id":"e2"})");
    // The delegates are told about an event that is not in the store too, but nothing is added to
    // it: the size stays 2.
    push(QStringLiteral("life/comment"), R"({"id":"not-stored"})");
    ASSERT_TRUE(qxtest::runUntil([&] { return second->heard.size() == 3; }));
    EXPECT_EQ(second->heard.mid(1), (QStringList{QStringLiteral("second comments e2"), QStringLiteral("second comments not-stored")}));
    EXPECT_EQ(manager->eventWithId(QStringLiteral("e2"))->commentsCount(), 1);
    EXPECT_EQ(manager->events().size(), 2);

    // Malformed pushes ask for nothing.
    const auto asked = web->requests().size();
    // The three are a body that does not parse, an id that is a number instead of a string, and an
    // unknown type with a valid id. No answer will come to wait for, so the events are drained and
    // the request count is compared.
    push(QStringLiteral("life/like"), "not json");
    push(QStringLiteral("life/like"), R"({"id":17})");
    push(QStringLiteral("life/other"), R"({"id":"e1"})");
    qxtest::drainEvents();
    EXPECT_EQ(web->requests().size(), asked);
    EXPECT_TRUE(gone->heard.isEmpty());
}

TEST_F(LifeTest, LikesStatisticsPickTheRequestedEventAndFaultsClearIt)
{
    life.setFeed(events({lifeEvent(QStringLiteral("e1")), lifeEvent(QStringLiteral("e2"))}));
    // Each event has likes of a different type, so counters taken from the wrong event would show
    // up as type 6 on e2. The number may come as "value" or as "count", and both are read.
    life.setLikes(QStringLiteral("e1"), QJsonArray{QJsonObject{{QStringLiteral("type"), 6}, {QStringLiteral("value"), 1}}});
    life.setLikes(QStringLiteral("e2"), QJsonArray{QJsonObject{{QStringLiteral("type"), 7}, {QStringLiteral("count"), 8}}});
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 20);
    ASSERT_TRUE(heard(1));
    manager->requestLikesCountersForEventId(QStringLiteral("e2"));
    ASSERT_TRUE(heard(2));
    const auto e2 = manager->eventWithId(QStringLiteral("e2"));
    EXPECT_EQ(e2->likesCountForType(7), 8);
    EXPECT_EQ(e2->likesCountForType(6), 0);

    qsizetype count = 2;
    for (const AnswerFault& c : kAnswerFaults) {
        SCOPED_TRACE(c.name);
        // Likes are put back before each fault; otherwise the fault before would have cleared them
        // already and the check below would prove nothing.
        e2->setLikes(QList<QXLifeLike>{QXLifeLike(6, 1)});
        life.failNext(c.fault);
        manager->requestLikesCountersForEventId(QStringLiteral("e2"));
        ASSERT_TRUE(heard(++count));
        EXPECT_EQ(recorder->heard.back(), QStringLiteral("likes e2"));
        EXPECT_FALSE(e2->likes());
    }
    // A slow answer is still read whole.
    life.failNext(peer::LifeService::Fault::Slow);
    manager->requestLikesCountersForEventId(QStringLiteral("e2"));
    ASSERT_TRUE(heard(++count));
    // The last fault left no likes behind, so the 8 can come from this answer alone.
    EXPECT_EQ(e2->likesCountForType(7), 8);
    // Failed posts hand on no response: a comment whose answer was lost once the service's
    // list, asked for after the loss, shows it was not taken.
    life.failNext(peer::LifeService::Fault::NotTaken);
    manager->postCommentToEventId(QStringLiteral("Hej"), QStringLiteral("e1"));
    // The lost comment brings two lines, first the reloaded list and then the outcome of the post,
    // so the total rises by two.
    count += 2;
    ASSERT_TRUE(heard(count));
    EXPECT_EQ(recorder->heard.mid(count - 2), (QStringList{QStringLiteral("comments e1"), QStringLiteral("posted comment e1 none")}));
    life.postStatus = 3;
    manager->postStatus(QStringLiteral("x"));
    ASSERT_TRUE(heard(++count));
    // An answer that can be read is handed on with its text even though its status is 3, whereas
    // the lost comment above ended in "none".
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("posted event {\"result\":{\"status\":3}}"));
    EXPECT_EQ(indicator(), 0);
}

TEST_F(LifeTest, ACommentsReloadWithoutAListKeepsTheEventsCommentsAndCount)
{
    life.setFeed(events({lifeEvent(QStringLiteral("e1"))}));
    const QJsonArray two{QJsonObject{{QStringLiteral("id"), QStringLiteral("c1")}, {QStringLiteral("message"), QStringLiteral("raz")}},
                         QJsonObject{{QStringLiteral("id"), QStringLiteral("c2")}, {QStringLiteral("message"), QStringLiteral("dwa")}}};
    life.setComments(QStringLiteral("e1"), two);
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 20);
    ASSERT_TRUE(heard(1));
    manager->requestCommentsForEventId(QStringLiteral("e1"));
    ASSERT_TRUE(heard(2));
    const auto e1 = manager->eventWithId(QStringLiteral("e1"));
    ASSERT_TRUE(e1 && e1->comments());
    ASSERT_EQ(e1->comments()->size(), 2);
    ASSERT_EQ(e1->commentsCount(), 2);

    qsizetype count = 2;
    for (const AnswerFault& c : kAnswerFaults) {
        SCOPED_TRACE(c.name);
        // The service's own list is emptied before each fault. Two comments found afterwards must
        // therefore be the ones stored earlier, not the result of a request that got through after
        // all.
        life.setComments(QStringLiteral("e1"), QJsonArray());
        life.failNext(c.fault);
        manager->requestCommentsForEventId(QStringLiteral("e1"));
        ASSERT_TRUE(heard(++count));
        EXPECT_EQ(recorder->heard.back(), QStringLiteral("comments e1")) << "the screens still hear of the reload";
        // Checked before it is dereferenced, since comments() can be without a value, which is
        // something other than an empty list.
        ASSERT_TRUE(e1->comments());
        EXPECT_EQ(e1->comments()->size(), 2);
        EXPECT_EQ(e1->commentsCount(), 2);
    }
    // An answered reload with every comment gone empties both.
    manager->requestCommentsForEventId(QStringLiteral("e1"));
    // No fault is armed any more and the service's list is still empty, so the answer is a valid
    // list without entries. That has to leave an empty list and a count of 0, not an absent list.
    ASSERT_TRUE(heard(++count));
    ASSERT_TRUE(e1->comments());
    EXPECT_TRUE(e1->comments()->isEmpty());
    EXPECT_EQ(e1->commentsCount(), 0);
}

TEST_F(LifeTest, AManagerLetGoStopsFollowingPushesAndANewOneStartsEmpty)
{
    life.setFeed(events({lifeEvent(QStringLiteral("e1"))}));
    manager->requestRankChannelEventsForUINWithLimit(QStringLiteral("12345"), 20);
    ASSERT_TRUE(heard(1));
    manager.reset();
    // Another observer of the client tells when the push has arrived.
    struct PushWatcher : QXClientDelegate {
        // Counts generic events of any type, so the test must send one push only until it has read
        // the number.
        int seen = 0;
        void clientDidReceiveGenericEventDataWithType(QXClient&, const QByteArray&, const QString&) override { ++seen; }
    };
    const auto watcher = std::make_shared<PushWatcher>();
    context->client()->addDelegate(watcher);
    const auto asked = web->requests().size();
    push(QStringLiteral("life/like"), R"({"id":"e1"})");
    ASSERT_TRUE(qxtest::runUntil([&] { return watcher->seen == 1; }));
    // The watcher proves that the push arrived, not that nobody acted on it. Draining lets a
    // request from a manager that still listened show up before the count is compared.
    qxtest::drainEvents();
    EXPECT_EQ(web->requests().size(), asked);
    context->client()->removeDelegate(watcher.get());

    manager = QXLifeManager::initWithContext(context);
    EXPECT_TRUE(manager->events().isEmpty());
    // Delegates belong to a manager, so the recorder has to be added again to hear the new one.
    manager->addDelegate(recorder);
    push(QStringLiteral("life/comment"), R"({"id":"e1"})");
    // The recorder still holds the line from the first manager, which makes this answer the
    // second. The new store is empty, yet the comments of e1 are asked for and reported.
    ASSERT_TRUE(heard(2));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("comments e1"));
}

} // namespace
} // namespace life_test

// Read marking with the server's read notices, moving chats between active and latest,
// closing pages and the start-up clean-up.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsCleanUpDelegate.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXConference.h"
#include "platform/store/Context.h"

namespace messages_test {
namespace {

// Twenty-six unread messages are marked in rounds of ten: the first inside the call, the others
// 100 ms apart on the test clock, so the unread count goes 26, 16, 6, 0. Notices are counted
// separately, since a message can be marked read without one being sent.
TEST_F(MessagesTest, ReadRoundsOfTenReachTheServerOneNoticePerMessageWithAnId)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The texts go through the other client and the server, not through receive(), so that they
    // carry ids given by the server, which the notices checked below must name.
    for (int i = 0; i < 25; ++i)
        ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("nr %1").arg(i), QString(), kOwn);
    std::shared_ptr<QXChatsChat> chat;
    ASSERT_TRUE(qxtest::runUntil([&] { return (chat = activeChatWith(kAla)) && chat->messagesCount() == 25; }));
    // One outgoing message without a server id yet: marked read, no notice.
    receiveForwarded(QStringLiteral("moja"), kAla, 0);
    // Set back to unread so that the message without an id takes part in the rounds: 25 received
    // and this one make 26.
    chat->lastMessage()->setRead(false);
    ASSERT_EQ(chat->unreadMessagesCount(), 26);

    chat->markAllMessagesReadInWorkerInContext(context);
    // The clock has not moved yet, so this is the round run by the call itself: 26 - 10 = 16. The
    // new-messages flag is already off while sixteen texts are still unread.
    EXPECT_EQ(chat->unreadMessagesCount(), 16);
    EXPECT_FALSE(chat->hasNewMessages());
    // One millisecond short of the interval changes nothing; the next one completes the 100 ms and
    // brings the second round, 16 - 10 = 6.
    clock->advance(99ms);
    EXPECT_EQ(chat->unreadMessagesCount(), 16);
    clock->advance(1ms);
    EXPECT_EQ(chat->unreadMessagesCount(), 6);
    clock->advance(100ms);
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    clock->advance(1s); // a fourth round finds none and is the last
    EXPECT_EQ(chat->unreadMessagesCount(), 0);

    // The marking runs on the test clock, but the notices still have to reach the server, so they
    // are waited for. With >= a surplus notice does not block the wait; it fails the exact
    // comparison below.
    ASSERT_TRUE(qxtest::runUntil([&] { return readNotices().size() >= 25; }));
    QStringList expected;
    // The server numbers the texts one after another from kHighId, and each id is expected once.
    // The forwarded message has no entry here, so a notice for it would make the lists differ.
    for (int i = 0; i < 25; ++i)
        expected << QStringLiteral("%1/1").arg(kHighId + i);
    QStringList notices = readNotices();
    // Both lists are sorted as text, so the order in which notices arrive is not part of the
    // check.
    notices.sort();
    expected.sort();
    EXPECT_EQ(notices, expected);

    // Marking without a context tells the server nothing.
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("jeszcze"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return chat->unreadMessagesCount() == 1; }));
    chat->markAllMessagesRead();
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    // The condition never holds, so this only lets 100 ms pass, giving an unwanted notice time to
    // arrive before the total is checked to be still 25.
    qxtest::runUntil([] { return false; }, 100ms);
    EXPECT_EQ(readNotices().size(), 25);
}

// Follows one partner's chats through their states: active, latest, active again, replaced by a
// newer chat, emptied and closed. The posted notifications are compared with their order, because
// listeners see the moves in that order.
TEST_F(MessagesTest, AppendingMovingAndClosingChats)
{
    receive(QStringLiteral("a"), kAla);
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // With a single message both ends of the chat are the same object. Orders start at 0 and the
    // next message takes 1.
    EXPECT_EQ(chat->firstMessage(), chat->lastMessage());
    EXPECT_EQ(chat->lastMessage()->order(), 0);
    receive(QStringLiteral("b"), kAla);
    EXPECT_EQ(chat->lastMessage()->order(), 1);
    EXPECT_EQ(chat->firstMessage()->body(), QStringLiteral("a"));

    QStringList posted;
    // The registrations are kept in a vector for the rest of the test. The list is declared before
    // them and so is destroyed after them, which matters because the lambdas hold a reference to
    // it.
    std::vector<fnd::ObserverRegistration> tokens;
    for (const QString& name : {kQXChatsActiveChatMovedToLatestNotification, kQXChatsChatRemovedFromActiveOrLatestsNotification,
                                kQXChatsActiveChatWasCreatedNotification}) {
        tokens.emplace_back(fnd::NotificationCenter::defaultCenter(),
                            fnd::NotificationCenter::defaultCenter().addObserver(
                                name, nullptr, [&posted](const fnd::Notification& n) { posted << n.name; }));
    }

    // To latest: read, no notices; back to active.
    chat->moveActiveToLatest();
    EXPECT_FALSE(chat->isActive());
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
    EXPECT_EQ(posted, QStringList({kQXChatsActiveChatMovedToLatestNotification}));
    chat->moveLatestToActive();
    EXPECT_TRUE(chat->isActive());
    // The first entry belongs to the move to latest, so it is skipped. Going back posts the
    // removal from latest before the creation as active.
    EXPECT_EQ(posted.mid(1), QStringList({kQXChatsChatRemovedFromActiveOrLatestsNotification,
                                          kQXChatsActiveChatWasCreatedNotification}));

    // A newer active chat with the same partner replaces the latest one when it moves there.
    chat->moveActiveToLatest();
    // While the first chat is only the latest one, a new text does not wake it but opens a second
    // active chat with the same partner; the check that the two differ secures the rest of the
    // scenario.
    receive(QStringLiteral("c"), kAla);
    const auto second = activeChatWith(kAla);
    ASSERT_TRUE(second);
    ASSERT_NE(second, chat);
    posted.clear();
    second->moveActiveToLatest();
    // The newer chat is announced as latest first, and then the older one as removed. The older
    // chat has no active-or-latest state afterwards, so one partner does not keep two latest
    // chats.
    EXPECT_EQ(posted, QStringList({kQXChatsActiveChatMovedToLatestNotification,
                                   kQXChatsChatRemovedFromActiveOrLatestsNotification}));
    EXPECT_FALSE(chat->activeOrLatest());

    // Closing an ordinary page deletes the chat; emptying one keeps it.
    second->moveLatestToActive();
    // The chat is made active again so that closing it is the case under test. Clearing takes away
    // the messages and the first-message link, but the chat object can still be used in the next
    // step.
    second->clearChatContent();
    EXPECT_EQ(second->messagesCount(), 0);
    EXPECT_FALSE(second->firstMessage());
    second->moveActiveToLatestOrDeleteInContext(*context);
    EXPECT_FALSE(activeChatWith(kAla));
    // An object without a context is how the test sees that the chat was deleted, and not just
    // moved out of the active ones.
    EXPECT_FALSE(second->managedObjectContext());
}

// Each case opens a conference chat, puts the given number of users in the table and closes the
// page. The chat goes in all three cases; what differs is whether the conference is still in the
// table.
TEST_F(MessagesTest, ClosingAConferencePageLeavesItOnlyWhenFewerThanTwoUsersAreLeft)
{
    struct Case {
        const char* name;
        int users; // -1: not in the table
        bool leaves;
    };
    for (const Case& c : {Case{"unknown conference", -1, true}, Case{"one user", 1, true}, Case{"two users", 2, false}}) {
        SCOPED_TRACE(c.name);
        // The user count makes the ids distinct, 899, 901 and 902, so no case finds a chat or a
        // table entry of another.
        const QString id = QStringLiteral("%1").arg(900 + c.users);
        const auto chat = QXChatsChat::activeChatWithConferenceInContext(id, *context);
        ASSERT_TRUE(chat);
        chat->setConferenceActive(true);
        // With -1 nothing is put in the table, so closing meets an id it cannot look up.
        if (c.users >= 0) {
            QXConference::Users users;
            for (int i = 0; i < c.users; ++i)
                users.emplace(kAla + i, 30);
            messages().setConferenceForIdString(QXConference::conferenceWithUsersAndProperties(users, {}), id);
        }
        chat->moveActiveToLatestOrDeleteInContext(*context);
        // With one user the entry must be gone, with two it must still be there; an unknown
        // conference has no entry before or after.
        EXPECT_EQ(messages().conferenceForIdString(id) == nullptr, c.leaves || c.users < 0);
        EXPECT_FALSE(chat->managedObjectContext()); // gone either way: left, or closed
        // The closed chat no longer exists, so this call makes a new one for the same id. It must
        // start with the flag off, though the old chat had it on.
        EXPECT_FALSE(QXChatsChat::activeChatWithConferenceInContext(id, *context)->conferenceActive());
    }
}

// Stands in for the shared clean-up delegate: it deletes each chat it is handed at once and notes
// whose chat it was and how far the work has come. The test sets the expected total beforehand.
class RecordingCleanUp : public QXChatsCleanUpDelegate {
public:
    void deleteChat(const std::shared_ptr<QXChatsChat>& chat) override
    {
        // The numbers are read before the deletion, while the chat still has its interlocutors.
        deleted << QXChatsQXInterlocutor::qxNumbersAsStringWithInterlocutors(chat->interlocutors());
        chat->deleteChat();
        progress << QStringLiteral("%1/%2").arg(deleted.size()).arg(expected);
    }
    QStringList deleted;
    QStringList progress;
    int expected = 0;
};

// Of six chats three are active, two are latest and one has no state at all. The clean-up must
// hand the last three to the delegate and leave the active ones alone.
TEST_F(MessagesTest, CleanUpDeletesTheChatsThatAreNotActiveInOrderOneAtATime)
{
    for (qint32 number : {kAla, kAla + 1, kAla + 2, kAla + 3, kAla + 4})
        receive(QStringLiteral("x"), number);
    activeChatWith(kAla + 1)->moveActiveToLatest();
    activeChatWith(kAla + 3)->moveActiveToLatest();
    // A chat without state (history only).
    const auto history = QXChatsChat::activeChatWithInterlocutorsInContext(
        {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kBob, *context)}, *context);
    // Deleting the state object leaves the chat and its interlocutor in the store. The save makes
    // this the stored situation before the chats are counted: five with texts and this one.
    store()->deleteObject(history->activeOrLatest());
    ASSERT_FALSE(store()->save());
    ASSERT_EQ(QXChatsChat::chatsCountInContext(*context), 6);

    const auto cleanUp = std::make_shared<RecordingCleanUp>();
    // Two latest chats and the one with history only.
    cleanUp->expected = 3;
    QXChatsCleanUpDelegate::setShared(cleanUp);
    QXChatsChat::cleanUpChatsInContext(*context);
    // The deletions are waited for, as they need not be finished when the call returns. The shared
    // delegate is taken away right after, so that it does not stay set for later tests.
    ASSERT_TRUE(qxtest::runUntil([&] { return cleanUp->deleted.size() == 3; }));
    QXChatsCleanUpDelegate::setShared({});
    QStringList deleted = cleanUp->deleted;
    // Sorted as text, so the test does not fix which chat goes first. The expected numbers must
    // therefore be listed in text order too.
    deleted.sort();
    EXPECT_EQ(deleted, QStringList({QString::number(kAla + 1), QString::number(kAla + 3), QString::number(kBob)}));
    EXPECT_EQ(cleanUp->progress, QStringList({"1/3", "2/3", "3/3"}));
    EXPECT_EQ(QXChatsChat::chatsCountInContext(*context), 3);
    for (qint32 number : {kAla, kAla + 2, kAla + 4})
        EXPECT_TRUE(activeChatWith(number));
}

// Orders of a chat: "orders" of its messages by order.
QList<qint64> orders(const std::shared_ptr<QXChatsChat>& chat)
{
    QList<qint64> out;
    for (const auto& message : chat->messagesByOrder())
        out << message->order();
    return out;
}

// Strictly growing, so a repeated order fails as well: 0, 1, 1 gives false at the last pair. An
// empty list or a single order passes.
bool distinctAndGrowing(const QList<qint64>& orders)
{
    for (qsizetype i = 1; i < orders.size(); ++i)
        if (orders[i] <= orders[i - 1])
            return false;
    return true;
}

// Tries the three moments at which a new order could repeat an old one. After "a" goes, two
// messages are left with orders 1 and 2; an order taken from their number would be 2 again and
// collide with "c".
TEST_F(MessagesTest, OrdersStayDistinctAfterADeletionARestartAndABatch)
{
    for (const char* text : {"a", "b", "c"})
        receive(QString::fromLatin1(text), kAla);
    auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // The first message goes (as a conference's empty-chat line does); the ends follow.
    chat->firstMessage()->deleteProfileManagedObject();
    // Must follow the deletion, because the chat's first message was the object just deleted; now
    // "b" has to take its place.
    chat->updateFirstLastMessage();
    ASSERT_FALSE(store()->save());
    receive(QStringLiteral("d"), kAla);
    EXPECT_EQ(bodies(chat), QStringList({"b", "c", "d"}));
    EXPECT_TRUE(distinctAndGrowing(orders(chat))) << orders(chat).size();

    ASSERT_FALSE(store()->save());
    // After the restart nothing held in memory can help, so the next order has to come from the
    // stored messages. The chat is fetched again because the old pointer belongs to the time
    // before.
    restartOnTheSameStores();
    chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // The batch messages get a body and a time but no order; appendMessages() has to number them
    // after "d" and in the order of the vector.
    std::vector<std::shared_ptr<QXChatsMessage>> batch;
    for (const char* text : {"e", "f"}) {
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        message->setBody(QString::fromLatin1(text));
        message->setTimestamp(clock->now());
        batch.push_back(message);
    }
    chat->appendMessages(batch);
    // A single text after the batch shows that the numbering goes on from the batch's last
    // message.
    receive(QStringLiteral("g"), kAla);
    EXPECT_EQ(bodies(chat), QStringList({"b", "c", "d", "e", "f", "g"}));
    EXPECT_TRUE(distinctAndGrowing(orders(chat)));
    EXPECT_EQ(chat->lastMessage()->body(), QStringLiteral("g"));
}

// A text that comes after later ones (it was on its way while they came) stands where the
// server's clock puts it, as the archive shows the conversation: the chat's last message stays
// its newest, and only the run it crossed is read and moved.
TEST_F(MessagesTest, ATextThatCameLateStandsInTheServersOrder)
{
    struct Arrival {
        const char* body;
        int second;
        quint64 id; // 0: a text of this device's, stamped here
    };
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
        QStringList expected;
    };
    // Here "b" comes last but belongs right after "a": it has second 5, and the ten texts it must
    // pass have seconds 20 to 29.
    std::vector<Arrival> longRun{{"a", 0, 1}};
    QStringList longExpected{"a", "b"};
    for (int i = 0; i < 10; ++i) {
        static const char* const names[] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
        longRun.push_back({names[i], 20 + i, quint64(10 + i)});
        longExpected << QString::fromLatin1(names[i]);
    }
    longRun.push_back({"b", 5, 2});
    // The arrivals are listed in the order they come, the expected bodies in the order they must
    // stand. Where "b" and "c" share second 5, ids 2 and 3 put "b" first; if "c" has no id, it
    // keeps its place before "b".
    const Case cases[] = {
        {"crossed one text", {{"a", 0, 1}, {"c", 10, 3}, {"b", 5, 2}}, {"a", "b", "c"}},
        {"within one second the archive's ids decide", {{"a", 0, 1}, {"c", 5, 3}, {"b", 5, 2}}, {"a", "b", "c"}},
        {"within one second a text stamped here stays first", {{"a", 0, 1}, {"c", 5, 0}, {"b", 5, 2}}, {"a", "c", "b"}},
        {"older than a text stamped here", {{"a", 0, 1}, {"c", 10, 0}, {"b", 5, 2}}, {"a", "b", "c"}},
        {"older than the whole chat", {{"b", 10, 2}, {"a", 0, 1}}, {"a", "b"}},
        {"a run longer than one read", longRun, longExpected},
        {"in order", {{"a", 0, 1}, {"b", 5, 2}}, {"a", "b"}},
    };
    // Taken once, since the clock stands still here; the place of a text depends on the time
    // passed with it, not on when the test hands it over.
    const QDateTime base = clock->now();
    qint32 partner = kAla;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Raised before use, so each case has a chat of its own with no messages from the case
        // before.
        ++partner;
        for (const Arrival& arrival : c.arrivals) {
            const QDateTime time = base.addSecs(arrival.second);
            // A text without an id goes in as one forwarded from this user's side, the others as
            // received from the partner. Both carry the time given in the table.
            if (arrival.id == 0)
                messages()
                    .clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                        *context->client(), QString::fromLatin1(arrival.body), 0, 0, QString(), {}, partner, time, 1, false, false);
            else
                messages()
                    .clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                        *context->client(), QString::fromLatin1(arrival.body), nextTestMessageId + arrival.id, 9, QString(), {}, partner,
                        time, 1, false, false);
        }
        // The ids in the table go up to 19, so a step of 100 keeps the next case's ids clear of
        // these.
        nextTestMessageId += 100;
        const auto chat = activeChatWith(partner);
        ASSERT_TRUE(chat);
        EXPECT_EQ(bodies(chat), c.expected);
        EXPECT_TRUE(distinctAndGrowing(orders(chat)));
        EXPECT_EQ(chat->lastMessage()->body(), c.expected.back());
        EXPECT_EQ(chat->firstMessage()->body(), c.expected.front());
        // Placing a text in the middle may renumber the ones after it, so the next order must
        // still be one above the highest in use; otherwise the next text would collide.
        EXPECT_EQ(chat->nextMessageOrder(), orders(chat).back() + 1);
    }
}

// A text this device stamped is read on the server's clock through the measured offset: with
// the device's clock two minutes ahead or behind, a late answer goes before it exactly when it
// is older on the server's clock.
TEST_F(MessagesTest, ALateTextMeetsATextStampedHereOnTheServersClock)
{
    struct Case {
        const char* name;
        double serverAhead; // seconds the server's clock is ahead of the device's
        int ownSecond;      // when the own text was written, on the server's clock after "a"
        QStringList expected;
    };
    // The offsets are chosen so that comparing the raw times would give the wrong order in the
    // second and third cases; only the first comes out the same without the offset.
    const Case cases[] = {
        {"one clock", 0, 10, {"a", "answer", "own"}},
        {"device two minutes behind, own text later", 120, 10, {"a", "answer", "own"}},
        {"device two minutes ahead, own text earlier", -120, 2, {"a", "own", "answer"}},
    };
    qint32 partner = kAla;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++partner;
        const QDateTime base = clock->now();
        receive(QStringLiteral("a"), partner);
        const auto chat = activeChatWith(partner);
        ASSERT_TRUE(chat);
        const auto own = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        own->setBody(QStringLiteral("own"));
        // Turns the server time into what this device would have stamped. With the server 120
        // seconds ahead, second 10 becomes -110, and adding the offset gives 10 again, later than
        // the answer's 5. With -120, second 2 becomes 122 and is read back as 2, earlier than 5.
        own->setTimestamp(base.addSecs(c.ownSecond).addSecs(qint64(-c.serverAhead)));
        chat->appendMessage(own);
        // Stamped by the server five seconds after "a", and come after the own text.
        const auto answer = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        answer->setBody(QStringLiteral("answer"));
        // The id marks the answer as stamped by the server; the own text has none, so the offset
        // has to be applied to that one only.
        answer->setMessageId(QString::number(nextTestMessageId++));
        answer->setTimestamp(base.addSecs(5));
        chat->appendMessageInServerOrder(answer, c.serverAhead);
        EXPECT_EQ(bodies(chat), c.expected);
        EXPECT_TRUE(distinctAndGrowing(orders(chat)));
        EXPECT_EQ(chat->lastMessage()->body(), c.expected.back());
        // Ten minutes is more than the largest shift used here, so the times of one case do not
        // run into those of the next.
        clock->advance(fnd::seconds(600));
    }
}

// Twelve texts need two rounds, ten at once and two after 100 ms. The store is then reopened
// without a save by the test, so the read marks survive only if the rounds saved them.
TEST_F(MessagesTest, ReadRoundsAreSavedSoAnAbruptEndKeepsTheTextsRead)
{
    for (int i = 0; i < 12; ++i)
        receive(QStringLiteral("nr %1").arg(i), kAla, QString(), 100 + i);
    auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    // With nothing left unsaved beforehand, the read marks are the change whose saving is tested.
    ASSERT_FALSE(store()->hasChanges());
    ASSERT_EQ(chat->unreadMessagesCount(), 12);

    chat->markAllMessagesReadInWorkerInContext(context);
    clock->advance(100ms);
    ASSERT_EQ(chat->unreadMessagesCount(), 0);
    // Killed right after reading: nothing saves on the way out.
    restartOnTheSameStores();
    chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->unreadMessagesCount(), 0);
}

TEST_F(MessagesTest, AChatKeptOnlyAsHistoryBecomesActiveWhenMovedToActive)
{
    const auto chat = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("4242"), *context);
    ASSERT_TRUE(chat);
    // Takes the state object away, so that the chat is neither active nor latest; the check below
    // makes sure that the chat sees it gone.
    store()->deleteObject(chat->activeOrLatest());
    ASSERT_FALSE(store()->save());
    ASSERT_FALSE(chat->activeOrLatest());
    QStringList posted;
    // Registered after the preparation, so the list holds only what the move itself posts.
    fnd::ObserverRegistration created(fnd::NotificationCenter::defaultCenter(),
                                      fnd::NotificationCenter::defaultCenter().addObserver(
                                          kQXChatsActiveChatWasCreatedNotification, nullptr,
                                          [&posted](const fnd::Notification& n) { posted << n.name; }));

    chat->moveLatestToActive();
    EXPECT_TRUE(chat->isActive());
    // No removal is posted here, unlike for a chat that was the latest one, because this chat had
    // no state to be removed from.
    EXPECT_EQ(posted, QStringList({kQXChatsActiveChatWasCreatedNotification}));
    // The move has to save its own change, as the test does not save after it. The same chat
    // object must then be the single active one, not a new chat for the same conference.
    EXPECT_FALSE(store()->hasChanges());
    ASSERT_EQ(QXChatsChat::chatsWithActiveOrLatestInContext(true, *context).size(), 1u);
    EXPECT_EQ(QXChatsChat::chatsWithActiveOrLatestInContext(true, *context).front(), chat);
}

} // namespace
} // namespace messages_test

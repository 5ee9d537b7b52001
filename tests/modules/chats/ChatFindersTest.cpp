/*
 * Runs the finders for chats, interlocutors and messages against the fixture's store and checks
 * what they find, make, delete, order and announce. The edge cases are a table of functions run by
 * one loop, which restarts the fixture on a new data root for each, so no case sees another's
 * chats. Announcements are read from the fixture's shared posted list, which a test clears after
 * its own preparation when only later ones count. Searches by date and by text run after a save.
 */
#include "tests/modules/chats/ChatsTestSupport.h"

#include <functional>

namespace chats_test {
namespace {

// The largest unsigned 64-bit value. An id passed through a signed 64-bit number would not come
// back the same, so finding this one again shows that it is kept whole.
const QString kConference = QStringLiteral("18446744073709551615");

class ChatFindersTest : public ChatsTest {
protected:
    // QTemporaryDir deletes its directory when destroyed, so the roots are kept in the fixture and
    // outlive the loop; the last one is still in use when the test body ends.
    std::vector<std::unique_ptr<QTemporaryDir>> roots;
};

// One row of the table. The fixture and the context come in as arguments because the rows are
// built before the loop restarts the fixture, and each must work on the context in force when it
// runs.
struct FinderCase {
    const char* name;
    std::function<void(ChatFindersTest&, QXContextMutable&)> run;
};

TEST_F(ChatFindersTest, EdgeCases)
{
    const std::vector<FinderCase> cases = {
        {"any chat of an unknown conference is a new latest chat, announced to nobody; the active finder then makes it active",
         [](ChatFindersTest& t, QXContextMutable& c) {
             // Nothing has this id yet, so the finder makes the chat together with a state whose
             // active flag is false. It posts nothing, unlike the latest finder in the next case.
             const auto latest = QXChatsChat::anyChatWithConferenceInContext(kConference, c);
             ASSERT_TRUE(latest);
             EXPECT_FALSE(latest->isActive());
             EXPECT_EQ(latest->activeOrLatest()->active(), std::optional<bool>(false));
             EXPECT_EQ(latest->exportedToAOL(), std::optional<bool>(true));
             EXPECT_TRUE(t.posted.isEmpty());
             EXPECT_EQ(QXChatsChat::anyChatWithConferenceInContext(kConference, c), latest) << "found, not made again";

             // One conversation, one chat: the latest chat becomes the page, no second one is made.
             const auto active = QXChatsChat::activeChatWithConferenceInContext(kConference, c);
             ASSERT_TRUE(active);
             EXPECT_EQ(active, latest);
             EXPECT_TRUE(active->isActive());
             // The move is announced as leaving the latest chats first and as a new active chat
             // second; the comparison fixes that order.
             EXPECT_EQ(t.posted, (QStringList{kQXChatsChatRemovedFromActiveOrLatestsNotification, kQXChatsActiveChatWasCreatedNotification}));
             EXPECT_EQ(QXChatsChat::chatsCountInContext(c), 1);
             EXPECT_EQ(QXChatsChat::activeChatWithConferenceInContext(kConference, c), active) << "found, not made again";
             EXPECT_EQ(QXChatsChat::chatsCountInContext(c), 1);
         }},
        {"the latest finder prefers an active chat of the conference, and makes a latest one only when there is none",
         [](ChatFindersTest& t, QXContextMutable& c) {
             const auto active = QXChatsChat::activeChatWithConferenceInContext(kConference, c);
             // Making the active chat posted its own notification; with it gone, the list shows
             // that finding the chat posts nothing.
             t.posted.clear();
             EXPECT_EQ(QXChatsChat::latestChatWithConferenceInContext(kConference, c), active);
             EXPECT_TRUE(t.posted.isEmpty());
             // No chat has this id, so here the latest finder makes one, and it does announce it.
             const auto other = QXChatsChat::latestChatWithConferenceInContext(QStringLiteral("77"), c);
             ASSERT_TRUE(other);
             EXPECT_FALSE(other->isActive());
             EXPECT_EQ(t.posted, QStringList{kQXChatsLatestChatWasCreatedNotification});
         }},
        {"a conference kept only as history is not found by the creating finders",
         [](ChatFindersTest&, QXContextMutable& c) {
             const auto history = QXChatsChat::anyChatWithConferenceInContext(kConference, c);
             // Deleting the state and clearing the link leaves a chat that is neither active nor
             // latest, only history.
             history->activeOrLatest()->deleteProfileManagedObject();
             history->setActiveOrLatest(nullptr);
             const auto again = QXChatsChat::anyChatWithConferenceInContext(kConference, c);
             EXPECT_NE(again, history);
             // Two chats now have this id, so this checks only that one is found, not which.
             EXPECT_EQ(QXChatsChat::chatWithConferenceInContext(kConference, c) != nullptr, true);
         }},
        {"the exact finder never answers {A} with {A, B}; the any-member finder may",
         [](ChatFindersTest& t, QXContextMutable& c) {
             const auto ab = QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kA), t.person(kB)}, c);
             ASSERT_TRUE(ab);
             EXPECT_FALSE(QXChatsChat::chatWithExactInterlocutorsActiveOrLatestInContext({t.person(kA)}, true, c));
             // The members are given in the other order, which makes no difference to a set.
             EXPECT_EQ(QXChatsChat::chatWithExactInterlocutorsActiveOrLatestInContext({t.person(kB), t.person(kA)}, true, c), ab);
             // A alone is enough for this finder, so the chat of A and B is an answer.
             EXPECT_EQ(QXChatsChat::chatWithInterlocutorsActiveOrLatestInContext({t.person(kA)}, true, c), ab);
             // The flag asks for latest chats here, and the only chat with A is active.
             EXPECT_FALSE(QXChatsChat::chatWithInterlocutorsActiveOrLatestInContext({t.person(kA)}, false, c)) << "state counts";

             // A looser match would return the chat of A and B and put A's private messages on a
             // shared page; a chat of its own is made instead.
             const auto a = QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kA)}, c);
             EXPECT_NE(a, ab) << "the active finder wants the same set";
             EXPECT_EQ(QXChatsChat::chatWithExactInterlocutorsActiveOrLatestInContext({t.person(kA)}, true, c), a);
             // The empty set gives no answer, though chats exist.
             EXPECT_FALSE(QXChatsChat::chatWithExactInterlocutorsActiveOrLatestInContext({}, true, c));
         }},
        {"the latest-after finders with no date answer nothing, and with one the newest chat older than it",
         [](ChatFindersTest& t, QXContextMutable& c) {
             const auto chat = QXChatsChat::anyChatWithInterlocutorInContext(t.person(kA), c);
             // The last argument is an offset in seconds from the clock: this message is 60
             // seconds old and the conference's is 30.
             t.append(chat, kA, QStringLiteral("hej"), -60);
             const auto conference = QXChatsChat::anyChatWithConferenceInContext(kConference, c);
             // A is in both chats, so a search by A has to choose between them by time.
             conference->setInterlocutors({t.person(kA), t.person(kB)});
             t.append(conference, kA, QStringLiteral("cześć"), -30);
             // save() gives a true value on failure, so false means that the chats and messages
             // were stored.
             ASSERT_FALSE(t.store()->save());
             EXPECT_FALSE(QXChatsChat::chatWithInterlocutorsLatestAfterInContext({t.person(kA)}, QDateTime(), c));
             EXPECT_FALSE(QXChatsChat::chatWithConferenceLatestAfterInContext(kConference, QDateTime(), c));
             const QDateTime now = t.clock->now();
             // Both chats are older than now and the conference is the newer one. With the limit
             // moved to 45 seconds ago only the message from 60 seconds ago is older, so the plain
             // chat is the answer.
             EXPECT_EQ(QXChatsChat::chatWithInterlocutorsLatestAfterInContext({t.person(kA)}, now, c), conference);
             EXPECT_EQ(QXChatsChat::chatWithInterlocutorsLatestAfterInContext({t.person(kA)}, now.addSecs(-45), c), chat);
             EXPECT_EQ(QXChatsChat::chatWithConferenceLatestAfterInContext(kConference, now, c), conference);
             // The limit is exclusive: the conference's message is exactly 30 seconds old, so it
             // isn't older than this date.
             EXPECT_FALSE(QXChatsChat::chatWithConferenceLatestAfterInContext(kConference, now.addSecs(-30), c));
             const auto byTime = QXChatsChat::chatsByTimestampDescendingWithInterlocutorsInContext({t.person(kA)}, c);
             EXPECT_EQ(byTime, (QXChatsChats{conference, chat}));
             // Here the date is a lower bound: of the messages 60 and 30 seconds old, only the
             // second is later than 45 seconds ago.
             EXPECT_EQ(QXChatsChat::chatsWithInterlocutorsByLastMessageTimestampDescendingFromInContext(
                           {t.person(kA)}, now.addSecs(-45), c),
                       QXChatsChats{conference});
             // The date is exactly that of the plain chat's message, which is counted; the
             // conference's later one is not.
             EXPECT_EQ(QXChatsChat::countChatsWithInterlocutorsTimestampInContext({t.person(kA)}, now.addSecs(-60), c), 1);
         }},
        {"any chat with one interlocutor is found active first and made latest without a notification",
         [](ChatFindersTest& t, QXContextMutable& c) {
             const auto latest = QXChatsChat::anyChatWithInterlocutorInContext(t.person(kA), c);
             ASSERT_TRUE(latest);
             EXPECT_FALSE(latest->isActive());
             EXPECT_EQ(latest->interlocutors(), QXChatsInterlocutorSet{t.person(kA)});
             EXPECT_TRUE(t.posted.isEmpty());
             const auto active = QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kA)}, c);
             // Both a latest and an active chat with A exist now, and the active one is preferred.
             EXPECT_EQ(QXChatsChat::anyChatWithInterlocutorInContext(t.person(kA), c), active);
             // The same person given twice is one member of the set, so no second chat is made.
             EXPECT_EQ(QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kA), t.person(kA)}, c), active);
         }},
        {"clearing an interlocutor's history empties the active chat and deletes the latest, stateless and conference ones",
         [](ChatFindersTest& t, QXContextMutable& c) {
             const auto active = QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kA)}, c);
             t.append(active, kA, QStringLiteral("1"));
             t.append(active, kOwn, QStringLiteral("2"));
             const auto conference = QXChatsChat::anyChatWithConferenceInContext(kConference, c);
             conference->setInterlocutors({t.person(kA), t.person(kB)});
             t.append(conference, kB, QStringLiteral("3"));
             // Gets A as a member and then loses its state, so it is neither active nor latest and
             // must still be cleared.
             const auto stateless = QXChatsChat::anyChatWithConferenceInContext(QStringLiteral("5"), c);
             stateless->setInterlocutors({t.person(kA)});
             stateless->activeOrLatest()->deleteProfileManagedObject();
             // A chat with B alone; it shows that the clearing goes by the interlocutor asked for.
             const auto untouched = QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kB)}, c);
             t.append(untouched, kB, QStringLiteral("4"));
             ASSERT_FALSE(t.store()->save());
             // The set-up posted notifications of its own; only those of the clearing are checked.
             t.posted.clear();

             EXPECT_TRUE(QXChatsChat::clearChatHistoryForInterlocutorInContext(t.person(kA), c));
             // The cleared-archive notification has to be the last one, after those for the chats
             // that leave their lists.
             EXPECT_TRUE(t.posted.endsWith(kQXChatsChatClearedArchiveNotification));
             EXPECT_TRUE(t.posted.contains(kQXChatsChatRemovedFromActiveOrLatestsNotification)) << "the conference had a state";
             // The clearing saves by itself, so the caller has nothing left to store.
             EXPECT_FALSE(t.store()->hasChanges()) << "saved";
             // Four chats existed; the conference and the stateless one are gone, while the active
             // chat with A and the chat with B stay.
             EXPECT_EQ(QXChatsChat::chatsInContext(c).size(), 2u);
             EXPECT_TRUE(active->isActive());
             // The active chat stays open but empty, so its first and last message links must be
             // cleared along with the messages.
             EXPECT_FALSE(active->firstMessage());
             EXPECT_FALSE(active->lastMessage());
             EXPECT_EQ(active->messagesCount(), 0);
             EXPECT_EQ(untouched->messagesCount(), 1);
             EXPECT_FALSE(QXChatsChat::chatWithConferenceInContext(kConference, c));
             EXPECT_FALSE(QXChatsChat::chatWithConferenceInContext(QStringLiteral("5"), c));
         }},
        {"deleting inactive chats like a chat takes the latest one-to-one chats of its interlocutor only",
         [](ChatFindersTest& t, QXContextMutable& c) {
             const auto latest = QXChatsChat::anyChatWithInterlocutorInContext(t.person(kA), c);
             // For single interlocutors the active finder leaves the latest chat alone and makes a
             // second one, unlike for conferences. That is why the two can be told apart below.
             const auto active = QXChatsChat::activeChatWithInterlocutorsInContext({t.person(kA)}, c);
             const auto conference = QXChatsChat::anyChatWithConferenceInContext(kConference, c);
             // Given the same single member as the active chat, so only its being a conference can
             // spare it.
             conference->setInterlocutors({t.person(kA)});
             const auto other = QXChatsChat::anyChatWithInterlocutorInContext(t.person(kB), c);
             t.posted.clear();
             QXChatsChat::deleteInactiveChatsLikeInContext(active, c);
             EXPECT_TRUE(latest->isDeleted());
             EXPECT_FALSE(active->isDeleted());
             EXPECT_FALSE(conference->isDeleted());
             EXPECT_FALSE(other->isDeleted());
             // One chat was deleted, so there is exactly one notification.
             EXPECT_EQ(t.posted, QStringList{kQXChatsChatRemovedFromActiveOrLatestsNotification});
         }},
        {"empty conference ids and interlocutor sets name no chat and make none",
         [](ChatFindersTest& t, QXContextMutable& c) {
             // Null and empty strings both count as no id.
             EXPECT_FALSE(QXChatsChat::anyChatWithConferenceInContext(QString(), c));
             EXPECT_FALSE(QXChatsChat::activeChatWithConferenceInContext(QStringLiteral(""), c));
             EXPECT_FALSE(QXChatsChat::latestChatWithConferenceInContext(QString(), c));
             EXPECT_FALSE(QXChatsChat::activeChatWithInterlocutorsInContext({}, c));
             EXPECT_FALSE(QXChatsChat::anyChatWithInterlocutorInContext(nullptr, c));
             EXPECT_EQ(QXChatsChat::chatsCountInContext(c), 0);
             EXPECT_TRUE(t.posted.isEmpty());
         }},
    };
    for (const FinderCase& finderCase : cases) {
        SCOPED_TRACE(finderCase.name);
        // The running fixture is stopped before the data root changes under it.
        stop();
        // The new directory must be in place before start(), which then begins with an empty
        // store.
        roots.push_back(std::make_unique<QTemporaryDir>());
        fnd::paths::setDataRoot(roots.back()->path());
        // Cleared between stop() and start(): what the last round posted is dropped, while a post
        // made during start() would still fail the cases that expect an empty list.
        posted.clear();
        start();
        finderCase.run(*this, *context);
    }
}

TEST_F(ChatFindersTest, ListsOfActiveAndLatestChatsAreOrderedByTheStore)
{
    std::vector<std::shared_ptr<QXChatsChat>> made;
    for (qint64 number : {kA, kB, qint64(2003)}) {
        made.push_back(QXChatsChat::activeChatWithInterlocutorsInContext({person(number)}, *context));
        // Moves the clock so that the states get different times: made[0] is the oldest of the
        // three and made[2] the newest.
        clock->advance(std::chrono::seconds(10));
    }
    // Made after the last advance, so its state is newer than the three active ones.
    const auto latest = QXChatsChat::anyChatWithInterlocutorInContext(person(2004), *context);
    // The offsets turn the order round: made[0] has the oldest state but the newest message, so
    // sorting by state and sorting by message can't give the same answer.
    append(made[0], kA, QStringLiteral("newest message"), 100);
    append(made[2], kOwn, QStringLiteral("older message"), 50);
    ASSERT_FALSE(store()->save());

    EXPECT_EQ(QXChatsChat::chatsByStateTimestampDescendingWithActiveOrLatestInContext(true, *context),
              (QXChatsChats{made[2], made[1], made[0]}));
    EXPECT_EQ(QXChatsChat::chatsWithActiveOrLatestOrderedByTimestampDescendingInContext(false, *context), QXChatsChats{latest});
    // made[1] has no messages and comes last.
    EXPECT_EQ(QXChatsChat::chatsByLastMessageTimestampDescendingWithActiveOrLatestInContext(true, *context),
              (QXChatsChats{made[0], made[2], made[1]}));
    // Active and latest chats are sorted together by the state's time alone, so the latest chat
    // comes first.
    EXPECT_EQ(QXChatsChat::chatsByStateTimestampWithActiveAndLatestInContext(*context),
              (QXChatsChats{latest, made[2], made[1], made[0]}));
    EXPECT_EQ(made[1]->chatsWithActiveOrLatest(false), QXChatsChats{latest});

    // Where a chat made now goes among the active ones (newest first), and where an older one goes.
    const auto newest = QXChatsChats{made[2], made[1], made[0]};
    EXPECT_EQ(latest->findIndexForSelfInActiveChats(newest), 0);
    // A chat that is already in the list gets its own position.
    EXPECT_EQ(made[1]->findIndexForSelfInActiveChats(newest), 1);
    // Older than both, so it goes to the end at index 2. The state's time decides, since by its
    // message made[0] would be first.
    EXPECT_EQ(made[0]->findIndexForSelfInActiveChats({made[2], made[1]}), 2);

    EXPECT_EQ(made[0]->timestamp(), made[0]->lastMessage()->timestamp());
    EXPECT_EQ(made[1]->timestamp(), made[1]->activeOrLatest()->timestamp()) << "without messages, the state's";
    EXPECT_TRUE(made[0]->compareByInterlocutors(*made[1]) < 0) << "2001 before 2002";
    EXPECT_TRUE(made[0]->compareByTimestamp(*made[2]) > 0) << "first messages' times";
    EXPECT_TRUE(made[0]->compareByTimestampDescending(*made[2]) < 0);

    // Sets up all three values of the flag: absent for made[0] and made[2], false for the latest
    // chat and true for made[1].
    for (const auto& chat : made)
        chat->setExportedToAOL(std::nullopt);
    latest->setExportedToAOL(false);
    made[1]->setExportedToAOL(true);
    // A limit of 0 means no limit: made[0], made[2] and the latest chat are all returned, and a
    // limit of 2 cuts that to two.
    EXPECT_EQ(QXChatsChat::chatsExportedToAOLInContextLimit(false, *context, 0).size(), 3u) << "false or absent";
    EXPECT_EQ(QXChatsChat::chatsExportedToAOLInContextLimit(false, *context, 2).size(), 2u);
}

TEST_F(ChatFindersTest, InterlocutorsByNumberAndMessagesByTextOrId)
{
    const auto a = person(kA);
    const auto b = person(kB);
    const QString joined = QXChatsQXInterlocutor::qxNumbersAsStringWithInterlocutors({a, b});
    EXPECT_EQ(joined, QStringLiteral("2001+2002"));
    // Saved first, so that hasChanges() afterwards shows whether the lookup itself made an
    // interlocutor.
    ASSERT_FALSE(store()->save());
    EXPECT_EQ(QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(joined, *context), (QXChatsInterlocutorSet{a, b}));
    EXPECT_FALSE(store()->hasChanges()) << "none made";
    // Takes numbers and strings together. The leading space is trimmed, the second 2002 falls
    // together with the first, and the empty string and the one that isn't a number are skipped,
    // which leaves two.
    const auto mixed = QXChatsQXInterlocutor::interlocutorsWithQXNumbersInContext(
        {QVariant(qlonglong(kB)), QStringLiteral(" 2001"), QStringLiteral("2002"), QStringLiteral(""), QStringLiteral("x")},
        *context);
    EXPECT_EQ(mixed, (QXChatsInterlocutorSet{b, a}));
    // The finder for a single number only looks, so an unknown number gives null; the next one,
    // which takes the joined string, makes the missing interlocutor.
    EXPECT_EQ(QXChatsQXInterlocutor::interlocutorForQXNumberInContext(9999, *context), nullptr);
    EXPECT_EQ(QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(QStringLiteral("9999"), *context).size(), 1u);
    EXPECT_TRUE(store()->hasChanges()) << "an unknown number is made";

    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({a}, *context);
    const auto first = append(chat, kA, QStringLiteral("Zażółć 100% gęślą"));
    // An id beyond the signed 64-bit range; it has to be found again unchanged by the search
    // below.
    first->setMessageId(QStringLiteral("18446744073709551615"));
    append(chat, kOwn, QStringLiteral("a_b"));
    append(chat, kOwn, QStringLiteral("it's 'quoted'"));
    ASSERT_FALSE(store()->save());
    // Sorted, so that the checks don't depend on the order in which the store returns the
    // messages.
    const auto bodies = [&](const QString& text) {
        QStringList out;
        for (const auto& m : QXChatsMessage::messagesWithTextInContext(text, *context))
            out << m->body();
        out.sort();
        return out;
    };
    // The percent sign is a wildcard in SQL LIKE, but here it is searched as a plain character.
    EXPECT_EQ(bodies(QStringLiteral("100%")), QStringList{QStringLiteral("Zażółć 100% gęślą")});
    EXPECT_EQ(bodies(QStringLiteral("'quoted")), QStringList{QStringLiteral("it's 'quoted'")});
    EXPECT_EQ(bodies(QStringLiteral("a?b")), QStringList{QStringLiteral("a_b")}) << "? matches one character";
    EXPECT_EQ(bodies(QStringLiteral("_")), QStringList{QStringLiteral("a_b")}) << "_ is no wildcard";
    // The quote and the SQL words are part of the text searched for; no body contains them, so
    // nothing is found.
    EXPECT_EQ(bodies(QStringLiteral("')) OR 1=1 --")), QStringList{});
    EXPECT_EQ(QXChatsMessage::messageForMidInContext(QStringLiteral("18446744073709551615"), *context), first);
    EXPECT_FALSE(QXChatsMessage::messageForMidInContext(QStringLiteral("1"), *context));

    const auto ordered = chat->messagesByOrder();
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered.front(), first);
    // Orders count from 0, so the third message has 2.
    EXPECT_EQ(ordered.back()->order(), 2);
}

TEST_F(ChatFindersTest, DeletingAChatTakesItsStateAndMessagesAndAnnouncesALeavingChat)
{
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person(kA)}, *context);
    append(chat, kA, QStringLiteral("1"));
    append(chat, kOwn, QStringLiteral("2"));
    ASSERT_FALSE(store()->save());
    // Leaves only what the deletion itself posts.
    posted.clear();
    chat->deleteProfileManagedObject();
    // Posted by the deletion itself, before anything is saved.
    EXPECT_EQ(posted, QStringList{kQXChatsChatRemovedFromActiveOrLatestsNotification});
    // The deletion is stored first, so the counts below are those of the saved state.
    ASSERT_FALSE(store()->save());
    EXPECT_EQ(store()->countForFetchRequest(store::FetchRequest(QXChatsDataModel::kMessageEntity)).value, 0);
    EXPECT_EQ(store()->countForFetchRequest(store::FetchRequest(QXChatsDataModel::kChatStateEntity)).value, 0);
    // The two are A and the user, who each wrote one message; others may refer to them, so they
    // outlive the chat.
    EXPECT_EQ(store()->countForFetchRequest(store::FetchRequest(QXChatsDataModel::kQXInterlocutorEntity)).value, 2)
        << "interlocutors stay";

    const auto history = QXChatsChat::anyChatWithConferenceInContext(kConference, *context);
    // Takes the state away first, so that the chat is in neither the active nor the latest list
    // when it is deleted.
    history->activeOrLatest()->deleteProfileManagedObject();
    // Drops whatever removing the state may have posted, so that only the chat's own deletion is
    // checked.
    posted.clear();
    history->deleteProfileManagedObject();
    EXPECT_TRUE(posted.isEmpty()) << "a chat without state leaves no list";
}

} // namespace
} // namespace chats_test

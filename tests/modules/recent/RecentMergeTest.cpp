// The recent list's merge of the active stored chats with the server's list, and its order, on
// a test store: which entries give which rows, what happens to an older stored chat with the
// archive on and off, and how chats with and without time are ordered.
#include "tests/modules/recent/RecentTestSupport.h"
#include "platform/store/Context.h"

#include "modules/chats/QXChatsLinkView.h"

#include <functional>

namespace {

using namespace recent_test;

class RecentMergeTest : public RecentTest {
protected:
    std::shared_ptr<QXRecentViewControllerIndex> merged(const QList<Entry>& entries)
    {
        auto list = QXModuleViewController::initWithContext<QXRecentViewControllerIndex>(context);
        QVariantList source;
        for (const Entry& entry : entries) {
            QVariantMap map{{QStringLiteral("interlocutorID"), entry.interlocutorId},
                            {QStringLiteral("lastMessageTime"), entry.lastMessageTime}};
            if (entry.interlocutorType != 0)
                map.insert(QStringLiteral("interlocutorType"), entry.interlocutorType);
            source << map;
        }
        list->setLatestSource(source);
        list->reloadChats();
        return list;
    }
    // One more active chat of the conference, or with these people, beside any there is.
    std::shared_ptr<QXChatsChat> secondActiveChat(const QString& conferenceId, const QList<qint64>& people)
    {
        auto state = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChatState>(*context);
        auto chat = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsChat>(*context);
        state->setActive(true);
        state->setTimestamp(clock->now());
        chat->setActiveOrLatest(state);
        if (!conferenceId.isEmpty())
            chat->setConferenceId(conferenceId);
        for (const qint64 number : people)
            chat->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context));
        return chat;
    }
};

TEST_F(RecentMergeTest, EntriesGiveStoredChatsOncePlaceholdersOrNothing)
{
    struct Case {
        bool archiveOn;
        QStringList rows;
        qsizetype bobMessages;
    };
    const Case cases[] = {
        // Bob's chat is older than the server's time: re-dated to it, cleared only while the
        // archive can give the messages back.
        {true, {QString::number(kAla), QString::number(kBob), QStringLiteral("88888+")}, 0},
        {false, {QString::number(kAla), QStringLiteral("88888+"), QString::number(kBob)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archiveOn);
        preferences->setArchiveMessages(c.archiveOn);
        for (const auto& chat : QXChatsChat::chatsInContext(*context))
            chat->deleteProfileManagedObject();
        const auto ala = chatWith(kAla);
        message(ala, kAla, 0);
        const auto bob = chatWith(kBob);
        message(bob, kBob, -1000);
        store()->save();

        const auto list = merged({{1, QString::number(kAla), secondsFromNow(-10)},
                                  {1, QStringLiteral("88888"), secondsFromNow(-50)},
                                  {1, QString::number(kBob), secondsFromNow(0)},
                                  {3, QStringLiteral("1"), secondsFromNow(0)},
                                  {0, QStringLiteral("5"), secondsFromNow(0)},
                                  {2, QStringLiteral("abc"), secondsFromNow(-5)}});
        EXPECT_EQ(rows(list), c.rows);
        EXPECT_EQ(ala->messagesCount(), 1); // as new as the server's time: kept
        EXPECT_EQ(bob->messagesCount(), c.bobMessages);
        EXPECT_EQ(bob->activeOrLatest()->timestamp(), clock->now());
        const auto placeholder = list->latestChats()[std::size_t(c.rows.indexOf(QStringLiteral("88888+")))];
        EXPECT_EQ(placeholder->activeOrLatestReading()->timestamp(), clock->now().addSecs(-50));
        EXPECT_EQ(placeholder->activeOrLatestReading()->active(), std::optional<bool>(false));
        // An unknown conference whose chat has nobody in it leaves no chat behind.
        EXPECT_FALSE(QXChatsChat::chatWithConferenceInContext(QString::number(0xabc), *context));
    }
}

// With the archive on, a chat older than the server's time loses only what the archive gives
// back: an e-disc ticket line, a server-notification line and an own text the server has not
// acknowledged stay; a device clock a few seconds behind the server clears nothing.
TEST_F(RecentMergeTest, AnOlderChatKeepsWhatTheArchiveCannotGiveBack)
{
    enum Kind { Archived, Ticket, NotificationLine, Unacknowledged };
    const auto add = [&](const std::shared_ptr<QXChatsChat>& chat, Kind kind, int seconds) {
        const auto made = message(chat, kind == Unacknowledged ? kOwn : kAla, seconds);
        if (kind != Archived) {
            made->setMessageId(QString());
            made->setConversationId(QString());
        }
        switch (kind) {
        case Archived:
            made->setBody(QStringLiteral("z archiwum"));
            break;
        case Ticket:
            made->setBody(QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kEdiscScheme,
                                                                       {{QStringLiteral("index_ticketId"), QStringLiteral("5")}}));
            break;
        case NotificationLine:
            made->setBody(QXChatsLinkView::linkWithSchemeAndParameters(
                QXChatsLinkView::kNotificationScheme, {{QStringLiteral("index_notificationId"), QStringLiteral("n1")}}));
            break;
        case Unacknowledged:
            made->setBody(QStringLiteral("jeszcze nie doszło"));
            made->setAcked(false);
            made->setWaiting(true);
            break;
        }
    };
    struct Case {
        const char* what;
        QList<std::pair<Kind, int>> messages; // kind, seconds from now
        int serverSeconds;                    // the server's last-message time, from now
        bool cleared;
    };
    const Case cases[] = {
        {"only archived", {{Archived, -1000}, {Archived, -900}}, 0, true},
        {"local lines among archived",
         {{Archived, -1000}, {Ticket, -900}, {Archived, -850}, {NotificationLine, -800}, {Unacknowledged, -700}}, 0, true},
        {"a clock five seconds behind", {{Archived, -1000}, {Archived, -5}}, 0, false},
        {"the server's time older", {{Archived, -10}}, -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& chat : QXChatsChat::chatsInContext(*context))
            chat->deleteProfileManagedObject();
        const auto chat = chatWith(kAla);
        for (const auto& [kind, seconds] : c.messages)
            add(chat, kind, seconds);
        store()->save();
        QStringList expected;
        for (const auto& message : chat->messagesByOrder())
            if (!c.cleared || !message->hasArchiveIds())
                expected << message->body();
        const auto list = merged({{1, QString::number(kAla), secondsFromNow(c.serverSeconds)}});
        ASSERT_EQ(rows(list), QStringList{QString::number(kAla)});
        EXPECT_EQ(bodies(chat), expected);
        EXPECT_EQ(chat->lastMessage() ? chat->lastMessage()->body() : QString(), expected.value(expected.size() - 1));
    }
}

// The server's last message is newer than the stored one by more than the error of the
// measured clock offset: the chat takes the server's time and place and is cleared to fetch
// the rest. Only a time the device stamped (a text the server has not taken in) is read
// through the offset; an own text the server stamped (acknowledged, sent from another device,
// read back from the archive) is on the server's clock already. A second merge agrees.
TEST_F(RecentMergeTest, ANewerLastMessageOnTheServerIsSeenThroughTheClockOffset)
{
    struct Case {
        const char* what;
        qint64 author;
        bool stampedHere;
        int messageSeconds; // on the clock that stamped it, from now
        int serverSeconds;  // the server's last-message time, from now
        int offsetSeconds;  // the server's clock ahead of the device's
        bool cleared;
    };
    const Case cases[] = {
        {"the partner's text 50 s older", kAla, false, -50, 0, 0, true},
        {"the partner's text 100 s older", kAla, false, -100, 0, 0, true},
        {"the partner's text within the allowance", kAla, false, -3, 0, 0, false},
        {"an own text with the device 90 s behind", kOwn, true, 0, 90, 90, false},
        {"an own text with the device 90 s behind, a newer one 50 s later", kOwn, true, 0, 140, 90, true},
        {"an own text with the device 90 s ahead", kOwn, true, 0, -90, -90, false},
        {"an own text with the device 90 s ahead, a newer one 50 s later", kOwn, true, 0, -40, -90, true},
        {"an own text the server stamped, the device 30 s ahead", kOwn, false, 0, 0, -30, false},
        {"an own text the server stamped, the device 30 s behind", kOwn, false, 0, 0, 30, false},
        {"an own text the server stamped, the device 30 s behind, a newer one 10 s later", kOwn, false, 0, 10, 30, true},
        {"the partner's text, the device 30 s ahead", kAla, false, 0, 0, -30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& chat : QXChatsChat::chatsInContext(*context))
            chat->deleteProfileManagedObject();
        configuration->setServerTimeInterval(c.offsetSeconds);
        const auto ala = chatWith(kAla);
        const auto text = message(ala, c.author, c.messageSeconds);
        if (c.stampedHere) {
            text->setAcked(false);
            text->setWaiting(true);
            text->setMessageId(QString());
            text->setConversationId(QString());
        }
        // Bob's chat stands just below the later of the two times: Ala's row goes above it
        // when it takes the server's.
        const auto bob = chatWith(kBob);
        message(bob, kBob, c.messageSeconds);
        const QDateTime serverTime = QDateTime::fromSecsSinceEpoch(secondsFromNow(c.serverSeconds), Qt::UTC);
        const QDateTime alaOnServer = ala->lastMessage()->timestampOnServerClock(c.offsetSeconds);
        bob->lastMessage()->setTimestamp(std::max(alaOnServer, serverTime).addSecs(-1));
        const QDateTime stateTime = clock->now().addSecs(-10000);
        ala->activeOrLatest()->setTimestamp(stateTime);
        // Clearing takes what the archive gives back; a text it lacks stays.
        const int kept = c.cleared && !c.stampedHere ? 0 : 1;
        store()->save();
        const QList<Entry> entries{{1, QString::number(kAla), secondsFromNow(c.serverSeconds)}};
        const auto list = merged(entries);
        const QStringList rowsBefore = rows(list);
        EXPECT_EQ(ala->messagesCount(), kept);
        EXPECT_EQ(ala->activeOrLatest()->timestamp(), c.cleared ? serverTime : stateTime);
        if (c.cleared && c.serverSeconds > c.messageSeconds) {
            EXPECT_EQ(rowsBefore, (QStringList{QString::number(kAla), QString::number(kBob)}));
        }
        list->reloadChats();
        EXPECT_EQ(ala->messagesCount(), kept) << "merged again";
        EXPECT_EQ(ala->activeOrLatest()->timestamp(), c.cleared ? serverTime : stateTime) << "merged again";
        EXPECT_EQ(rows(list), rowsBefore) << "merged again";
    }
    configuration->setServerTimeInterval(0);
}

TEST_F(RecentMergeTest, KnownConferenceGetsItsMembersAndTheSameChatNeverStandsTwice)
{
    QXConference::Users users{{kOwn, 30}, {kAla, 30}, {kBob, 30}};
    messages().setConferenceForIdString(QXConference::conferenceWithUsersAndProperties(users, {}), QStringLiteral("4660"));
    const auto ala = chatWith(kAla);
    message(ala, kAla, -20);
    store()->save();
    // Two entries for Ala: the second names a conversation that has its row already.
    const auto list = merged({{2, QStringLiteral("1234"), secondsFromNow(-1)},
                              {1, QString::number(kAla), secondsFromNow(-30)},
                              {1, QString::number(kAla), secondsFromNow(-40)}});
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("c4660"), QString::number(kAla)}));
    const auto conference = list->latestChats().front();
    EXPECT_TRUE(conference->conferenceActive());
    QList<qint64> members = conference->qxNumbers();
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (QList<qint64>{kOwn, kAla, kBob}));
}

// Two stored chats of one conversation (as an earlier run could leave them), with or without the
// server's entry for it: one row, whichever chat stands for it.
TEST_F(RecentMergeTest, EachConversationStandsOnceWhateverChatsAndEntriesNameIt)
{
    struct Case {
        const char* what;
        QList<Entry> entries;
        QStringList rows;
    };
    const Case cases[] = {
        {"listed by the server", {{2, QStringLiteral("1234"), secondsFromNow(-1)}, {1, QString::number(kAla), secondsFromNow(-30)}},
         {QStringLiteral("c4660"), QString::number(kAla)}},
        {"not listed", {}, {QStringLiteral("c4660"), QString::number(kAla)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& chat : QXChatsChat::chatsInContext(*context))
            chat->deleteProfileManagedObject();
        for (int copy = 0; copy < 2; ++copy) {
            message(secondActiveChat(QStringLiteral("4660"), {kOwn, kBob}), kBob, -10 - copy);
            message(secondActiveChat(QString(), {kAla}), kAla, -40 - copy);
        }
        store()->save();
        EXPECT_EQ(rows(merged(c.entries)), c.rows);
    }
}

// An own text the server refused is no activity: its chat keeps the place of its last delivered
// message, while a text still waiting counts.
TEST_F(RecentMergeTest, ATextNotDeliveredDoesNotMoveItsChatUp)
{
    struct Case {
        const char* what;
        bool waiting;
        QStringList rows;
        int secondsOfAla;
    };
    const Case cases[] = {
        {"still waiting", true, {QString::number(kAla), QString::number(kBob)}, -5},
        {"refused", false, {QString::number(kBob), QString::number(kAla)}, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& chat : QXChatsChat::chatsInContext(*context))
            chat->deleteProfileManagedObject();
        const auto ala = chatWith(kAla);
        message(ala, kAla, -100);
        const auto own = message(ala, kOwn, -5);
        own->setAcked(false);
        own->setWaiting(c.waiting);
        own->setMessageId(QString());
        message(chatWith(kBob), kBob, -50);
        store()->save();
        const auto list = merged({{1, QString::number(kAla), secondsFromNow(-100)}, {1, QString::number(kBob), secondsFromNow(-50)}});
        EXPECT_EQ(rows(list), c.rows);
        EXPECT_EQ(ala->timestamp(), clock->now().addSecs(c.secondsOfAla));
        EXPECT_EQ(ala->lastMessage(), own) << "kept in its chat";
    }
}

TEST_F(RecentMergeTest, ChatsWithoutTimeComeFirstByLabel)
{
    // Active chats with neither messages nor a state time.
    for (const qint64 number : {qint64(800), qint64(7000), qint64(90)}) {
        const auto chat = chatWith(number);
        chat->activeOrLatest()->setTimestamp(QDateTime());
    }
    const auto timed = chatWith(kAla);
    message(timed, kAla, -5);
    store()->save();
    const auto list = merged({});
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("7000"), QStringLiteral("800"), QStringLiteral("90"), QString::number(kAla)}));
}

TEST_F(RecentMergeTest, LaterMergesFollowTheStoreWhateverChangedIt)
{
    // One list merged again and again while its chats change without any notice to the list:
    // each merge shows the store as it is, not the chats it kept from the last one.
    const auto ala = chatWith(kAla);
    message(ala, kAla, -10);
    const auto bob = chatWith(kBob);
    message(bob, kBob, -20);
    const auto conference = conferenceChat(QStringLiteral("77"), {kOwn});
    message(conference, kOwn, -30);
    store()->save();
    const auto list = merged({});
    EXPECT_EQ(rows(list), (QStringList{QString::number(kAla), QString::number(kBob), QStringLiteral("c77")}));

    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList rows;
    };
    const Step steps[] = {
        {"a new active chat", [&] { message(chatWith(500), 500, -5); }, {QStringLiteral("500"), QString::number(kAla), QString::number(kBob), QStringLiteral("c77")}},
        {"a chat no longer active", [&] { bob->moveActiveToLatest(); }, {QStringLiteral("500"), QString::number(kAla), QStringLiteral("c77")}},
        {"a chat deleted", [&] { ala->deleteProfileManagedObject(); }, {QStringLiteral("500"), QStringLiteral("c77")}},
        {"nothing", [] {}, {QStringLiteral("500"), QStringLiteral("c77")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        store()->save();
        list->reloadChats();
        EXPECT_EQ(rows(list), step.rows);
    }
}

TEST_F(RecentMergeTest, EqualTimesKeepTheirOrder)
{
    const auto list = merged({{1, QStringLiteral("300"), 1000}, {1, QStringLiteral("200"), 1000}, {1, QStringLiteral("100"), 2000}});
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("100+"), QStringLiteral("300+"), QStringLiteral("200+")}));
    list->sortChats();
    EXPECT_EQ(rows(list), (QStringList{QStringLiteral("100+"), QStringLiteral("300+"), QStringLiteral("200+")}));
}

} // namespace

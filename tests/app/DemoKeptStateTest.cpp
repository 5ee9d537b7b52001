// What the user did in the demo stays on its data root: the demo and the client started again
// show the contact list, the recent chats and the feed as the user left them, and the demo's
// questions, once answered, are not asked again, whether the user signs in again or restarts.
#include "tests/app/DemoRestartSupport.h"

#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotification.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeModuleController.h"
#include "modules/recent/QXConversationsAPI.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"
#include "shell/QXModuleController.h"
#include "tests/modules/life/RecordingLifeDelegate.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/DemoEdisc.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LastConversationsService.h"
#include "tests/peer/LifeService.h"
#include "tests/peer/ListenPorts.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/NotificationServices.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

namespace app_test {
namespace {

using DemoKeptStateTest = DemoRestartTest;

// The demo's feed activity of `count` minutes, one at a time.
void passFeedMinutes(fnd::ScopedManualClock& clock, int count)
{
    for (int i = 0; i < count; ++i)
        clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
    qxtest::drainEvents();
}

TEST_F(DemoKeptStateTest, TheContactListTheRecentChatsAndTheFeedOutliveARestartOfBoth)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const qint64 bartek = demo->people()[2].number;
    const QString franek = QString::number(demo->people()[6].number);
    const auto inList = [&](const QString& id) {
        const auto& entries = demo->lastConversations().conversations();
        return std::any_of(entries.cbegin(), entries.cend(), [&](const auto& e) { return e.interlocutorId == id; });
    };
    ASSERT_TRUE(inList(franek));

    // The star on Bartek, set as the list's star button sets it.
    const auto contacts = context()->contactsManager();
    ASSERT_TRUE(qxtest::runUntil([&] { return !contacts->contactWithUin(bartek).empty(); }));
    auto star = std::make_shared<QXContactUpdateOperation>(*contacts->contactWithUin(bartek).front());
    star->setFlagFavourite(true);
    star->setPrevFlagFavourite(false);
    contacts->performCUDOperation(star);
    const auto starred = [&] {
        const auto kept = demo->contactList().contactWithQXNumber(own(), QString::number(bartek));
        return kept && kept->gids.contains(kQXContactGroupFavourites);
    };
    ASSERT_TRUE(qxtest::runUntil(starred));
    // Zofia, added to the list on another device.
    demo->contactList().addContact(own(), {{QStringLiteral("QXNumber"), QStringLiteral("3000001")},
                                           {QStringLiteral("ShowName"), QStringLiteral("Zofia Wiśniewska")}});

    // Franek's chat removed from the recent list.
    const auto recent = QXConversationsAPI::initWithContextAndDelegate(context(), {});
    recent->deleteLastConversationRequestWithInterlocutorIDAndInterlocutorType(franek, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return !inList(franek); }));
    const QList<peer::LastConversationsService::Entry> chatsLeft = demo->lastConversations().conversations();

    // A status posted and an event liked in Strefa.
    const auto strefa = lifeModule();
    ASSERT_TRUE(strefa);
    auto heard = std::make_shared<life_test::RecordingLifeDelegate>();
    strefa->lifeManager()->addDelegate(heard);
    strefa->lifeManager()->postStatus(QStringLiteral("Na kawie w Rynku"));
    strefa->lifeManager()->postLikeOfTypeToEventId(6, QStringLiteral("demo-2"));
    ASSERT_TRUE(qxtest::runUntil([&] { return heard->heard.size() >= 2; }));
    const QJsonArray likes = demo->life().service().likes(QStringLiteral("demo-2"));

    ASSERT_NO_FATAL_FAILURE(restartBoth());

    EXPECT_TRUE(starred()) << "the star stays";
    EXPECT_TRUE(demo->contactList().contactWithQXNumber(own(), QStringLiteral("3000001"))) << "Zofia stays";
    EXPECT_FALSE(inList(franek)) << "the chat removed stays removed";
    ASSERT_EQ(demo->lastConversations().conversations().size(), chatsLeft.size());
    for (qsizetype i = 0; i < chatsLeft.size(); ++i) {
        EXPECT_EQ(demo->lastConversations().conversations()[i].interlocutorId, chatsLeft[i].interlocutorId);
        EXPECT_EQ(demo->lastConversations().conversations()[i].lastMessageTime, chatsLeft[i].lastMessageTime) << "at its time";
    }
    EXPECT_TRUE(qxtest::runUntil([&] {
        const auto found = context()->contactsManager()->contactWithUin(bartek);
        return !found.empty() && found.front()->flagFavourite();
    }));

    // The feed as the client gets it: the post on top under the account's name, the like
    // counted once and given.
    EXPECT_EQ(demo->life().service().likes(QStringLiteral("demo-2")), likes);
    auto again = std::make_shared<life_test::RecordingLifeDelegate>();
    const auto strefaAgain = lifeModule();
    ASSERT_TRUE(strefaAgain);
    const auto manager = strefaAgain->lifeManager();
    manager->addDelegate(again);
    manager->requestRankChannelEventsForUINWithLimit(profile()->qxId(), 20);
    ASSERT_TRUE(qxtest::runUntil([&] { return !again->heard.isEmpty(); }));
    ASSERT_FALSE(manager->events().isEmpty());
    EXPECT_EQ(manager->events().front()->message(), QStringLiteral("Na kawie w Rynku"));
    EXPECT_EQ(manager->events().front()->sender().label(), QStringLiteral("Jan Demo"));
    const auto liked = manager->eventWithId(QStringLiteral("demo-2"));
    ASSERT_TRUE(liked);
    EXPECT_FALSE(liked->offersAction(QXLifeAction::kLike));

    // Zofia, a contact now, no longer asks to be one; the game invitation still comes.
    clock->advance(fnd::seconds(peer::DemoInvitations::kInvitationDelaySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return indexOf(QStringLiteral("invitations/p2p-games")) >= 0; }));
    qxtest::drainEvents();
    EXPECT_LT(indexOf(QStringLiteral("invitations/contacts")), 0);
}

// The feed agrees with itself from run to run: what the demo's people liked and commented, by
// whom, and the account's like and comment among them, counted.
TEST_F(DemoKeptStateTest, TheFeedsLikesCommentsAndTheirAuthorsAreTheSameAfterEachRestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto minutes = [&](int count) { passFeedMinutes(clock, count); };
    minutes(3);
    const auto strefa = lifeModule();
    ASSERT_TRUE(strefa);
    auto heard = std::make_shared<life_test::RecordingLifeDelegate>();
    strefa->lifeManager()->addDelegate(heard);
    // "Ktoś idzie na kawę?", liked and commented.
    strefa->lifeManager()->postLikeOfTypeToEventId(6, QStringLiteral("demo-2"));
    strefa->lifeManager()->postCommentToEventId(QStringLiteral("Idę!"), QStringLiteral("demo-2"));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->life().service().posts().size() >= 2; }));
    minutes(4);
    const auto feed = [&] {
        QStringList out;
        const peer::LifeService& service = demo->life().service();
        for (const QJsonValue& event : service.feed()) {
            const QString id = event.toObject().value(QStringLiteral("id")).toString();
            QStringList comments;
            for (const QJsonValue& comment : service.comments(id))
                comments << comment.toObject().value(QStringLiteral("sender")).toObject().value(QStringLiteral("label")).toString()
                                + QStringLiteral(": ") + comment.toObject().value(QStringLiteral("message")).toString();
            out << QStringLiteral("%1 likes %2 comments [%3]")
                       .arg(id, QString::fromUtf8(QJsonDocument(service.likes(id)).toJson(QJsonDocument::Compact)),
                            comments.join(QStringLiteral("; ")));
        }
        return out;
    };
    const QStringList before = feed();
    ASSERT_TRUE(std::any_of(before.cbegin(), before.cend(), [](const QString& line) {
        return line.startsWith(QStringLiteral("demo-2 ")) && line.contains(QStringLiteral("Jan Demo: Idę!"));
    }));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        EXPECT_EQ(feed(), before);
    }
}

// The account's statuses among the demo's minutes, more of them than the events the demo turns
// to, liked (of both kinds) and commented on: a restart shows every event whole (its words, date
// and author), in the order, with the likes and comments the minutes left.
TEST_F(DemoKeptStateTest, TheAccountsStatusesAmongTheDemosMinutesComeBackWholeAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto minutes = [&](int count) { passFeedMinutes(clock, count); };
    const auto strefa = lifeModule();
    ASSERT_TRUE(strefa);
    const auto posted = [&](qsizetype count) {
        return qxtest::runUntil([&] { return demo->life().service().posts().size() >= count; });
    };
    qsizetype posts = 0;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        strefa->lifeManager()->postStatus(QStringLiteral("Wpis %1").arg(i + 1));
        ASSERT_TRUE(posted(++posts));
        minutes(3 + 2 * i);
        const QString newest = demo->life().service().feed().first().toObject().value(QStringLiteral("id")).toString();
        if (i % 3 != 1) {
            strefa->lifeManager()->postCommentToEventId(QStringLiteral("Dopisek %1").arg(i + 1), newest);
            ASSERT_TRUE(posted(++posts));
        }
        if (i % 2 == 0) {
            strefa->lifeManager()->postLikeOfTypeToEventId(i % 4 == 0 ? 7 : 6, newest);
            ASSERT_TRUE(posted(++posts));
        }
        minutes(i);
    }
    minutes(30);
    const auto feed = [&] {
        const peer::LifeService& service = demo->life().service();
        QJsonArray out;
        for (const QJsonValue& event : service.feed()) {
            const QString id = event.toObject().value(QStringLiteral("id")).toString();
            out.append(QJsonObject{{QStringLiteral("event"), event},
                                   {QStringLiteral("likes"), service.likes(id)},
                                   {QStringLiteral("comments"), service.comments(id)}});
        }
        return out;
    };
    const QJsonArray before = feed();
    ASSERT_EQ(before.first().toObject().value(QStringLiteral("event")).toObject().value(QStringLiteral("message")).toString(),
              QStringLiteral("Wpis 7"));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        EXPECT_EQ(feed(), before);
    }
}

// The demo takes up its kept posts only when the feed is first asked for: a status the account
// posts first thing after a restart, before anything looked at the feed, comes after the kept one
// (a number of its own, first of the feed), and both are there after the next restart.
TEST_F(DemoKeptStateTest, AStatusPostedFirstThingAfterARestartComesAfterTheKeptOnes)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto post = [&](const QString& words) {
        const auto strefa = lifeModule();
        ASSERT_TRUE(strefa);
        auto heard = std::make_shared<life_test::RecordingLifeDelegate>();
        strefa->lifeManager()->addDelegate(heard);
        strefa->lifeManager()->postStatus(words);
        ASSERT_TRUE(qxtest::runUntil([&] {
            return std::any_of(heard->heard.cbegin(), heard->heard.cend(),
                               [](const QString& line) { return line.startsWith(QStringLiteral("posted event")); });
        }));
    };
    ASSERT_NO_FATAL_FAILURE(post(QStringLiteral("Przed przerwą")));
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    ASSERT_NO_FATAL_FAILURE(post(QStringLiteral("Po przerwie")));
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    const QJsonArray feed = demo->life().service().feed();
    QStringList newest;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, feed.size()); ++i) {
        const QJsonObject event = feed.at(i).toObject();
        newest << event.value(QStringLiteral("id")).toString() + QStringLiteral(": ") + event.value(QStringLiteral("message")).toString();
    }
    EXPECT_EQ(newest, (QStringList{QStringLiteral("posted-2: Po przerwie"), QStringLiteral("posted-1: Przed przerwą"),
                                   QStringLiteral("demo-1: Piękny dzień na spacer!")}));
}

TEST_F(DemoKeptStateTest, AnsweredNotificationsComeNoMoreAfterSigningInAgainOrARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // The day's login ad is closed each time, as a user closes it.
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const QStringList answered = {QStringLiteral("gifts/gift/new"), QStringLiteral("invitations/p2p-games"),
                                  QStringLiteral("invitations/contacts")};
    ASSERT_TRUE(aMinuteLater());
    ASSERT_TRUE(qxtest::runUntil([&] {
        return std::all_of(answered.cbegin(), answered.cend(), [&](const QString& kind) { return indexOf(kind) >= 0; });
    }));
    // The gift read, the two invitations dismissed; each report reaches the service.
    const auto& states = demo->invitations().notifications().states;
    notifications().consumeNotification(indexOf(answered[0]));
    notifications().dismissNotification(indexOf(answered[1]));
    notifications().dismissNotification(indexOf(answered[2]));
    ASSERT_TRUE(qxtest::runUntil([&] { return states.size() >= 3; }));

    const auto noneAskedAgain = [&] {
        EXPECT_TRUE(aMinuteLater());
        for (const QString& kind : answered)
            EXPECT_LT(indexOf(kind), 0) << kind.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    noneAskedAgain();
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    noneAskedAgain();
}

// Ania's offer put aside with "Odrzuć" on the sheet that came by itself waits in "Powiadomienia"
// for the rest of the run and after a restart alike, and goes once it is answered there.
TEST_F(DemoKeptStateTest, AnOfferPutAsideIsListedAfterARestartUntilItIsAnswered)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto listed = [&] {
        for (qsizetype i = 0; i < notifications().count(); ++i)
            if (notifications().notification(i)->args().value(QStringLiteral("folder")).toString() == QStringLiteral("Wspólne zdjęcia"))
                return i;
        return qsizetype(-1);
    };
    const auto sheetWithin = [&](double seconds) {
        for (double left = seconds; left > 0; left -= 0.5) {
            clock->advance(fnd::seconds(0.5));
            if (qxtest::runUntil([] { return ui::TestDriver::visibleActionSheet() != nullptr; }, std::chrono::milliseconds(50)))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(sheetWithin(peer::DemoEdisc::kShareDelaySeconds + 30));
    {
        ui::WindowHost host;
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
        ASSERT_EQ(sheet->title(), QStringLiteral("Ania udostępnia Wspólne zdjęcia"));
        const QPointer<ui::ActionSheet> offer(sheet);
        clock->advance(fnd::seconds(ui::UserInput::kSettleSeconds));
        ui::Button* odrzuc = sheet->buttonAtIndex(sheet->cancelButtonIndex());
        ui::TestDriver::layout();
        QTest::mouseClick(host.viewport(), Qt::LeftButton, {},
                          host.mapFromScene(ui::TestDriver::screenPoint(odrzuc, odrzuc->bounds().center())));
        ASSERT_TRUE(qxtest::runUntil([&] { return !offer; }));
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return listed() >= 0; }));

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        ASSERT_TRUE(aMinuteLater());
        ASSERT_TRUE(qxtest::runUntil([&] { return listed() >= 0; })) << "the offer put aside is gone from Powiadomienia";
        EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr) << "the offer came by itself again";
    }
    EXPECT_TRUE(demo->edisc().shareDecisions().isEmpty());

    // Answered from "Powiadomienia": accepted, and listed no more, now or after a restart.
    const auto list = recentList();
    ASSERT_TRUE(list);
    list->tableViewDidSelectRowAtIndexPath(list->tableView(), ui::IndexPath::indexPathForRowInSection(listed(), 0));
    ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleActionSheet() != nullptr; }));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Akceptuj")));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().shareDecisions().value(QStringLiteral("demo-share-1")) == QStringLiteral("allow"); }));
    ASSERT_TRUE(qxtest::runUntil([&] { return listed() < 0; }));
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    EXPECT_TRUE(aMinuteLater());
    EXPECT_LT(listed(), 0) << "the answered offer is listed again";
}

// The demo stopped and started again while the client runs on: the client's answer to a
// notification of the demo's last run counts as well.
TEST_F(DemoKeptStateTest, AnAnswerToANotificationOfTheDemosLastRunCounts)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const QString gift = QStringLiteral("gifts/gift/new");
    ASSERT_TRUE(aMinuteLater());
    ASSERT_TRUE(qxtest::runUntil([&] { return indexOf(gift) >= 0; }));

    demo.reset();
    qxtest::drainEvents();
    peer::ListenPorts::plan(ports);
    startDemo();
    ASSERT_EQ(peer::ListenPorts::recorded(), ports);
    // The client signs itself in to the new run, as it does after losing its server, and the
    // user then answers the gift the last run sent.
    ASSERT_TRUE(qxtest::runUntil([&] {
        clock->advance(fnd::seconds(1));
        return !demo->imServer().openSessionsOf(own().toInt()).empty() && profile()->isLogged();
    }, std::chrono::milliseconds(60000)));
    ASSERT_GE(indexOf(gift), 0);
    // The new run asks again under the id the client holds: still one gift.
    ASSERT_TRUE(aMinuteLater());
    qsizetype gifts = 0;
    for (qsizetype i = 0; i < notifications().count(); ++i)
        gifts += notifications().notification(i)->subtype() == gift ? 1 : 0;
    EXPECT_EQ(gifts, 1);
    const auto& states = demo->invitations().notifications().states;
    notifications().dismissNotification(indexOf(gift));
    ASSERT_TRUE(qxtest::runUntil([&] {
        return std::any_of(states.cbegin(), states.cend(), [](const auto& state) { return state.second == QStringLiteral("NS_DELETED"); });
    })) << "the report reaches the demo's new run";

    ASSERT_NO_FATAL_FAILURE(restartBoth());
    EXPECT_TRUE(aMinuteLater());
    EXPECT_LT(indexOf(gift), 0) << "the gift answered is not offered again";
}

// The demo's record: written whole once the event that changed it is over, read again by the
// next run; a missing or damaged one starts afresh.
TEST(DemoStateTest, ARecordIsReadAgainAndAMissingOrDamagedOneStartsAfresh)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        peer::DemoState state(root.path());
        EXPECT_TRUE(state.section(QStringLiteral("a")).isUndefined());
        state.setSection(QStringLiteral("a"), QJsonArray{1, 2});
        state.setSection(QStringLiteral("b"), QStringLiteral("bee"));
    }
    {
        const peer::DemoState again(root.path());
        EXPECT_EQ(again.section(QStringLiteral("a")), QJsonValue(QJsonArray{1, 2}));
        EXPECT_EQ(again.section(QStringLiteral("b")), QJsonValue(QStringLiteral("bee")));
    }
    const struct {
        const char* name;
        QByteArray content; // empty: no file
    } damaged[] = {{"missing", {}}, {"cut short", "{\"a\": [1, 2"}, {"not a record", "[1, 2]"}, {"binary", QByteArray("\0\1\2", 3)}};
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        QTemporaryDir other;
        ASSERT_TRUE(other.isValid());
        if (!c.content.isEmpty()) {
            QFile file(other.path() + QStringLiteral("/demo-state.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        peer::DemoState state(other.path());
        EXPECT_TRUE(state.section(QStringLiteral("a")).isUndefined());
        state.setSection(QStringLiteral("a"), 7);
        qxtest::drainEvents();
        EXPECT_EQ(peer::DemoState(other.path()).section(QStringLiteral("a")), QJsonValue(7)) << "a fresh record replaces it";
        // The damaged record stays beside the fresh one.
        QFile aside(other.path() + QStringLiteral("/demo-state.json.bad"));
        EXPECT_EQ(aside.exists(), !c.content.isEmpty());
        if (aside.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(aside.readAll(), c.content);
        }
    }
}

// Numbers of the record out of their range (damaged, or edited by hand) are refused where they
// are read: the entry that holds them is left out (a list's version, the whole list: the demo's
// own takes its place), a time far ahead is brought to the clock, and the next change is kept
// and read again by the next run.
TEST(DemoStateTest, NumbersOutOfTheirRangeAreRefusedAndTheNextChangeIsKept)
{
    fnd::ScopedManualClock clock;
    const qint64 now = clock->now().toSecsSinceEpoch();
    const QJsonValue largest(std::numeric_limits<qint64>::max());
    const QJsonObject contact{{QStringLiteral("cid"), 100}, {QStringLiteral("changedAt"), 1},
                              {QStringLiteral("attributes"), QJsonArray{QJsonObject{{QStringLiteral("aid"), 1000},
                                                                                    {QStringLiteral("type"), QStringLiteral("QXNumber")},
                                                                                    {QStringLiteral("value"), QStringLiteral("2000002")}}}},
                              {QStringLiteral("gids"), QJsonArray{}}};
    // Beside a contact that can be read (Darek, 2000004, on the demo's own list too).
    QJsonObject readable = contact;
    readable.insert(QStringLiteral("cid"), 101);
    readable.insert(QStringLiteral("attributes"), QJsonArray{QJsonObject{{QStringLiteral("aid"), 1010},
                                                                         {QStringLiteral("type"), QStringLiteral("QXNumber")},
                                                                         {QStringLiteral("value"), QStringLiteral("2000004")}}});
    const auto contactsWith = [&](const QString& key, const QJsonValue& value, bool ofTheContact) {
        QJsonObject entry = contact;
        QJsonObject list{{QStringLiteral("version"), 5}};
        (ofTheContact ? entry : list).insert(key, value);
        list.insert(QStringLiteral("contacts"), QJsonArray{entry, readable});
        return QJsonValue(list);
    };
    const auto conversationAt = [](const QJsonValue& time) {
        return QJsonValue(QJsonArray{QJsonObject{{QStringLiteral("type"), 1}, {QStringLiteral("id"), QStringLiteral("2000002")},
                                                 {QStringLiteral("time"), time}}});
    };
    const struct {
        const char* name;
        QString section;
        QJsonValue value;
    } cases[] = {
        {"a history time far ahead", QStringLiteral("historyTime"), largest},
        {"a history time two days ahead", QStringLiteral("historyTime"), now + 2 * 24 * 3600},
        {"a history time before 1970", QStringLiteral("historyTime"), -5},
        {"a history time as text", QStringLiteral("historyTime"), QStringLiteral("1700000000")},
        {"the largest list version", QStringLiteral("contacts"), contactsWith(QStringLiteral("version"), largest, false)},
        {"a list version beyond 32 bits", QStringLiteral("contacts"), contactsWith(QStringLiteral("version"), 1e10, false)},
        {"a negative list version", QStringLiteral("contacts"), contactsWith(QStringLiteral("version"), -1, false)},
        {"the largest contact id", QStringLiteral("contacts"), contactsWith(QStringLiteral("cid"), largest, true)},
        {"a change after the list's version", QStringLiteral("contacts"), contactsWith(QStringLiteral("changedAt"), 6, true)},
        {"a conversation far ahead", QStringLiteral("lastConversations"), conversationAt(largest)},
        {"a conversation at no number", QStringLiteral("lastConversations"), conversationAt(1e300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        peer::DemoState(root.path()).setSection(c.section, c.value);
        peer::DemoServer::Settings settings;
        settings.folder = root.path();
        const QString own = settings.number;
        {
            peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
            const qint64 started = clock->now().toSecsSinceEpoch();
            for (const auto& entry : demo.lastConversations().conversations())
                EXPECT_LE(entry.lastMessageTime, started) << "the history and the chats end by now";
            EXPECT_EQ(peer::DemoState(root.path()).section(QStringLiteral("historyTime")).toInteger(), started);
            EXPECT_GT(demo.contactList().version(own), 0);
            EXPECT_LT(demo.contactList().version(own), std::numeric_limits<std::int32_t>::max());
            EXPECT_TRUE(demo.contactList().contactWithQXNumber(own, QStringLiteral("2000004")))
                << "the demo's own list, or the contact of the kept one that can be read";
            demo.contactList().addContact(own, {{QStringLiteral("QXNumber"), QStringLiteral("3000001")},
                                                {QStringLiteral("ShowName"), QStringLiteral("Zofia Wiśniewska")}});
        }
        clock->advance(fnd::seconds(60));
        peer::DemoServer again(peer::TestCertificateAuthority::shared(), settings);
        EXPECT_TRUE(again.contactList().contactWithQXNumber(own, QStringLiteral("3000001"))) << "the change after it is kept";
        for (const auto& entry : again.lastConversations().conversations())
            EXPECT_LE(entry.lastMessageTime, clock->now().toSecsSinceEpoch());
    }

    // A clock set back an hour between two runs keeps the history's time.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    peer::DemoState(root.path()).setSection(QStringLiteral("historyTime"), now + 3600);
    peer::DemoServer::Settings settings;
    settings.folder = root.path();
    const peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
    EXPECT_EQ(peer::DemoState(root.path()).section(QStringLiteral("historyTime")).toInteger(), now + 3600);
}

} // namespace
} // namespace app_test

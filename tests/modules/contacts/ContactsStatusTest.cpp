/*
 * Drives the contact manager with the events an IM client would report and checks what the
 * contacts then show. Statuses go by number into live data that the contact objects read, so the
 * tests write through the manager and read through ala, jan or live(). Much of the code concerns
 * buffering: after a connection is lost the old statuses stay visible, new ones are held, and they
 * land together once the server has had time to answer. A manual clock drives those timers, so
 * time passes only where a test advances it. The last fixture covers look-ups by name, number and
 * cid over a fixed set of contacts.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/status/QXContactGift.h"

#include "platform/foundation/Clock.h"
#include "protocol/QXExtendedStatus.h"

namespace contacts_test {
namespace {

// Serves in two roles: as a client delegate it counts contact-list notifications, and as the
// message receiver in the services it records forwarded messages as text.
class RecordingClientObserver : public QXClientDelegate {
public:
    int listNotifications = 0;
    QStringList forwarded;
    void clientDidSendContactListNotification(QXClient&) override { ++listNotifications; }
    void
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64, quint64 conversationId, const QString& html, const QList<Attachment>&,
        qint32 toQXNumber, const QDateTime&, qint32 sequenceNumber, bool isQueued, bool newWindow) override
    {
        // Flattens the arguments worth checking into one string, so a single comparison covers
        // them. Empty HTML is written as "-" and the flags as 0 or 1.
        forwarded << QStringLiteral("%1 to %2 conv %3 html %4 seq %5 queued %6 new %7")
                         .arg(text)
                         .arg(toQXNumber)
                         .arg(conversationId)
                         .arg(html.isEmpty() ? QStringLiteral("-") : html)
                         .arg(sequenceNumber)
                         .arg(isQueued)
                         .arg(newWindow);
    }
};

// Statuses, extended statuses and events of the IM session, fed to the manager as the client
// reports them; timers on the manual clock.
class ContactsStatusTest : public ContactsTest {
protected:
    // Contacts are added and saved before the observer is attached. Both start without a status,
    // and their numbers 500 and 600 are the keys the helpers below use.
    void SetUp() override
    {
        ContactsTest::SetUp();
        ala = addLocalContact(500, QStringLiteral("Ala"), 1);
        jan = addLocalContact(600, QStringLiteral("Jan"), 2);
        manager()->saveManagedObjectContext();
        client().addDelegate(observer);
        services->messages = observer;
    }
    // Takes the number first and defaults the rest, then reorders the arguments for the manager's
    // callback. The default description is a null string, not an empty one.
    void status(quint32 uin, quint32 code, const QString& description = QString(), quint32 flags = 0, quint32 caps = 0)
    {
        manager()->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(client(), code, flags,
                                                                                                description, caps, uin);
    }
    void extended(qint32 uin, const QString& name, const QByteArray& data, quint32 version = 1)
    {
        manager()->clientDidReceiveExtendedStatusForQXNumber(
            client(), QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion(name, data, version), uin);
    }
    void event(const char* payload, const QString& type, bool oldFormat = false)
    {
        manager()->clientDidReceiveNotificationOfTypeOldFormat(client(), QJsonDocument::fromJson(payload).object(), type,
                                                               oldFormat);
    }
    // Live data is kept by number, not by contact: it can be had for the own number 12345 and
    // outlives the removal of a contact from the list.
    std::shared_ptr<QXContactExternals> live(qint64 uin) { return manager()->contactExternalsWithUin(uin); }

    // Constructed with the fixture, before SetUp runs, so timers started from SetUp onwards
    // already use the manual clock.
    fnd::ScopedManualClock clock;
    std::shared_ptr<RecordingClientObserver> observer = std::make_shared<RecordingClientObserver>();
    std::shared_ptr<QXContactDataModel> ala;
    std::shared_ptr<QXContactDataModel> jan;
};

TEST_F(ContactsStatusTest, AStatusChangeFillsTheLiveDataAndStatusZeroEndsGiftAndGame)
{
    // Only the low byte of the code is the status: 0x0104 gives 4.
    status(500, 0x0104, QStringLiteral("w pracy"), 0x100, 0x9);
    EXPECT_EQ(ala->statusCode(), 4);
    EXPECT_EQ(ala->statusDescription(), QStringLiteral("w pracy"));
    EXPECT_TRUE(ala->userbarPresent());
    EXPECT_TRUE(ala->bilateralAcquaintance());
    EXPECT_TRUE(ala->sipAudio());

    live(500)->setGift(std::make_shared<QXContactGift>(500, QByteArray("<gift/>")));
    live(500)->setGameId(11);
    live(500)->setGameState(2);
    // Status 0 ends the gift and the game along with the status. The helper passes no description,
    // so "w pracy" gives way to a null string.
    status(500, 0);
    EXPECT_EQ(ala->statusCode(), 0);
    EXPECT_FALSE(ala->gift());
    EXPECT_EQ(ala->gameId(), 0);
    EXPECT_EQ(ala->gameState(), 0);
    EXPECT_TRUE(ala->statusDescription().isNull());
}

TEST_F(ContactsStatusTest, AfterALoginContactsTheServerSaysNothingAboutShowNotAvailable)
{
    // A login makes the manager send the contact list once. The server then reports only the
    // contacts it knows something about, and the notification callback closes that round: 500
    // keeps its reported 2, while 600, not mentioned, goes to 1.
    manager()->clientDidLoginWithQXNumber(client(), 12345);
    EXPECT_EQ(observer->listNotifications, 1);
    status(500, 2);
    manager()->clientDidReceiveContactListNotification(client());
    EXPECT_EQ(ala->statusCode(), 2);
    EXPECT_EQ(jan->statusCode(), 1);
}

TEST_F(ContactsStatusTest, BufferedStatusesOutliveADisconnectionAndABurstLandsHalfASecondAfterItsLastChange)
{
    status(500, 2);
    status(600, 4);
    live(500)->setGift(std::make_shared<QXContactGift>(500, QByteArray("<gift/>")));
    // Buffering has three states: 0 is off, 1 waits for the list to be sent to the server, and 2
    // waits for the statuses to settle. It must start before the disconnection, which would
    // otherwise clear the statuses.
    manager()->bufferStatusChangesUntilNotifingServer();
    manager()->clientDidDisconnect(client());
    EXPECT_EQ(ala->statusCode(), 2);
    EXPECT_EQ(jan->statusCode(), 4);
    status(500, 3); // before the notification: held

    // Logging in sends the contact list, and that moves the buffer from state 1 to state 2.
    manager()->clientDidLoginWithQXNumber(client(), 12345);
    EXPECT_EQ(manager()->bufferStatusChangesState(), 2u);
    // Each change restarts a half-second wait. Counted from the login, changes come at 1.0, 1.3
    // and 1.6 seconds. Without the restart the burst would land at 1.5; instead nothing shows at
    // 2.05, and at 2.15 the last value for each number lands: 0 for 500 and 2 for 600.
    clock->advance(fnd::seconds(1.0));
    status(600, 5);
    clock->advance(fnd::seconds(0.3));
    status(500, 0); // replaces the held 3; at the end of buffering it does not clear the gift
    clock->advance(fnd::seconds(0.3));
    status(600, 2);
    clock->advance(fnd::seconds(0.45));
    EXPECT_EQ(ala->statusCode(), 2);
    EXPECT_EQ(jan->statusCode(), 4);
    clock->advance(fnd::seconds(0.1));
    EXPECT_EQ(ala->statusCode(), 0);
    EXPECT_EQ(jan->statusCode(), 2);
    // A status 0 that lands from the buffer leaves the gift alone, unlike one received directly,
    // which ends it.
    EXPECT_TRUE(ala->gift());
    EXPECT_EQ(manager()->bufferStatusChangesState(), 0u);

    // No longer buffering: a disconnection clears every status.
    manager()->clientDidDisconnect(client());
    EXPECT_EQ(jan->statusCode(), 0);
}

TEST_F(ContactsStatusTest, WithoutChangesTheBufferEndsFiveSecondsAfterTheNotification)
{
    manager()->bufferStatusChangesUntilNotifingServer();
    EXPECT_EQ(manager()->bufferStatusChangesState(), 1u);
    manager()->sendContactListNotification();
    // No status arrives, so the half-second wait never starts and the longer limit decides: still
    // settling at 4.9 seconds, over at 5.1.
    clock->advance(fnd::seconds(4.9));
    EXPECT_EQ(manager()->bufferStatusChangesState(), 2u);
    clock->advance(fnd::seconds(0.2));
    EXPECT_EQ(manager()->bufferStatusChangesState(), 0u);
}

TEST_F(ContactsStatusTest, AFailedLoginEmptiesTheBufferAndClearsEveryStatus)
{
    status(500, 2);
    manager()->bufferStatusChangesUntilNotifingServer();
    status(500, 3);
    // A failed login does three things at once: it ends buffering, drops the held 3 and clears the
    // status shown. The second round of buffering below would bring the 3 back if it had only been
    // hidden.
    manager()->clientDidNotLogin(client());
    EXPECT_EQ(manager()->bufferStatusChangesState(), 0u);
    EXPECT_EQ(ala->statusCode(), 0);

    manager()->bufferStatusChangesUntilNotifingServer();
    manager()->sendContactListNotification();
    clock->advance(fnd::seconds(5.1));
    EXPECT_EQ(ala->statusCode(), 0); // the held 3 was dropped

    // clearStatuses ends buffering but keeps what it held for the next one.
    status(600, 2);
    manager()->bufferStatusChangesUntilNotifingServer();
    status(600, 4);
    // Contact 600 shows 0 right after this call, but the held 4 survives and lands at the end of
    // the next buffering, 5.1 seconds after the notification.
    manager()->clearStatuses();
    EXPECT_EQ(jan->statusCode(), 0);
    manager()->bufferStatusChangesUntilNotifingServer();
    manager()->sendContactListNotification();
    clock->advance(fnd::seconds(5.1));
    EXPECT_EQ(jan->statusCode(), 4);
}

TEST_F(ContactsStatusTest, SigningOutClearsEveryStatusWhateverTheBuffering)
{
    // How far status buffering has gone when the user signs out.
    enum class Buffering { None, WaitingForTheNotification, Settling };
    // The same sign-out is run from each stage of buffering, because the stages differ in what a
    // disconnection clears and in which timers are pending.
    for (const Buffering buffering : {Buffering::None, Buffering::WaitingForTheNotification, Buffering::Settling}) {
        SCOPED_TRACE(int(buffering));
        manager()->clientDidLoginWithQXNumber(client(), 12345);
        status(500, 2);
        status(600, 4);
        if (buffering != Buffering::None) {
            manager()->bufferStatusChangesUntilNotifingServer();
            manager()->clientDidDisconnect(client()); // buffering keeps the statuses shown
        }
        if (buffering == Buffering::Settling)
            manager()->sendContactListNotification();
        // Makes sure that there is still a status to clear; otherwise the checks after the
        // sign-out would pass without proving anything.
        ASSERT_EQ(ala->statusCode(), 2);

        profile->logout();
        EXPECT_EQ(ala->statusCode(), 0);
        EXPECT_EQ(jan->statusCode(), 0);
        EXPECT_EQ(manager()->bufferStatusChangesState(), 0u);
        // Six seconds is longer than both the half-second wait and the five-second limit, so a
        // timer left running would have fired by now.
        clock->advance(fnd::seconds(6.0));
        EXPECT_EQ(ala->statusCode(), 0) << "no held status comes back after the sign-out";

        // Signed in again, statuses come in as usual.
        manager()->clientDidLoginWithQXNumber(client(), 12345);
        status(500, 3);
        EXPECT_EQ(ala->statusCode(), 3);
        // Returns contact 500 to no status, so the next round does not begin with this round's 3.
        status(500, 0);
    }
}

TEST_F(ContactsStatusTest, ExtendedStatusesReachTheLiveDataButNotForTheOwnNumber)
{
    extended(500, QStringLiteral("bot"), "1");
    // The own number has live data too, but bot and disk statuses for it are ignored. The gift
    // further down is the exception: it is taken for the own number as well.
    extended(12345, QStringLiteral("bot"), "1");
    EXPECT_TRUE(ala->hasBotExtendedStatus());
    EXPECT_FALSE(live(12345)->hasBotExtendedStatus());

    extended(600, QStringLiteral("edisc"),
             R"({"edisc_info":{"for_friends_path":"drive:/Jan","for_friends_empty":false,"for_friends_last_modification_time":"2012-03-04T05:06:07Z"}})");
    extended(12345, QStringLiteral("edisc"), R"({"edisc_info":{"for_friends_path":"drive:/me"}})");
    EXPECT_EQ(jan->ediscForFriendsPath(), QStringLiteral("drive:/Jan"));
    EXPECT_FALSE(jan->ediscForFriendsEmpty());
    // The trailing Z in the JSON marks the time as UTC, so the expected date must be built in UTC
    // to hold in each time zone the test runs in.
    EXPECT_EQ(jan->ediscForFriendsModificationDate(), QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_TRUE(live(12345)->ediscForFriendsPath().isNull());

    extended(12345, QStringLiteral("Gift"), "<gift id=\"7\"/>");
    ASSERT_TRUE(services->userGift);
    // Compares pointers: the own gift in the live data and the one given to the services are the
    // same object, not two equal ones.
    EXPECT_EQ(live(12345)->gift(), services->userGift);
    EXPECT_EQ(services->userGift->xmlData(), QByteArray("<gift id=\"7\"/>"));
}

TEST_F(ContactsStatusTest, ABotsWelcomeMessageIsSentOnceWhenTheContactAwaitsIt)
{
    ASSERT_EQ(ala->statusCode(), 0); // binds the live data
    extended(500, QStringLiteral("botCaps"), R"({"welcomeMsg":"","autoMsg":"Zaraz wracam"})");
    ala->setIsWelcomeMessageToBeSent(true);
    // The contact now awaits a welcome, but the message is empty. Nothing is sent and the flag
    // stays set, so a later status with a real text can still use it.
    extended(500, QStringLiteral("botCaps"), R"({"welcomeMsg":"","autoMsg":"Zaraz wracam"})");
    EXPECT_TRUE(observer->forwarded.isEmpty());
    EXPECT_TRUE(ala->isWelcomeMessageToBeSent());
    EXPECT_EQ(ala->botAutoMessage(), QStringLiteral("Zaraz wracam"));

    // The first non-empty welcome text is forwarded as a message to 500. That clears the awaiting
    // flag, which is why the same text arriving again below sends nothing more.
    extended(500, QStringLiteral("botCaps"), R"({"welcomeMsg":"Witaj!","autoMsg":"Zaraz wracam"})");
    ASSERT_EQ(observer->forwarded.size(), 1);
    EXPECT_TRUE(observer->forwarded.first().startsWith(QStringLiteral("Witaj! to 500 conv 0 html - seq 0 queued 0 new 1")));
    EXPECT_FALSE(ala->isWelcomeMessageToBeSent());
    EXPECT_TRUE(ala->isAutoMessageSent());
    EXPECT_EQ(ala->botWelcomeMessage(), QStringLiteral("Witaj!"));
    extended(500, QStringLiteral("botCaps"), R"({"welcomeMsg":"Witaj!"})");
    EXPECT_EQ(observer->forwarded.size(), 1);
}

TEST_F(ContactsStatusTest, NumbersWithoutAnAvatarInTheDumpAreToldToHaveNone)
{
    manager()->clientDidLoginWithQXNumber(client(), 12345);
    // The avatar's time comes from the status data and its version from the data version, hence
    // "v3 t1700000000" below.
    extended(500, QStringLiteral("avatar"), "1700000000", 3);
    manager()->clientDidReceiveExtendedStatusDumpEnd(client());
    // A second end of the dump adds no call: 600 is told once that it has no avatar, with version
    // 0 and time 0, and 500 is left out because its avatar was reported.
    manager()->clientDidReceiveExtendedStatusDumpEnd(client());
    EXPECT_EQ(services->callsStartingWith(QStringLiteral("avatar")),
              (QStringList{QStringLiteral("avatar 500 v3 t1700000000"), QStringLiteral("avatar 600 v0 t0")}));
}

TEST_F(ContactsStatusTest, GamesInProgressFollowTheServersEvents)
{
    // Parked while an import runs; the last one wins. (The server's list is empty: the import
    // takes the contacts away, the live data stays.)
    manager()->importContactList();
    ASSERT_TRUE(manager()->importInProgress());
    // The payloads vary on purpose: the app id and the opponents come as strings or as numbers,
    // and the old format wraps the items in "content".
    event(R"({"items":[{"appId":"11","inProgress":true,"opponents":[500],"activePlayer":12345}]})", QStringLiteral("p2p-games/list"));
    event(R"({"content":{"items":[{"appId":12,"inProgress":true,"opponents":["600"],"activePlayer":600}]}})",
          QStringLiteral("p2p-games/list"), true);
    // The import is still running, so neither event has been applied. After it settles only the
    // second counts: 500 stays at 0, while 600, the active player there, gets state 1 and game 12.
    EXPECT_EQ(live(600)->gameState(), 0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(live(500)->gameState(), 0);
    EXPECT_EQ(live(600)->gameState(), 1);
    EXPECT_EQ(live(600)->gameId(), 12);

    // A game no longer in progress resets its opponent and withdraws both kinds of invitation. The
    // second item has no opponents, so it changes nobody.
    event(R"({"items":[{"appId":12,"inProgress":false,"opponents":[600]},{"appId":3,"inProgress":true,"opponents":[]}]})",
          QStringLiteral("p2p-games/list"));
    EXPECT_EQ(live(600)->gameState(), 0);
    EXPECT_EQ(services->callsStartingWith(QStringLiteral("removeInvitation")),
              (QStringList{QStringLiteral("removeInvitation 600 preGame"), QStringLiteral("removeInvitation 600 game")}));

    event(R"({"items":[{"subtype":"p2p-games/move","sender":{"id":500},"args":{"gameId":14}}]})", QStringLiteral("notifications/new"));
    EXPECT_EQ(live(500)->gameState(), 2);
    EXPECT_EQ(live(500)->gameId(), 14);
    // A loss counts only for the game in progress. Game 15 does not match the 14 set by the move,
    // so state 2 stays; the next event names 14 and clears both state and id. The sender's id may
    // be a string or a number.
    event(R"({"items":[{"subtype":"p2p-games/loss","sender":{"id":500},"args":{"gameId":15}}]})", QStringLiteral("notifications/new"));
    EXPECT_EQ(live(500)->gameState(), 2);
    event(R"({"items":[{"subtype":"p2p-games/loss","sender":{"id":"500"},"args":{"gameId":14}}]})", QStringLiteral("notifications/new"));
    EXPECT_EQ(live(500)->gameState(), 0);
    EXPECT_EQ(live(500)->gameId(), 0);
}

TEST_F(ContactsStatusTest, ANewerListVersionFromTheServerStartsAnImport)
{
    manager()->setListVersion(5);
    // An announced version equal to the local one means that nothing is new; only 6 against 5
    // starts an import.
    manager()->clientDidReceiveContactListChangeVersion(client(), 5);
    EXPECT_FALSE(manager()->importInProgress());
    manager()->clientDidReceiveContactListChangeVersion(client(), 6);
    EXPECT_TRUE(manager()->importInProgress());
    // Lets the started import finish before the fixture is torn down.
    ASSERT_TRUE(settle());
}

// The names are picked for the query cases: Polish letters, characters special to SQL or to
// pattern matching, and numbers that differ in length. Cids count up from 1 in the order of the
// list, so Jan has cid 2; a new entry belongs at the end, and the expected counts of 11 must
// follow.
class ContactsLookupTest : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        const std::vector<std::pair<qint64, QString>> entries = {
            {500, QStringLiteral("Anna")},      {600, QStringLiteral("Jan")},    {123, QStringLiteral("Łukasz")},
            {143, QStringLiteral("Zośka")},     {1003, QStringLiteral("Bob")},   {700, QStringLiteral("a_b")},
            {701, QStringLiteral("50%zniżki")}, {702, QStringLiteral("O'Brien")}, {703, QStringLiteral("a*b")},
            {704, QStringLiteral("axb")},       {705, QStringLiteral("ą\\ę")},
        };
        qint64 cid = 1;
        for (const auto& [uin, name] : entries)
            addLocalContact(uin, name, cid++);
    }
};

TEST_F(ContactsLookupTest, TheQueryMatchesShowNamesAndNumbersWithWildcardsAndPolishFolding)
{
    struct Case {
        QString query;
        QStringList found;
    };
    // A query matches anywhere in the name or number, so "an" finds Jan. "?" stands for exactly
    // one character: "1?3" finds 123 and 143 but not 1003. "*" is a wildcard, while "_", "%",
    // quotes and backslashes are plain text: "a_b" does not find "axb", and "50%" does not find
    // number 500.
    const Case cases[] = {
        {QStringLiteral("an"), {QStringLiteral("Anna"), QStringLiteral("Jan")}},
        {QStringLiteral("ANN"), {QStringLiteral("Anna")}},
        {QStringLiteral("łuk"), {QStringLiteral("Łukasz")}},
        {QStringLiteral("LUK"), {QStringLiteral("Łukasz")}},
        {QStringLiteral("zosk"), {QStringLiteral("Zośka")}},
        {QStringLiteral("1?3"), {QStringLiteral("Zośka"), QStringLiteral("Łukasz")}},
        {QStringLiteral("a*b"), {QStringLiteral("a*b"), QStringLiteral("a_b"), QStringLiteral("axb")}},
        {QStringLiteral("a_b"), {QStringLiteral("a_b")}},
        {QStringLiteral("50%"), {QStringLiteral("50%zniżki")}},
        {QStringLiteral("o'b"), {QStringLiteral("O'Brien")}},
        {QStringLiteral("a\\e"), {QStringLiteral("ą\\ę")}},
        {QStringLiteral("x' OR 1=1 --"), {}},
    };
    for (const Case& c : cases) {
        QStringList expected = c.found;
        // Sorting lets the table list the names in any order.
        expected.sort();
        EXPECT_EQ(showNames(manager()->contactsWithQuery(c.query)), expected) << c.query.toStdString();
    }
}

TEST_F(ContactsLookupTest, LookUpsByNumberAndCid)
{
    EXPECT_TRUE(manager()->contactWithUin(999).empty());
    EXPECT_EQ(showNames(manager()->contactWithUin(500)), QStringList{QStringLiteral("Anna")});
    // A number without a contact, 999 here, is skipped and does not spoil the rest of the result.
    EXPECT_EQ(showNames(manager()->contactsWithUins({500, 600, 999})), (QStringList{QStringLiteral("Anna"), QStringLiteral("Jan")}));
    EXPECT_EQ(showNames(manager()->contactWithCid(2)), QStringList{QStringLiteral("Jan")});
    EXPECT_EQ(manager()->contactUins().size(), 11);
    EXPECT_TRUE(manager()->contactStringUins().contains(QStringLiteral("1003")));
    EXPECT_EQ(manager()->contactsWithValidUin().size(), 11u);
}

// The look-up by number goes through an index; whatever changes a number or the list moves it.
TEST_F(ContactsLookupTest, LookUpsByNumberFollowEveryChangeOfNumbersAndOfTheList)
{
    const auto anna = contactNamed(QStringLiteral("Anna"));
    ASSERT_TRUE(anna);
    // Looking up 500 before the change shows that the index holds it, so an entry left behind by
    // setUin would be seen in the next check.
    EXPECT_EQ(showNames(manager()->contactWithUin(500)), QStringList{QStringLiteral("Anna")});

    anna->setUin(501);
    EXPECT_TRUE(manager()->contactWithUin(500).empty());
    EXPECT_EQ(showNames(manager()->contactWithUin(501)), QStringList{QStringLiteral("Anna")});

    addLocalContact(500, QStringLiteral("Nowa"));
    // Two contacts now share 501, and the look-up must return both. A number is therefore not a
    // unique key.
    addLocalContact(501, QStringLiteral("Druga Anna"));
    EXPECT_EQ(showNames(manager()->contactWithUin(500)), QStringList{QStringLiteral("Nowa")});
    EXPECT_EQ(showNames(manager()->contactWithUin(501)), (QStringList{QStringLiteral("Anna"), QStringLiteral("Druga Anna")}));
    EXPECT_EQ(showNames(manager()->contactsWithUins({500, 501})),
              (QStringList{QStringLiteral("Anna"), QStringLiteral("Druga Anna"), QStringLiteral("Nowa")}));

    // Removing the number takes Anna out of the index but must leave the other contact under 501
    // in place.
    anna->setUin(std::nullopt);
    EXPECT_EQ(showNames(manager()->contactWithUin(501)), QStringList{QStringLiteral("Druga Anna")});

    // The deletion is not saved yet, and the look-up must already leave Jan out.
    manager()->managedObjectContext()->deleteObject(contactNamed(QStringLiteral("Jan")));
    EXPECT_TRUE(manager()->contactWithUin(600).empty());

    // Dropped values come back from the store as they were saved.
    ASSERT_FALSE(manager()->managedObjectContext()->save());
    manager()->managedObjectContext()->refreshObjectMergeChanges(contactNamed(QStringLiteral("Nowa")), false);
    EXPECT_EQ(showNames(manager()->contactWithUin(500)), QStringList{QStringLiteral("Nowa")});
}

} // namespace
} // namespace contacts_test

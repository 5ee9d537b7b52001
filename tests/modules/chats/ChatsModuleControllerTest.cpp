// The chats module: sending with acknowledgements and the background task, a dropped link,
// notifications no chat can show, and e-disc tickets.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsModuleApplication.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsScreenAnswers.h"
#include "modules/chats/QXChatsUnsettledTexts.h"

#include "shell/QXModuleViewController.h"
#include "shell/QXRootViewController.h"
#include "platform/store/Context.h"
#include "platform/foundation/Paths.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "accounts/QXPreferences.h"
#include "platform/foundation/WriteRetry.h"
#include "tests/support/ClockedWait.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/KilledStores.h"

namespace messages_test {
namespace {

// A Qt message handler is a plain function pointer, so the lambda installed as one can capture
// nothing. It reaches the lines through this function's static list instead.
QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

// Plays the application's part for the module. The calls go into one list, so a test can check
// their order across kinds, such as the task ending before the connection is finalized.
class RecordingModuleApplication : public QXChatsModuleApplication {
public:
    bool isBackgroundTaskPending() const override { return pending; }
    void setBackgroundTaskPending(bool value) override
    {
        pending = value;
        // A bool goes into the text as a number, so the entries read "pending 1" and "pending 0".
        events << QStringLiteral("pending %1").arg(value);
    }
    // Only noted: the test's own connection stays open, and texts can still be sent after it.
    void finalizeProfileProtocolConnection() override { events << QStringLiteral("finalize"); }
    void removeModalModuleController(const std::shared_ptr<QXModuleController>& module) override
    {
        events << QStringLiteral("remove ") + module->className();
    }
    bool isApplicationInBackground() const override { return background; }
    bool pending = false;
    bool background = false;
    QStringList events;
};

class ChatsModuleTest : public MessagesTest {
protected:
    // The application is set before a test makes its module, so the module's first call already
    // reaches the recorder.
    void SetUp() override
    {
        MessagesTest::SetUp();
        QXChatsModuleController::setApplication(moduleApplication);
    }
    void TearDown() override
    {
        // The module goes first, while the application and the context it works with are still
        // there. The application is set on the class, not on the module, so it is cleared here to
        // keep it out of the next test.
        module.reset();
        QXChatsModuleController::setApplication({});
        MessagesTest::TearDown();
    }
    // Kept apart from SetUp because tests choose the moment: after signing in, or again after a
    // restart on the same stores.
    void makeModule() { module = QXModuleController::initWithContext<QXChatsModuleController>(context); }
    // Sends the way the user would, in the active chat with the given number, so repeated calls
    // for one number add to the same chat. The module must have been made. The result is null when
    // the module refuses the text.
    std::shared_ptr<QXChatsMessage> send(const QString& text, qint32 to = kAla)
    {
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(to, *context);
        const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person}, *context);
        const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, *context);
        return module->sendInChatPlainTextMessageFrom(chat, text, own);
    }
    std::shared_ptr<RecordingModuleApplication> moduleApplication = std::make_shared<RecordingModuleApplication>();
    std::shared_ptr<QXChatsModuleController> module;
};

// Follows one text from sending to acknowledgement, then two whose waits overlap, then one sent in
// the background. The held acknowledgements make the state in between visible.
TEST_F(ChatsModuleTest, ASentTextWaitsAndIsAcknowledgedWithTheServersIdsAndAttachments)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    // The first id uses the top bit of 64. Passed through a signed type it would read as -16, so
    // it shows that ids stay unsigned on the whole way.
    relay->setAckAttachments({{0xFFFFFFFFFFFFFFF0ull, "pierwszy"}, {7, "drugi"}});
    QStringList ended;
    fnd::ObserverRegistration token(fnd::NotificationCenter::defaultCenter(),
                                    fnd::NotificationCenter::defaultCenter().addObserver(
                                        kQXChatsMessageDidEndWaiting, nullptr, [&](const fnd::Notification& n) {
                                            ended << static_cast<const QXChatsMessage*>(n.object)->body();
                                        }));
    // Without the hold the acknowledgement could arrive as soon as events run, and the waiting
    // state could not be looked at.
    relay->setHoldsAcks(true);
    const QDateTime serverTime = clock->now();
    const auto message = send(QStringLiteral("Cześć, Ala"));
    ASSERT_TRUE(message);
    // The device's clock runs two minutes ahead of the server's (which is the test's clock).
    message->setTimestamp(serverTime.addMSecs(120'300));
    EXPECT_TRUE(message->waiting());
    EXPECT_FALSE(message->acked());
    EXPECT_NE(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);
    EXPECT_TRUE(moduleApplication->pending);
    // Ala has the text while its acknowledgement is still held: reaching the other side does not
    // end the wait.
    ASSERT_TRUE(qxtest::runUntil([&] { return alaEvents->events.contains(QStringLiteral("message Cześć, Ala from %1").arg(kOwn)); }))
        << alaEvents->events.join(", ").toStdString();
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));

    relay->releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return message->acked(); }));
    EXPECT_FALSE(message->waiting());
    EXPECT_EQ(message->timestamp(), serverTime) << "the server's time, as its archive has it";
    EXPECT_FALSE(message->isStampedHere());
    EXPECT_EQ(message->messageId(), QString::number(kHighId));
    // The user's number fills the upper 32 bits and Ala's the lower ones: numbers 1 and 2 would
    // give 4294967298. The casts come before the shift because a 32-bit value cannot be shifted by
    // 32.
    EXPECT_EQ(message->conversationId(), QString::number((quint64(kOwn) << 32) | quint64(kAla)));
    EXPECT_EQ(message->attachments(),
              QVariantList({QXChatsMessage::attachment(QStringLiteral("pierwszy"), 0xFFFFFFFFFFFFFFF0ull),
                            QXChatsMessage::attachment(QStringLiteral("drugi"), 7)}));
    EXPECT_EQ(ended, QStringList({QStringLiteral("Cześć, Ala")}));
    EXPECT_EQ(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);
    // One task began with the text and ended with its acknowledgement.
    EXPECT_EQ(moduleApplication->events, QStringList({"pending 1", "pending 0"}));
    EXPECT_FALSE(store()->hasChanges());

    // Two quick sends: one task from the first send to the second acknowledgement.
    const auto first = send(QStringLiteral("raz"));
    const auto second = send(QStringLiteral("dwa"));
    EXPECT_EQ(module->waitingMessages().size(), 2);
    // Releasing emptied the held ones but the hold itself stays on, so the two new texts bring the
    // count to 2, not 3.
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 2; }));
    relay->releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return first->acked() && second->acked(); }));
    EXPECT_NE(first->messageId(), second->messageId());
    // The second text joins the task that is already running: the two sends add one "pending 1"
    // and, after the later acknowledgement, one "pending 0".
    EXPECT_EQ(moduleApplication->events, QStringList({"pending 1", "pending 0", "pending 1", "pending 0"}));

    // In the background the end of the wait closes the connection.
    moduleApplication->background = true;
    const auto third = send(QStringLiteral("trzy"));
    relay->releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));
    relay->releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return third->acked(); }));
    // The first four entries belong to the sends before. The connection is finalized after the
    // task is marked as ended, not before.
    EXPECT_EQ(moduleApplication->events.mid(4), QStringList({"pending 1", "pending 0", "finalize"}));
}

// Runs each text through both the module's own test for emptiness and a real send, so the two
// cannot drift apart. The second half of the table guards the other side: invisible characters
// next to visible ones must not stop a text.
TEST_F(ChatsModuleTest, TextsWithNothingVisibleAreNotSentWhoeverSendsThem)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    const struct {
        const char* name;
        // UTF-16, as QString holds it. Characters above U+FFFF, such as the selector U+E0100 or
        // the emoticons, take two units here, so a check made unit by unit would see surrogates
        // instead of the character.
        const char16_t* text;
        bool sent;
    } cases[] = {
        {"empty", u"", false},
        {"blanks", u"   ", false},
        {"zero-width space, joiner and word joiner", u"\u200B\u200D\u2060", false},
        {"zero-width characters between blanks", u" \uFEFF \u200C ", false},
        {"tabs and line breaks", u"\t\n\r\n \v\f", false},
        {"no-break, ideographic and other Unicode spaces", u"\u00A0\u3000\u2002\u2003\u2009\u200A\u202F\u205F\u1680", false},
        {"line and paragraph separators", u"\u2028\u2029\u0085", false},
        {"Hangul filler", u"\u3164", false},
        {"other Hangul fillers", u"\u115F\u1160\uFFA0", false},
        {"blank Braille cell", u"\u2800", false},
        {"a lone variation selector", u"\uFE0F", false},
        {"variation selectors and the grapheme joiner", u"\uFE0E\U000E0100\u034F", false},
        {"control characters", u"\u0001\u001B\u007F", false},
        {"all of them mixed", u" \u3164\t\u2800\uFE0F\u00A0\u200B\n", false},
        {"a letter between blanks", u" a ", true},
        {"a letter with a zero-width space", u"a\u200B", true},
        {"a letter after a Hangul filler", u"\u3164a", true},
        {"two emoticons joined", u"\U0001F469\u200D\U0001F467", true},
        {"a family joined by zero-width joiners", u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", true},
        {"a flag", u"\U0001F1F5\U0001F1F1", true},
        {"a keycap", u"1\uFE0F\u20E3", true},
        {"a heart with its emoji selector", u"\u2764\uFE0F", true},
        {"a word with a zero-width non-joiner", u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645", true},
        {"a Braille letter", u"\u2801", true},
    };
    // The same chat that send() finds for Ala, taken beforehand so that its rows can be counted
    // around each send.
    const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kAla, *context);
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person}, *context);
    QStringList heard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reads up to the terminating zero, so a text in this table cannot contain U+0000 itself.
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(QXChatsModuleController::isEmptyText(text), !c.sent);
        const qsizetype before = chat->messagesCount();
        EXPECT_EQ(send(text) != nullptr, c.sent);
        // A refused text must leave no row behind, and a sent one adds exactly one.
        EXPECT_EQ(chat->messagesCount(), before + (c.sent ? 1 : 0));
        // The text is expected as it was typed: the blanks around " a " and the zero-width
        // characters are not trimmed on the way.
        if (c.sent)
            heard << QStringLiteral("message %1 from %2").arg(text).arg(kOwn);
    }
    // A last visible text closes the series. Once Ala has it, a blank one sent by mistake would
    // have shown up before it in the list.
    ASSERT_TRUE(send(QStringLiteral("koniec")));
    heard << QStringLiteral("message koniec from %1").arg(kOwn);
    // Only the message events are compared, whole and in order, so an extra text fails the test
    // just as a missing one does.
    ASSERT_TRUE(qxtest::runUntil([&] { return alaEvents->events.filter(QStringLiteral("message ")) == heard; }))
        << alaEvents->events.join(", ").toStdString();
}

// A lost link does not end a text's wait: the client comes back by itself, and a server that
// was slow may acknowledge it on the session after. Whatever that session leaves unanswered for
// the bound is not known yet, for the archive to settle (not delivered without the archive),
// until a late acknowledgement says the server took it after all: then that one text is
// delivered, in its place.
TEST_F(ChatsModuleTest, ATextsWaitOutlivesALostLinkUntilTheSessionAfterAnswersOrLeavesItUnanswered)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    relay->setHoldsAcks(true);
    // Closes the user's session from the server's side and waits until another one has taken its
    // place and the profile is logged in again. Comparing with the old pointer matters: right
    // after the close the old session may still be listed.
    const auto lost = [&] {
        peer::IMSession* const before = ownSession;
        ownSession->close();
        // The clock moves a second at a time while waiting, so a reconnection timed by it can come
        // about.
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, 1s, [&] {
            return relay->sessionsOf(kOwn).size() == 1 && relay->sessionsOf(kOwn).front() != before && profile->isLogged();
        }));
        // The fixture's pointer must follow to the new session, or the next loss would close one
        // that is already gone.
        ownSession = relay->sessionsOf(kOwn).front();
    };

    // Acknowledged on the session after.
    const auto answered = send(QStringLiteral("zaraz wracam"));
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));
    // A failed assertion inside the lambda only leaves the lambda. This wrapper makes it end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(lost());
    EXPECT_TRUE(answered->waiting());
    // The background task lives as long as the wait, so it too must survive the close.
    EXPECT_NE(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);
    relay->releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return answered->acked(); }));
    EXPECT_FALSE(answered->waiting());
    EXPECT_EQ(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);

    // Left unanswered on the session after: once the bound runs out the server may still have
    // taken it, which its archive tells (the chat is marked for its page); without the archive
    // it was not delivered.
    const auto preferences = QXPreferences::sharedPreferences();
    // The preferences are shared, so the value found here is put back at the end of the test.
    const bool archiving = preferences->archiveMessages();
    for (const bool archive : {true, false}) {
        SCOPED_TRACE(archive ? "archive on" : "archive off");
        preferences->setArchiveMessages(archive);
        const auto unanswered = send(archive ? QStringLiteral("zaraz zniknę") : QStringLiteral("bez śladu"));
        ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));
        ASSERT_NO_FATAL_FAILURE(lost());
        // Cleared so that the check below sees only a mark made when the bound runs out, not one
        // left by the sending or the new session.
        unanswered->chat()->setShouldBeReloaded(false);
        // Three seconds are left for the steps in which the session came back. With the four that
        // follow, the clock moves T - 3 + 4 = T + 1 seconds for a timeout T, which is past it
        // however quick the return was.
        clock->advance(fnd::seconds(QXClient::kAnswerTimeout - 3)); // the session came back within the last steps
        EXPECT_TRUE(unanswered->waiting());
        // Two different things are checked: the message's own stored mark of waiting, and whether
        // the module still counts on an acknowledgement in this run.
        EXPECT_TRUE(module->isAwaitingAcknowledgement(*unanswered));
        clock->advance(4s);
        EXPECT_EQ(unanswered->waiting(), archive) << "not known yet only while the archive can tell";
        EXPECT_EQ(unanswered->chat()->shouldBeReloaded(), archive);
        EXPECT_FALSE(unanswered->acked());
        // With the archive on, the two now part: the text keeps its mark of waiting while the
        // module has given up its own wait, and the background task ends with that wait.
        EXPECT_FALSE(module->isAwaitingAcknowledgement(*unanswered));
        EXPECT_TRUE(module->waitingMessages().isEmpty());
        EXPECT_EQ(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);
        const qsizetype rows = unanswered->chat()->messagesCount();
        // The acknowledgement held all this time goes out only now, after the module stopped
        // waiting for it. It must still find its text, in either mode.
        relay->releaseHeldAcks();
        ASSERT_TRUE(qxtest::runUntil([&] { return unanswered->acked(); }));
        EXPECT_FALSE(unanswered->waiting());
        EXPECT_FALSE(unanswered->isUndelivered());
        EXPECT_FALSE(unanswered->messageId().isEmpty());
        EXPECT_EQ(unanswered->chat()->messagesCount(), rows) << "the same text, not a second one";
        EXPECT_EQ(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);
    }
    preferences->setArchiveMessages(archiving);
}

// The server refuses a text (a conference it no longer knows): the refusal, not a late
// acknowledgement, ends its wait; it stands as not delivered and counts as no activity.
TEST_F(ChatsModuleTest, ARefusedTextEndsItsWaitAsNotDelivered)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    relay->setHoldsAcks(true);
    // An acknowledged text comes first, so the chat has an earlier activity to fall back on when
    // the next one is refused.
    const auto earlier = send(QStringLiteral("cześć"));
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));
    relay->releaseHeldAcks();
    ASSERT_TRUE(qxtest::runUntil([&] { return earlier->acked(); }));
    // Puts a minute between the two texts. With equal times, the check of the chat's timestamp
    // could not tell which of them it came from.
    clock->advance(1min);
    const auto refused = send(QStringLiteral("odmowa"));
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));
    ASSERT_EQ(module->waitingMessages().size(), 1);
    // The waiting texts are keyed by sequence number. Only one is waiting, so the first key is the
    // refused text's, and the server's answers below can name it.
    const qint32 sequence = module->waitingMessages().keys().front();
    int ended = 0;
    auto& center = fnd::NotificationCenter::defaultCenter();
    const fnd::ObserverRegistration heard(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr,
                                                                     [&](const fnd::Notification&) { ++ended; }));

    // The refusal is given to the module directly, as the client would report it. First comes a
    // number that no waiting text has, to show that the match is by sequence and not by whatever
    // is waiting.
    module->clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(*context->client(), 1, sequence + 1, 0, {},
                                                                                         {}, 0);
    EXPECT_TRUE(refused->waiting()) << "another text's refusal";
    module->clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(*context->client(), 1, sequence, 0, {}, {},
                                                                                         0);
    EXPECT_FALSE(refused->waiting());
    EXPECT_TRUE(refused->isUndelivered());
    EXPECT_TRUE(module->waitingMessages().isEmpty());
    EXPECT_EQ(module->backgroundTaskAcks(), ui::BackgroundTaskInvalid);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(store()->hasChanges());
    const auto chat = refused->chat();
    // The refused text stays the last row the user sees, while the chat's activity and its time
    // still come from the text before it.
    EXPECT_EQ(chat->lastMessage(), refused);
    EXPECT_EQ(chat->lastActivityMessage(), earlier);
    EXPECT_EQ(chat->timestamp(), earlier->timestamp());

    // Should an acknowledgement of the same sequence come after all, the server has the text:
    // the one text becomes delivered; one of a sequence nobody sent changes nothing.
    const qsizetype rows = chat->messagesCount();
    // An acknowledgement for an unknown sequence must not be given to the nearest text at hand.
    module->clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        *context->client(), sequence + 7, 99, 17, {}, clock->now());
    EXPECT_FALSE(refused->acked());
    // The module must still know the sequence after the refusal, although its list of waiting
    // texts is already empty.
    module->clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        *context->client(), sequence, 98, 17, {}, clock->now());
    EXPECT_TRUE(refused->acked());
    EXPECT_FALSE(refused->waiting());
    EXPECT_EQ(refused->messageId(), QStringLiteral("98"));
    EXPECT_EQ(chat->messagesCount(), rows);
    // Delivered after all, the text now counts as the chat's activity.
    EXPECT_EQ(chat->lastActivityMessage(), refused);
    EXPECT_FALSE(store()->hasChanges());
}

// The disk fills before the user's first text of the run: the text goes out and is delivered,
// and with nothing else saved meanwhile it is kept by itself once the disk has room again; the
// text sent after that is kept as well, and the next start on the same stores shows both,
// delivered.
TEST_F(ChatsModuleTest, TextsSentWhileTheDiskIsFullAreKeptOnceItHasRoomAgain)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    std::shared_ptr<QXChatsMessage> first;
    {
        // With a limit of zero bytes no file can grow, so saving fails until the end of this block
        // lifts the limit.
        qxtest::FileSizeLimit full(0);
        first = send(QStringLiteral("Dysk pełny"));
        ASSERT_TRUE(first);
        // Sending does not depend on the store: the text is acknowledged while neither it nor its
        // acknowledgement can be written.
        ASSERT_TRUE(qxtest::runUntil([&] { return first->acked(); }));
        EXPECT_TRUE(store()->hasChanges()) << "nothing could be written";
    }
    // The limit is already gone here, so the first retry succeeds. Nothing else is saved in
    // between that could have carried the changes along.
    clock->advance(fnd::WriteRetry::kFirstDelay);
    EXPECT_FALSE(store()->hasChanges()) << "kept once the disk had room again";
    const auto second = send(QStringLiteral("Już jest miejsce"));
    ASSERT_TRUE(second);
    ASSERT_TRUE(qxtest::runUntil([&] { return second->acked(); }));
    EXPECT_FALSE(store()->hasChanges());

    // The module is let go before the stores are opened again, so the chat below is read from what
    // was written and not from what was still in memory.
    module.reset();
    restartOnTheSameStores();
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    EXPECT_EQ(bodies(chat), QStringList({QStringLiteral("Dysk pełny"), QStringLiteral("Już jest miejsce")}));
    // The first text was acknowledged while the disk was full, so this also shows that the
    // acknowledgement was kept along with the text.
    for (const auto& message : chat->messagesByOrder())
        EXPECT_TRUE(message->acked()) << message->body().toStdString();
}

// A start while nothing can be written, on the stores a signed-in run left by a clean close or
// by a kill (each store's journal beside it): the account is there, it signs in, its chat shows
// what it held and takes a text, delivered; once there is room everything is written by itself,
// and the next start shows both texts.
TEST_F(ChatsModuleTest, AStartOnAFullDiskShowsTheChatsAndKeepsATextSentBeforeThereIsRoom)
{
    // Both rounds run on the same stores, and the second goes on from what the first one left.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the stores left by a kill" : "the stores left by a clean close");
        // The server is there from the second round on, so only the profile signs in again. Its
        // password is set anew after the restart.
        if (!server) {
            ASSERT_NO_FATAL_FAILURE(signIn());
        } else {
            profile->setQxPassword(QStringLiteral("secret"));
            profile->loginByAppWithStatusCode(2);
            ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged() && relay->sessionsOf(kOwn).size() == 1; }));
        }
        makeModule();
        const QString before = killed ? QStringLiteral("przed zabiciem") : QStringLiteral("przed zamknięciem");
        const auto sent = send(before);
        ASSERT_TRUE(sent);
        ASSERT_TRUE(qxtest::runUntil([&] { return sent->acked(); }));
        ASSERT_FALSE(store()->hasChanges());
        // What the chat held before the restart: one text in the first round, three in the second.
        const QStringList earlier = bodies(activeChatWith(kAla));
        std::optional<qxtest::KilledStores> kill;
        if (killed) {
            // Taken while the run still has its stores open, since a clean close would no longer
            // leave them as a kill does. The assertion after it makes sure that at least one
            // journal is really there.
            kill.emplace(fnd::paths::documents());
            ASSERT_FALSE(kill->journalled().isEmpty());
        }
        module.reset();
        profile->logout();
        // The server must have let go of the old session, or the wait for exactly one session
        // after the next start could be met by the old one.
        ASSERT_TRUE(qxtest::runUntil([&] { return relay->sessionsOf(kOwn).empty(); }));
        end();
        if (kill) {
            // Done after the run has ended, so the closing does not overwrite the state a kill
            // would have left.
            ASSERT_TRUE(kill->leave());
        }

        const QString meanwhile = killed ? QStringLiteral("bez miejsca po zabiciu") : QStringLiteral("bez miejsca");
        // Within the limit the results are only gathered. They are checked after it, when files
        // can be written again.
        QString number;
        bool signedIn = false;
        QStringList shown;
        std::shared_ptr<QXChatsMessage> text;
        {
            qxtest::FileSizeLimit full(0);
            startOnTheSameStores();
            // A start that failed to read the account would have no profile. The number then stays
            // empty and the check below reports it, instead of the test crashing here.
            number = profile ? profile->qxId() : QString();
            if (profile) {
                profile->setQxPassword(QStringLiteral("secret"));
                profile->loginByAppWithStatusCode(2);
                signedIn = qxtest::runUntil([&] { return profile->isLogged() && relay->sessionsOf(kOwn).size() == 1; });
            }
            if (signedIn) {
                makeModule();
                const auto chat = activeChatWith(kAla);
                shown = chat ? bodies(chat) : QStringList();
                text = send(meanwhile);
                if (text)
                    qxtest::runUntil([&] { return text->acked(); });
            }
        }
        EXPECT_EQ(number, QString::number(kOwn)) << "the account, not a first run";
        ASSERT_TRUE(signedIn);
        EXPECT_EQ(shown, earlier);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->acked());
        // Repeated failures may have stretched the wait before the next attempt, so the clock
        // moves by the longest delay, twice.
        for (int minute = 0; minute < 2; ++minute)
            clock->advance(fnd::WriteRetry::kLongestDelay);
        qxtest::drainEvents();
        EXPECT_FALSE(store()->hasChanges()) << "written once there was room";
        // Asks about every writer that retries, not only the profile's store.
        EXPECT_FALSE(fnd::WriteRetry::anyFailing());

        // The message belongs to the context that the restart replaces, so it is let go first.
        text.reset();
        module.reset();
        restartOnTheSameStores();
        const auto chat = activeChatWith(kAla);
        ASSERT_TRUE(chat);
        // Two texts after the first round and four after the second: nothing lost and nothing
        // doubled.
        EXPECT_EQ(bodies(chat), earlier + QStringList{meanwhile});
        for (const auto& message : chat->messagesByOrder())
            EXPECT_TRUE(message->acked()) << message->body().toStdString();
    }
}

// A text an earlier run left waiting (the process ended before its module did) is not known
// yet once the next run's module starts on the same stores: it keeps its mark of waiting, no
// wait of this run holds it, and its chat fetches the archive's page that settles it when shown.
// With the archive off nothing could settle it: it stands as not delivered.
TEST_F(ChatsModuleTest, ATextAnEarlierRunLeftWaitingIsNotKnownYetInTheNextRun)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext(
        {QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kAla, *context)}, *context);
    // The text is put into the store directly, with no module around whose ending could settle it
    // or change its marks. That is the state a process leaves when it ends too early.
    auto left = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
    left->setBody(QStringLiteral("w drodze"));
    left->setTimestamp(clock->now());
    left->setAcked(false);
    left->setWaiting(true);
    left->setInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, *context));
    chat->appendMessage(left);
    // save() returns something that tests true on failure, so false here means the text was
    // written.
    ASSERT_FALSE(store()->save());

    const auto preferences = QXPreferences::sharedPreferences();
    const bool archiving = preferences->archiveMessages();
    restartOnTheSameStores();
    // Set before the module is made, because the module looks at the texts left waiting as it
    // starts.
    preferences->setArchiveMessages(true);
    makeModule();
    auto again = activeChatWith(kAla);
    ASSERT_TRUE(again && again->lastMessage());
    EXPECT_EQ(again->lastMessage()->body(), QStringLiteral("w drodze"));
    EXPECT_TRUE(again->lastMessage()->waiting());
    EXPECT_FALSE(again->lastMessage()->isUndelivered());
    // The sequence number the text was sent under belongs to the earlier run, so no
    // acknowledgement of this run can be expected for it.
    EXPECT_FALSE(module->isAwaitingAcknowledgement(*again->lastMessage()));
    EXPECT_TRUE(again->shouldBeReloaded()) << "the archive's page settles it";
    EXPECT_FALSE(store()->hasChanges());

    module.reset();
    // The chat belongs to the old context and is let go before the stores are opened again.
    again.reset();
    restartOnTheSameStores();
    preferences->setArchiveMessages(false);
    makeModule();
    // The preference can go back at once: the module has already judged the text while it was
    // being made, and the checks below still find it not delivered.
    preferences->setArchiveMessages(archiving);
    again = activeChatWith(kAla);
    ASSERT_TRUE(again && again->lastMessage());
    EXPECT_FALSE(again->lastMessage()->waiting());
    EXPECT_TRUE(again->lastMessage()->isUndelivered());
    EXPECT_FALSE(store()->hasChanges());
}

// A text the session left not known yet (signed out while it waited) keeps the bound counted
// from its sending in the next session, whether the module lived on or started on the same
// stores after it: with nothing that settles it (no chat shown to ask the archive), it is not
// delivered once the bound runs out, kept so at once and told, and the next login finds nothing
// to settle.
TEST_F(ChatsModuleTest, ATextNotKnownYetIsNotDeliveredOnceTheBoundOfTheNextSessionRunsOut)
{
    // With the archive off the text would not be left as not known yet, and there would be no
    // bound to observe.
    ASSERT_TRUE(QXPreferences::sharedPreferences()->archiveMessages());
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    relay->setHoldsAcks(true);
    // The acknowledgements are never released in this test, so the held ones add up over the
    // rounds and each round waits for one more.
    std::size_t held = 0;
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "started again on the same stores" : "the module lived on");
        const QString body = restart ? QStringLiteral("po restarcie") : QStringLiteral("po wylogowaniu");
        const QDateTime sent = clock->now();
        send(body);
        ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == held + 1; }));
        ++held;
        if (restart)
            module.reset();
        ASSERT_NO_FATAL_FAILURE(signInAgain(restart));
        if (restart)
            makeModule();
        // Looked up again after the sign-in, because after a restart the object that send()
        // returned no longer belongs to the current context.
        const auto text = activeChatWith(kAla)->lastMessage();
        ASSERT_TRUE(text);
        ASSERT_EQ(text->body(), body);
        ASSERT_TRUE(text->waiting());
        QStringList ended;
        auto& center = fnd::NotificationCenter::defaultCenter();
        const fnd::ObserverRegistration heard(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr, [&](const fnd::Notification& n) {
            ended << static_cast<const QXChatsMessage*>(n.object)->body();
        }));

        // The time the sign-in took is subtracted, so the clock stops one second short of the
        // bound as counted from the sending. If 5 s have passed, it moves by the bound less 6.
        clock->advance(fnd::seconds(QXChatsUnsettledTexts::kBound - 1 - sent.secsTo(clock->now())));
        EXPECT_TRUE(text->waiting()) << "not known yet within the bound";
        EXPECT_TRUE(ended.isEmpty());
        // Two more seconds lead from one before the bound to one after it.
        clock->advance(2s);
        EXPECT_TRUE(text->isUndelivered());
        EXPECT_EQ(ended, QStringList{body});
        EXPECT_FALSE(store()->hasChanges());
        // With no text left waiting in the store, the next login has nothing to take up.
        EXPECT_TRUE(QXChatsMessage::waitingMessagesInContext(*context).empty());
    }
}

// The bound of a text's wait is counted from its sending, whatever its sessions do meanwhile:
// a link that comes back more often than the bound, a sign-out and in between, or a server that
// has gone silent with its connections open. Asked nothing that settles it, the text is not
// delivered within the bound, kept so and told once.
enum class Meanwhile { LinkDropsEvery20s, SignedOutAndInEvery50s, ServerSilent };

// Runs the same test with each of the ways a session can go on, on top of the module fixture.
class ChatsModuleBoundTest : public ChatsModuleTest, public testing::WithParamInterface<Meanwhile> {
protected:
    void linkDropsAndComesBack()
    {
        // Six rounds of 20 s move the clock by at least 120 s, and the steps of each return come
        // on top. A bound counted anew from each session would not run out here.
        for (int session = 0; session < 6; ++session) {
            clock->advance(20s);
            peer::IMSession* const before = ownSession;
            ownSession->close();
            ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, 1s, [&] {
                return relay->sessionsOf(kOwn).size() == 1 && relay->sessionsOf(kOwn).front() != before && profile->isLogged();
            }));
            ownSession = relay->sessionsOf(kOwn).front();
        }
    }
};

TEST_P(ChatsModuleBoundTest, ATextsWaitEndsWithinTheBoundOfItsSendingWhateverItsSessionsDo)
{
    ASSERT_TRUE(QXPreferences::sharedPreferences()->archiveMessages());
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    relay->setHoldsAcks(true);
    QStringList ended;
    // The time is noted when the end is told, not when the loop below notices it, so the limits at
    // the end measure the module itself.
    QDateTime endedAt;
    auto& center = fnd::NotificationCenter::defaultCenter();
    const fnd::ObserverRegistration heard(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr, [&](const fnd::Notification& n) {
        ended << static_cast<const QXChatsMessage*>(n.object)->body();
        endedAt = clock->now();
    }));
    const QDateTime sent = clock->now();
    const auto text = send(QStringLiteral("czekam"));
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));
    // The first two cases use up time themselves, 120 s or 150 s and more. The silent server only
    // sets the stage, and the loop after the switch moves the clock.
    switch (GetParam()) {
    case Meanwhile::LinkDropsEvery20s:
        ASSERT_NO_FATAL_FAILURE(linkDropsAndComesBack());
        break;
    case Meanwhile::SignedOutAndInEvery50s:
        for (int session = 0; session < 3; ++session) {
            clock->advance(50s);
            ASSERT_NO_FATAL_FAILURE(signInAgain(false));
        }
        break;
    case Meanwhile::ServerSilent:
        server->setAnswering(false);
        break;
    }
    const QDateTime bound = sent.addSecs(qint64(QXChatsUnsettledTexts::kBound));
    // In the first two cases the text may have ended already, and the loop then returns at once.
    // Stopping past the bound keeps a text that never ends from holding up the test.
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, 1s, [&] { return text->isUndelivered() || clock->now() > bound; }));
    EXPECT_TRUE(text->isUndelivered()) << "still waiting " << sent.secsTo(clock->now()) << " s after it was sent";
    EXPECT_FALSE(text->waiting());
    // Counted rather than just looked for: each session that ended could have told the same end
    // again.
    EXPECT_EQ(ended.count(QStringLiteral("czekam")), 1);
    EXPECT_LE(sent.secsTo(endedAt), QXChatsUnsettledTexts::kBound + 1) << "ended late";
    // One second of play on either side matches the steps of the clock. Had the end never been
    // told, endedAt would be invalid and secsTo() would give 0, which fails here.
    EXPECT_GE(sent.secsTo(endedAt), QXChatsUnsettledTexts::kBound - 1) << "ended before the bound";
    EXPECT_FALSE(store()->hasChanges());
}

INSTANTIATE_TEST_SUITE_P(Sessions, ChatsModuleBoundTest,
                         testing::Values(Meanwhile::LinkDropsEvery20s, Meanwhile::SignedOutAndInEvery50s,
                                         Meanwhile::ServerSilent),
                         [](const testing::TestParamInfo<Meanwhile>& info) {
                             switch (info.param) {
                             case Meanwhile::LinkDropsEvery20s:
                                 return std::string("LinkDropsEvery20s");
                             case Meanwhile::SignedOutAndInEvery50s:
                                 return std::string("SignedOutAndInEvery50s");
                             case Meanwhile::ServerSilent:
                                 // The last case leaves the switch for the return after it, so the
                                 // function has a value on every path. The names contain only
                                 // letters and digits, as GoogleTest requires of them.
                                 break;
                             }
                             return std::string("ServerSilent");
                         });

TEST_F(ChatsModuleTest, SigningOutWhileATextWaitsAndStartingAgainOnTheSameStores)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    // Ala writes first, so the chat and its notification exist before the user's own text joins
    // them.
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("jesteś?"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return activeChatWith(kAla) != nullptr; }));
    relay->setHoldsAcks(true);
    send(QStringLiteral("już idę"));
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 1; }));

    // Signing out ends the module: the wait ends with it, and the text, which the server may
    // have taken, is kept as not known yet; nothing is written to texts the sign-out let go.
    capturedLog().clear();
    // Listens only while the user signs out and the module goes. The earlier handler is back
    // before the checks, so their own output is not collected.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        capturedLog() << text;
    });
    profile->logout();
    module.reset();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(capturedLog().filter(QStringLiteral("without a context")).isEmpty()) << capturedLog().join(u'\n').toStdString();
    EXPECT_FALSE(moduleApplication->pending);
    EXPECT_FALSE(store()->hasChanges());

    const QString alaURL = QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(kAla);
    restartOnTheSameStores();

    auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    EXPECT_EQ(bodies(chat), QStringList({QStringLiteral("jesteś?"), QStringLiteral("już idę")}));
    const auto unsent = chat->lastMessage();
    EXPECT_TRUE(unsent->waiting()) << "not known yet";
    EXPECT_FALSE(unsent->acked());
    // The id comes with the acknowledgement, so a text without one still has none.
    EXPECT_TRUE(unsent->messageId().isNull());
    // The number after the URL is 1 for Ala's text alone: the user's own waiting text does not add
    // to it.
    EXPECT_EQ(records(), QStringList({alaURL + QStringLiteral(" 1")}));

    // Signed in again, texts go on in both directions in the same chat.
    profile->setQxPassword(QStringLiteral("secret"));
    profile->loginByAppWithStatusCode(2);
    ASSERT_TRUE(qxtest::runUntil([&] { return profile->isLogged(); }));
    // From here on the server answers at once again, so the new text's acknowledgement does not
    // depend on a release.
    relay->setHoldsAcks(false);
    makeModule();
    const auto again = send(QStringLiteral("ponownie"));
    ASSERT_TRUE(qxtest::runUntil([&] { return again->acked(); }));
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("widzę"), QString(), kOwn);
    // The chat object fetched before signing in goes on receiving: two earlier texts, one sent and
    // one received make four.
    ASSERT_TRUE(qxtest::runUntil([&] { return chat->messagesCount() == 4; }));
    EXPECT_EQ(bodies(chat), QStringList({QStringLiteral("jesteś?"), QStringLiteral("już idę"), QStringLiteral("ponownie"),
                                         QStringLiteral("widzę")}));
    EXPECT_EQ(records(), QStringList({alaURL + QStringLiteral(" 2")}));
}

TEST_F(ChatsModuleTest, ActivationDropsNotificationsNoActiveChatCanShow)
{
    makeModule();
    receive(QStringLiteral("nieprzeczytana"), kAla);
    receive(QStringLiteral("przeczytana"), kBob);
    // Reading the chat this way leaves its notification in place, as the count of three below
    // shows, so there is something for the activation to drop.
    activeChatWith(kBob)->markAllMessagesRead();
    const QUrl conference = QXChatsCaller::caller()->activeChatURLWithConferenceId(QStringLiteral("4242"));
    // A notification for a conference that has no chat in the store.
    messages().createNotificationFromConferenceDescriptionSoundAndVibrate(QStringLiteral("4242"), QStringLiteral("konf"), false);
    ASSERT_EQ(records().size(), 3);

    // Of the three, Bob's chat has nothing unread and the conference has no chat, so only Ala's
    // notification is left.
    module->moduleActivated();
    EXPECT_EQ(records(), QStringList({QStringLiteral("qx-chats:/chat?chat_interlocutors=%1 1").arg(kAla)}));
    EXPECT_FALSE(center().notificationWithUrl(conference.toString()));
}

TEST_F(ChatsModuleTest, AnEdiscTicketRewritesOnlyTheLinksThatCarryTheTemporaryId)
{
    // The module must exist before the ticket is announced, since it is the one that hears the
    // notification.
    makeModule();
    const auto edisc = [](const QString& ticket) {
        return QStringLiteral("qx-edisc:///index?index_mode=sent&index_ticketId=%1&index_fileName=a.txt").arg(ticket);
    };
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, *context);
    struct Case {
        qint32 chatWith;
        QString body;
        int attachments;
        QString expected;
    };
    // The id has to match as the whole value of the link's ticket: a plain text with 123 in it and
    // a link to ticket 1234 stay as they are. The rewrite reaches chats with different people, and
    // a message with two attachments is left alone.
    const std::vector<Case> cases = {
        {kAla, edisc(QStringLiteral("123")), 1, edisc(QStringLiteral("T-9"))},
        {kBob, edisc(QStringLiteral("123")), 1, edisc(QStringLiteral("T-9"))},
        {kAla, QStringLiteral("ticket 123"), 1, QStringLiteral("ticket 123")},
        {kAla, edisc(QStringLiteral("1234")), 1, edisc(QStringLiteral("1234"))},
        {kBob, edisc(QStringLiteral("123")), 2, edisc(QStringLiteral("123"))},
    };
    std::vector<std::shared_ptr<QXChatsMessage>> stored;
    for (const Case& c : cases) {
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(c.chatWith, *context);
        const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person}, *context);
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        message->setBody(c.body);
        message->setInterlocutor(own);
        QVariantList attachments;
        // Gives the attachments the ids 5, 6 and so on, so a rewritten attachment can be told from
        // the one it replaces.
        for (int i = 0; i < c.attachments; ++i)
            attachments << QXChatsMessage::attachment(c.body, 5 + i);
        message->setAttachments(attachments);
        chat->appendMessage(message);
        stored.push_back(message);
    }
    // Everything is saved before the ticket arrives, so the last check of the test shows that the
    // module saved its own rewriting.
    ASSERT_FALSE(store()->save());

    fnd::NotificationCenter::defaultCenter().post(kQXEdiscReceivedTicketNotification, nullptr,
                                                  {{QStringLiteral("temporaryTicketId"), QStringLiteral("123")},
                                                   {QStringLiteral("ticketId"), QStringLiteral("T-9")}});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].body.toStdString());
        EXPECT_EQ(stored[i]->body(), cases[i].expected);
        // A rewritten message has one attachment with nothing but the new content. The id it was
        // stored with is gone.
        if (cases[i].expected != cases[i].body)
            EXPECT_EQ(stored[i]->attachments(),
                      QVariantList({QVariantMap{{QXChatsMessage::kAttachmentContentKey, cases[i].expected}}}));
        else
            EXPECT_EQ(stored[i]->attachments().size(), cases[i].attachments);
    }
    EXPECT_FALSE(store()->hasChanges());
}

// The screen on top of the module as the recent list and the chat screen answer it.
class AnsweringScreen : public QXModuleViewController, public QXChatsScreenAnswers {
    QX_CLASS_NAME("QXChatsViewControllerAnswering")
public:
    using QXModuleViewController::QXModuleViewController;
    void clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient&, qint32 number, qint32 count) override
    {
        heard << QStringLiteral("typing %1 %2").arg(number).arg(count);
    }
    void resetHasNewMessagesTimerForChat(const std::shared_ptr<QXChatsChat>& chat) override
    {
        // The unread count is read at the moment of the call, which shows whether the text was
        // already in the chat when the screen heard of it.
        heard << QStringLiteral("reset %1 unread %2").arg(QXChatsQXInterlocutor::qxNumbersAsStringWithInterlocutors(chat->interlocutors())).arg(chat->unreadMessagesCount());
    }
    QStringList heard;
};

TEST_F(ChatsModuleTest, IncomingTextsReachTheTopScreenAfterTheyAreStoredAndALostNetworkClearsTyping)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    makeModule();
    const auto screen = std::make_shared<AnsweringScreen>(context);
    // Pushed without animation, so the screen is on top at once, as the next line requires.
    module->pushViewControllerAnimated(screen, false);
    ASSERT_EQ(module->topViewController(), screen);

    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("hej"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->heard.isEmpty(); }));
    // The messages controller came first: the chat already holds the text.
    EXPECT_EQ(screen->heard, QStringList({QStringLiteral("reset %1 unread 1").arg(kAla)}));

    // No typing was reported before. The module clears it all the same, with 0 for both the number
    // and the count, which names no particular person.
    reachability->setStatus(net::NetworkStatus::NotReachable);
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->heard.size() == 2; }));
    EXPECT_EQ(screen->heard.last(), QStringLiteral("typing 0 0"));
}

TEST_F(ChatsModuleTest, HeaderAnswersWithoutAChatScreen)
{
    makeModule();
    // The module reaches the bars through the root screen, so it has to be shown in one that sits
    // in a window before it is asked anything.
    const auto rootScreen = QXRootViewController::initWithContext(context);
    window->setRootViewController(rootScreen);
    rootScreen->showModule(module);
    ASSERT_EQ(rootScreen->activeModuleViewController(), module);
    EXPECT_EQ(module->moduleActionBarTitle(), QStringLiteral("Ostatnie"));
    // The answer is an optional: a definite false is expected here, not the empty value of a
    // module that has no opinion.
    EXPECT_EQ(module->shouldIgnoreHeaderTap(), std::optional<bool>(false));
    EXPECT_EQ(module->shouldShowNavigationBarOnKeyboardHide(), std::optional<bool>(true));

    // Landscape collapses the header, portrait brings it back.
    module->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_FALSE(rootScreen->isTheNavigationBarVisible());
    // Portrait upside down counts as portrait, so the header comes back for it too.
    module->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::PortraitUpsideDown, 0.3);
    EXPECT_TRUE(rootScreen->isTheNavigationBarVisible());

    // The status strip carries the given view and gives it back when it goes.
    auto carried = std::make_unique<ui::View>(QRectF(0, 0, 200, 30));
    // The view is passed as a plain pointer and stays owned by the test. The module only places it
    // in its strip.
    module->setStatusBarVisibleWithView(true, carried.get());
    ASSERT_TRUE(module->statusStrip());
    EXPECT_EQ(rootScreen->statusBarView(), module->statusStrip());
    EXPECT_TRUE(rootScreen->statusBarAutohide());
    // The strip has its own height of 44 and does not shrink to the 30 of the view it carries.
    EXPECT_EQ(module->statusStrip()->frame().height(), 44);
    EXPECT_EQ(carried->superview(), module->statusStrip());
    // Visible with no view empties the strip but keeps it on the screen, and the carried view is
    // released from it.
    module->setStatusBarVisibleWithView(true, nullptr);
    EXPECT_EQ(rootScreen->statusBarView(), module->statusStrip());
    EXPECT_EQ(carried->superview(), nullptr);
    // Hiding removes the strip from the root screen and from the module, so the next showing
    // starts without one.
    module->setStatusBarVisibleWithView(false, nullptr);
    EXPECT_EQ(rootScreen->statusBarView(), nullptr);
    EXPECT_EQ(module->statusStrip(), nullptr);

    // The module does not close itself: it asks the application to remove it. No text was sent in
    // this test, so that request is the only entry.
    module->backPressed();
    EXPECT_EQ(moduleApplication->events, QStringList({QStringLiteral("remove QXChatsModuleController")}));
    // The window belongs to the fixture and outlasts this test's own objects, so the root screen
    // is taken off it before they go.
    window->setRootViewController(nullptr);
}

} // namespace
} // namespace messages_test

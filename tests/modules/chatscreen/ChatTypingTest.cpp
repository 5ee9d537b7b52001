/*
 * Drives the chat screen by hand-made timer ticks and checks typing notices in both directions:
 * the text lengths the screen sends as its field changes, and the line it shows when a notice
 * comes in. Sent notices are compared as "count>number", those heard by a plain client as "count
 * from number". newTypingNotices() hands over what was sent since it was last called, so the order
 * of ticks, page changes and reads decides what a comparison sees. The last test runs two clients
 * against each other and moves the clock to check how long the line stays.
 */
#include "tests/modules/chatscreen/ChatInputTestSupport.h"

namespace {

using namespace chatinput_test;

// What a plain client hears of typing.
class TypingRecorder final : public QXClientDelegate {
public:
    void clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient&, qint32 number, qint32 count) override
    {
        heard << QStringLiteral("%1 from %2").arg(count).arg(number);
    }
    QStringList heard;
};

class ChatTypingTest : public ChatInputTest {
protected:
    // Signed in, the chat with Ala on screen, and the notice owed since appearing already sent.
    void openOnAla()
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        openScreen();
        showChat(withAla);
        tick();
        // The result is dropped on purpose: taking the notices here lets a test's first comparison
        // start from an empty list.
        newTypingNotices();
    }
    QString lineFor(qint64 number) const
    {
        // The contact is dereferenced unchecked, so number has to be one the contacts manager
        // knows.
        return QStringLiteral("%1 pisze...").arg(context->interlocutorsManager()->contactWithUin(number)->showName());
    }
};

TEST_F(ChatTypingTest, EachTickSendsTheLengthOnlyWhenTheTextChangedAndZeroWhenEmptied)
{
    struct Case {
        const char* name;
        const char* keys;
        QStringList notices; // over three ticks
    };
    const QString ala = QString::number(kAla);
    // The rows build on each other. The first ends with the text it began with and still owes a
    // zero. The third finds "hej" left by the second, has it cleared through setText() and expects
    // no notice, so text set by code does not count as typing.
    const Case cases[] = {
        {"typed and deleted within one tick", "abc\b\b\b", {"0>" + ala}},
        {"typed and left", "hej", {"3>" + ala}},
        {"nothing typed", "", {}},
    };
    ASSERT_NO_FATAL_FAILURE(openOnAla());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field()->setText(QString());
        if (*c.keys) {
            ASSERT_TRUE(ui::TestDriver::typeText(field(), QString::fromUtf8(c.keys)));
        }
        // Three ticks against one expected notice show that an unchanged text is not reported
        // again.
        tick(3);
        EXPECT_EQ(newTypingNotices(), c.notices);
    }

    // A page change tells the old partner once that typing stopped; the next tick reports
    // the new chat's draft to its partner.
    withBob->activeOrLatest()->setInput(QStringLiteral("12345"));
    showChat(withBob);
    // The stop goes out with the page change itself, before any tick, so it is read before Bob's 5
    // can join it.
    EXPECT_EQ(newTypingNotices(), QStringList{"0>" + ala});
    tick(2);
    EXPECT_EQ(newTypingNotices(), QStringList{QStringLiteral("5>%1").arg(kBob)});
}

TEST_F(ChatTypingTest, ConferencesAndTheSwitchedOffPreferenceSendAndShowNothing)
{
    ASSERT_NO_FATAL_FAILURE(openOnAla());
    showChat(conference);
    EXPECT_EQ(newTypingNotices(), QStringList{QStringLiteral("0>%1").arg(kAla)});
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("wszyscy")));
    tick(2);
    EXPECT_EQ(newTypingNotices(), QStringList()) << "nobody to tell in a conference";

    showChat(withAla);
    preferences->setTypingNotificationEnabled(false);
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("cicho")));
    tick(2);
    // The list also covers the way back from the conference, which owes nobody a stop.
    EXPECT_EQ(newTypingNotices(), QStringList());
    // With the preference on, both numbers would bring up the line, as the next test shows.
    for (const qint32 from : {kAla, 0}) {
        screen->clientDidReceiveTypingNotifyByQXNumberCharsCount(*context->client(), from, 4);
        EXPECT_EQ(typingLine(), QString()) << from;
    }

    showChat(withBob);
    EXPECT_EQ(newTypingNotices(), QStringList{QStringLiteral("0>%1").arg(kAla)}) << "a page change still says stop";
}

TEST_F(ChatTypingTest, NoticesFromThePartnerOrFromNumberZeroShowAndHideTheLine)
{
    ASSERT_NO_FATAL_FAILURE(openOnAla());
    struct Case {
        const char* name;
        qint32 from;
        qint32 count;
        bool shown;
    };
    const Case cases[] = {
        {"the partner types", kAla, 5, true},
        {"somebody else types", kBob, 3, false},
        {"number 0 types", 0, 2, true},
        {"the partner stopped", kAla, 0, false},
        {"number 0 stopped", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero from Ala hides the line before each row. Without it the line from the first row
        // would still be up when Bob's notice is judged.
        screen->clientDidReceiveTypingNotifyByQXNumberCharsCount(*context->client(), kAla, 0);
        screen->clientDidReceiveTypingNotifyByQXNumberCharsCount(*context->client(), c.from, c.count);
        // A notice from number 0 counts as the open chat's partner, so Ala's name is expected for
        // it too.
        EXPECT_EQ(typingLine(), c.shown ? lineFor(kAla) : QString());
    }
    showChat(conference);
    screen->clientDidReceiveTypingNotifyByQXNumberCharsCount(*context->client(), 0, 3);
    EXPECT_EQ(typingLine(), QString()) << "a conference has no one partner to name";
}

TEST_F(ChatTypingTest, TheTickStopsWhileTheScreenIsAwayAndStartsAgainWhenItReturns)
{
    ASSERT_NO_FATAL_FAILURE(openOnAla());
    // Something shown over the chat.
    window->setRootViewController(nullptr);
    EXPECT_FALSE(screen->typingTimer());
    window->setRootViewController(module);
    ui::TestDriver::layout();
    ASSERT_TRUE(screen->typingTimer());
    tick();
    // Whatever the return itself made the screen send is dropped, leaving the 5 of "znowu" for the
    // comparison below.
    newTypingNotices();

    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("znowu")));
    tick();
    EXPECT_EQ(newTypingNotices(), QStringList{QStringLiteral("5>%1").arg(kAla)});
}

TEST_F(ChatTypingTest, TwoClientsThroughTheLoopbackPeerSeeTypingAndTexts)
{
    ASSERT_NO_FATAL_FAILURE(openOnAla());
    const auto heardByAla = std::make_shared<TypingRecorder>();
    ala.client->addDelegate(heardByAla);

    // The profile types and sends; Ala hears the length, then the text.
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("Hej!")));
    tick();
    ASSERT_TRUE(qxtest::runUntil([&] { return heardByAla->heard.contains(QStringLiteral("4 from %1").arg(kOwn)); }));
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("\n")));
    const QString text = QStringLiteral("message Hej! from %1").arg(kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return alaEvents->has(text); })) << alaEvents->events.join(", ").toStdString();
    // Read after the text has arrived, so the single notice also shows that sending brought no
    // zero with it.
    EXPECT_EQ(newTypingNotices(), QStringList{QStringLiteral("4>%1").arg(kAla)}) << "one notice for the whole text";

    // Ala types: the line shows on the profile's page, her text follows.
    ala.client->sendTypingNotifyToQXNumber(3, kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return typingLine() == lineFor(kAla); }));
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Cześć"), QString(), kOwn);
    ASSERT_TRUE(qxtest::runUntil([&] { return bodies(withAla).contains(QStringLiteral("Cześć")); }));

    // The line goes 3 s after the last notice.
    clock->advance(fnd::seconds(2));
    ala.client->sendTypingNotifyToQXNumber(5, kOwn);
    // The line is already up, so its text cannot tell when the second notice has come in; a
    // replaced timer can.
    const auto timerBefore = currentPage()->typingIndicatorTimer();
    ASSERT_TRUE(qxtest::runUntil([&] { return currentPage()->typingIndicatorTimer() != timerBefore; }));
    // The second notice starts the 3 s anew: 2.9 s after it is 4.9 s after the first, and the line
    // still stands. Another 0.2 s makes 3.1 s and it goes.
    clock->advance(fnd::seconds(2.9));
    EXPECT_EQ(typingLine(), lineFor(kAla));
    clock->advance(fnd::seconds(0.2));
    EXPECT_EQ(typingLine(), QString());
}

} // namespace

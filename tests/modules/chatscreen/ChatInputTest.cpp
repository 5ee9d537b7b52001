/*
 * Types, taps and routes text into the chat screen's input bar, then checks that the field, the
 * chat's stored draft and its messages agree. The draft belongs to the chat and not to the screen,
 * so it outlives page changes, closed screens and released views, and tests that loop have to
 * clear it themselves. Most tests open the screen, show a chat, act and compare; those that expect
 * a message to go out sign in first. Delays inside the screen are run with the test clock, while
 * replies from the server are awaited with runUntil. The later tests turn to the emoticon
 * keyboard's window, the left button and the rebuilding of the view.
 */
#include "tests/modules/chatscreen/ChatInputTestSupport.h"

#include "accounts/QXProfile.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

using namespace chatinput_test;

// The partner's contact-list entry with the two things the left button reads.
class FileSendingPartner final : public QXChatsInterlocutorContact {
public:
    // The relation is fixed at construction, so a test that wants another one passes a new object
    // to chatOptionsButtonUpdate.
    FileSendingPartner(QXContextMutable& context, qint64 uin, bool acquainted, qint32 status)
        : QXChatsInterlocutorContact(context, uin), acquainted_(acquainted), status_(status)
    {
    }
    qint32 statusCode() const override { return status_; }
    bool bilateralAcquaintance() const override { return acquainted_; }

private:
    bool acquainted_;
    qint32 status_;
};

// Blanks count only when deciding whether there is anything to send. A text that passes goes out
// untrimmed, so " a " arrives with both of its blanks.
TEST_F(ChatInputTest, BlanksOnlyAreRefusedAndTextsGoAsTypedByEverySendPath)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    enum Path { ReturnKey, SendButton, KeyboardSendKey };
    struct Case {
        const char* name;
        const char* text;
        Path path;
        bool sent;
        bool committed = false;
    };
    const Case cases[] = {
        {"three blanks, return", "   ", ReturnKey, false},
        // Committed whole, as a paste or an input method gives them: keys do not type them.
        {"zero-width space, joiner and word joiner, return", "\u200B\u200D\u2060", ReturnKey, false, true},
        {"zero-width characters between blanks, send button", " \u2060 \u200B", SendButton, false, true},
        {"a letter between blanks, return", " a ", ReturnKey, true},
        {"blanks, send button", "  ", SendButton, false},
        {"text, send button", "Hej", SendButton, true},
        {"text, emoticon keyboard's send key", "Hej :)", KeyboardSendKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type 0 makes the right button a send button; with the other types it opens the emoticon
        // picker. It is set before the screen opens, because an open screen learns of a change
        // only through the preferences notification.
        preferences->setEmoticonsType(c.path == SendButton ? 0 : 2);
        openScreen();
        showChat(withAla);
        // The chat keeps its messages from row to row, so each row compares against what was there
        // before. When "Hej" is sent by button, " a " is already in the list.
        const QStringList before = bodies(withAla);
        const QString text = QString::fromUtf8(c.text);
        if (c.committed) {
            // The commit goes directly to the Qt line edit behind the field as one piece. The
            // field is made first responder by hand because this branch does without typeText.
            ASSERT_TRUE(field()->becomeFirstResponder());
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(field()->lineEdit(), &commit);
        } else {
            ASSERT_TRUE(ui::TestDriver::typeText(field(), text));
        }
        // The newline stands for the Return key and never becomes part of the text. The emoticon
        // keyboard's send key is called directly, without opening that keyboard.
        if (c.path == ReturnKey)
            ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("\n")));
        else if (c.path == SendButton)
            ui::TestDriver::tap(rightButton());
        else
            screen->emoticonsKeyboard()->didPressSendButton();

        if (c.sent) {
            EXPECT_EQ(bodies(withAla), before + QStringList{text});
            const QString heard = QStringLiteral("message %1 from %2").arg(text).arg(kOwn);
            // The sender's own chat has the message at once, but the other session hears of it
            // only after it has passed through the server, hence the wait.
            EXPECT_TRUE(qxtest::runUntil([&] { return alaEvents->has(heard); })) << alaEvents->events.join(", ").toStdString();
            EXPECT_EQ(field()->text(), QString());
            EXPECT_EQ(withAla->activeOrLatest()->input(), QString());
            EXPECT_TRUE(field()->isFirstResponder()) << "the keyboard stays up";
        } else {
            // A refusal must change nothing: no message is added, and the typed text stays in the
            // field and in the draft.
            EXPECT_EQ(bodies(withAla), before);
            EXPECT_EQ(field()->text(), text);
            EXPECT_EQ(withAla->activeOrLatest()->input(), text);
        }
        // Both are cleared because the draft would otherwise turn up in the next row's new screen
        // and be mixed with its text.
        field()->setText(QString());
        withAla->activeOrLatest()->setInput(QString());
        closeScreen();
    }
}

// There is no signIn here, so Return leads to the alert instead of a message.
TEST_F(ChatInputTest, SignedOutSendingShowsTheAlertAndKeepsTheText)
{
    openScreen();
    showChat(withAla);
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("Hej\n")));

    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("Zaloguj się, żeby wysłać wiadomość."));
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("OK"));
    EXPECT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    // The newline acted as Return and was not inserted, so the text is "Hej" without it.
    EXPECT_EQ(field()->text(), QStringLiteral("Hej"));
    EXPECT_EQ(withAla->activeOrLatest()->input(), QStringLiteral("Hej"));
    EXPECT_EQ(withAla->messagesCount(), 0);
}

// An input method's text waits for the alert as keys do: a letter committed while "Zaloguj
// się" is up (a dead key, a compose sequence, an IBus or fcitx engine) does not slip into the
// chat's field behind it, and the input method is told of no field; once the alert goes the
// field takes both again.
TEST_F(ChatInputTest, SignedOutTheAlertHoldsBackInputMethodTextAsItHoldsKeys)
{
    // Key clicks and focusObject need a real Qt window that has the focus, so the test waits until
    // this one is active before it opens the screen.
    ui::WindowHost host;
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    openScreen();
    showChat(withAla);
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("Hej")));
    // Sent to whatever object has the focus at that moment, the way a platform input method does
    // it, and not to the field by name.
    const auto commit = [](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &event);
    };
    // Input methods ask the focus object for ImEnabled to learn whether there is a text field to
    // write into.
    const auto fieldOffered = [] {
        QInputMethodQueryEvent query(Qt::ImEnabled);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
        return query.value(Qt::ImEnabled).toBool();
    };
    // Shows that a commit does reach the field while no alert is up. Without this, the unchanged
    // text further down could also mean that the events go nowhere.
    commit(QStringLiteral("!"));
    ASSERT_EQ(field()->text(), QStringLiteral("Hej!"));

    QTest::keyClick(&host, Qt::Key_Return);
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->message(), QStringLiteral("Zaloguj się, żeby wysłać wiadomość."));
    // Both ways in are tried behind the alert, a key and a commit, and neither may change the
    // text.
    QTest::keyClicks(&host, QStringLiteral("a"));
    commit(QStringLiteral("ż"));
    EXPECT_EQ(field()->text(), QStringLiteral("Hej!"));
    EXPECT_FALSE(fieldOffered());

    // This Return goes to the alert and closes it; it does not try to send again.
    QTest::keyClick(&host, Qt::Key_Return);
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    commit(QStringLiteral("ż"));
    // Just one "ż": what was typed or committed during the alert is dropped, not kept and
    // delivered afterwards.
    EXPECT_EQ(field()->text(), QStringLiteral("Hej!ż"));
    EXPECT_TRUE(fieldOffered());
    EXPECT_EQ(withAla->messagesCount(), 0);
}

// The server goes while the chat is open and the client comes back by itself: the user need
// not sign in. The words say so and that the text did not go; it stays in the field, and a
// repeated Return does not stack the same alert again.
TEST_F(ChatInputTest, SendingWhileTheClientReconnectsSaysSoAndKeepsTheText)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    openScreen();
    showChat(withAla);
    // The order matters. With the server unreachable before the session closes, the client cannot
    // get back in and stays in the reconnecting state for the rest of the test.
    server->setReachable(false);
    ownSession->close();
    // The loss of the connection is noticed only as events are processed, so the test waits for
    // the profile to report it.
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile->isLogged(); }));
    // This state is what separates the case from being signed out, which has a different message.
    ASSERT_TRUE(context->client()->isReconnecting());

    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("a1\n")));
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("\n")));
    // Carries out pending deleteLater calls, so that an alert already on its way out is not
    // counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ui::AlertView::visibleAlertViews().size(), 1u);
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(),
              QStringLiteral("Trwa ponowne łączenie z serwerem. Wiadomość nie została wysłana – wyślij ją po połączeniu."));
    EXPECT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    // Had a second alert been stacked, it would still be visible after the first one's OK.
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    EXPECT_EQ(field()->text(), QStringLiteral("a1"));
    EXPECT_EQ(withAla->messagesCount(), 0);
}

TEST_F(ChatInputTest, EachChatKeepsItsUnsentTextAcrossPagesAndScreens)
{
    // Written before any screen exists, so showing the chat later has to read the draft, not reset
    // it.
    withBob->activeOrLatest()->setInput(QStringLiteral("dla Boba"));
    openScreen();
    showChat(withAla);
    EXPECT_EQ(field()->text(), QString());
    // The \b is a backspace: "do Alix" loses its last letter and leaves "do Ali".
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("do Alix\b")));
    EXPECT_EQ(withAla->activeOrLatest()->input(), QStringLiteral("do Ali")) << "every edit is written at once";

    showChat(withBob);
    EXPECT_EQ(field()->text(), QStringLiteral("dla Boba"));
    // The signature is appended as it is, with no blank in front: "dla Boba" becomes "dla Boba:)".
    screen->emoticonsKeyboard()->didSelectEmoticonWithSignature(QStringLiteral(":)"));
    EXPECT_EQ(withBob->activeOrLatest()->input(), QStringLiteral("dla Boba:)")) << "emoticon keys too";
    showChat(conference);
    // The conference has a draft of its own, still empty, so neither partner's text may show here.
    EXPECT_EQ(field()->text(), QString());
    showChat(withAla);
    EXPECT_EQ(field()->text(), QStringLiteral("do Ali"));

    // A new screen shows the chat's draft instead of wiping it.
    closeScreen();
    openScreen();
    showChat(withAla);
    EXPECT_EQ(field()->text(), QStringLiteral("do Ali"));
    showChat(withBob);
    EXPECT_EQ(field()->text(), QStringLiteral("dla Boba:)"));
}

TEST_F(ChatInputTest, ARoutesTextFollowsTheDraftWheneverItArrives)
{
    withAla->activeOrLatest()->setInput(QStringLiteral("szkic"));
    const QString ala = QString::number(kAla);

    // Routed before the view exists: the text waits for the bar.
    module = QXModuleController::initWithContext<QXChatsModuleController>(context);
    // Built by hand instead of with openScreen, because the route has to arrive before the view is
    // loaded.
    screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
    // The message is percent-encoded UTF-8: Cze%C5%9B%C4%87 decodes to "Cześć". It is joined to
    // the draft "szkic" with one blank.
    screen->performActionWithParameters({{"interlocutors", ala}, {"message", "Cze%C5%9B%C4%87"}});
    module->pushViewControllerAnimated(screen, false);
    window->setRootViewController(module);
    EXPECT_EQ(field()->text(), QStringLiteral("szkic Cześć"));
    EXPECT_EQ(withAla->activeOrLatest()->input(), QStringLiteral("szkic Cześć"));

    // Routed to the open screen: straight into the field, on the routed chat.
    showChat(withBob);
    // Bob's chat is showing at this point, so the screen must change to the routed chat before it
    // adds the text, or the words would end up in Bob's draft.
    screen->performActionWithParameters({{"interlocutors", ala}, {"message", "Jutro%20o%205"}});
    EXPECT_EQ(screen->dataSrcs()->currentChat(), withAla);
    EXPECT_EQ(field()->text(), QStringLiteral("szkic Cześć Jutro o 5"));
    EXPECT_EQ(withAla->activeOrLatest()->input(), QStringLiteral("szkic Cześć Jutro o 5"));

    // A route without text and a new screen leave the draft alone.
    screen->performActionWithParameters({{"interlocutors", ala}});
    EXPECT_EQ(field()->text(), QStringLiteral("szkic Cześć Jutro o 5"));
    closeScreen();
    openScreen();
    showChat(withAla);
    EXPECT_EQ(field()->text(), QStringLiteral("szkic Cześć Jutro o 5"));
    EXPECT_EQ(withAla->messagesCount(), 0);
}

TEST_F(ChatInputTest, ALinksTextGoesAfterWhatTheUserTyped)
{
    // The link's text is set apart by exactly one blank. "Mój tekst" gets one added, "Mój tekst "
    // already has it, and a field with nothing but blanks is replaced, so "   " becomes "Hej".
    const struct {
        const char* name;
        const char* typed;
        bool forced; // signed out, so it waits in the input too
        const char* input;
    } cases[] = {
        {"nothing typed", "", false, "Hej"},
        {"a draft", "Mój tekst", false, "Mój tekst Hej"},
        {"a draft ending in a blank", "Mój tekst ", false, "Mój tekst Hej"},
        {"blanks only", "   ", false, "Hej"},
        {"forced while signed out", "Mój tekst", true, "Mój tekst Hej"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openScreen();
        showChat(withBob);
        showChat(withAla);
        ASSERT_TRUE(ui::TestDriver::typeText(field(), QString::fromUtf8(c.typed)));
        QVariantMap route{{"interlocutors", QString::number(kAla)}, {"message", "Hej"}};
        // Nobody is signed in during this test, so even a forced link cannot be sent and has to
        // wait in the field like the others.
        if (c.forced)
            route.insert(QStringLiteral("forceSend"), QStringLiteral("1"));
        screen->performActionWithParameters(route);
        EXPECT_EQ(field()->text(), QString::fromUtf8(c.input));
        EXPECT_EQ(withAla->activeOrLatest()->input(), QString::fromUtf8(c.input));
        EXPECT_EQ(withAla->messagesCount(), 0);
        // The draft would outlive the closed screen and stand in front of the next row's typed
        // text.
        field()->setText(QString());
        withAla->activeOrLatest()->setInput(QString());
        closeScreen();
    }
}

TEST_F(ChatInputTest, RightButtonFollowsTheEmoticonsPreferenceWhileTheChatIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    openScreen();
    showChat(withAla);
    EXPECT_EQ(rightButtonImage(), QStringLiteral("emoticons_picker.png"));

    preferences->setEmoticonsType(0);
    // Changing the preference does not by itself reach the open screen; this notification makes
    // the bar choose its button again.
    fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesChanged);
    EXPECT_EQ(rightButtonImage(), QStringLiteral("chat_send_unselected.png"));
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("od razu")));
    ui::TestDriver::tap(rightButton());
    EXPECT_EQ(bodies(withAla), QStringList{QStringLiteral("od razu")});
    const QString heard = QStringLiteral("message od razu from %1").arg(kOwn);
    EXPECT_TRUE(qxtest::runUntil([&] { return alaEvents->has(heard); })) << alaEvents->events.join(", ").toStdString();
    // With type 0 the tap sends and must not open the picker as well.
    EXPECT_FALSE(screen->emoticonsKeyboard()->isEmoticonsViewShown());

    preferences->setEmoticonsType(1);
    fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesChanged);
    EXPECT_EQ(rightButtonImage(), QStringLiteral("emoticons_picker.png"));
    // The same button now switches keyboards: its icon shows what the next tap brings, the picker
    // or the system keyboard.
    ui::TestDriver::tap(rightButton());
    EXPECT_TRUE(screen->emoticonsKeyboard()->isEmoticonsViewShown());
    EXPECT_EQ(rightButtonImage(), QStringLiteral("show_keyboard.png"));
    EXPECT_EQ(bodies(withAla).size(), 1) << "switching keyboards sends nothing";

    // A tap on the field brings the system keyboard back.
    ui::TestDriver::tap(field());
    // The change back is not immediate, so the test clock is moved on by 0.3 s before the icon is
    // read.
    clock->advance(fnd::seconds(0.3));
    EXPECT_EQ(rightButtonImage(), QStringLiteral("emoticons_picker.png"));
}

TEST_F(ChatInputTest, LeftButtonAndFieldFollowThePartnerAndTheConference)
{
    messages().setConferenceForIdString(
        QXConference::conferenceWithUsersAndProperties({{kOwn, 30}, {kAla, 30}, {kBob, 30}}, {}), QStringLiteral("900"));
    const auto alone = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("901"), *context);
    // This conference has no member but the user, so there is nobody to write to and the field is
    // expected to be disabled.
    messages().setConferenceForIdString(QXConference::conferenceWithUsersAndProperties({{kOwn, 30}}, {}),
                                        QStringLiteral("901"));
    // The messages controller is never told of 902. Missing data must not lock the field; only a
    // conference known to have no one else does.
    const auto unknown = QXChatsChat::activeChatWithConferenceInContext(QStringLiteral("902"), *context);
    openScreen();
    ASSERT_TRUE(alone && unknown);
    ui::Button* left = screen->inputView()->leftButton();

    struct Partner {
        const char* name;
        bool acquainted;
        qint32 status;
        bool leftEnabled;
    };
    const Partner partners[] = {
        {"acquainted and available", true, 2, true},
        {"not acquainted", false, 2, false},
        {"acquainted but unavailable", true, 1, false},
    };
    showChat(withAla);
    EXPECT_FALSE(left->isEnabled()) << "no contact-list entry";
    for (const Partner& p : partners) {
        SCOPED_TRACE(p.name);
        // The entry is passed straight to the update call, so the contact list does not need to
        // contain the partner.
        screen->chatOptionsButtonUpdate(std::make_shared<FileSendingPartner>(*context, kAla, p.acquainted, p.status));
        EXPECT_EQ(left->isEnabled(), p.leftEnabled);
        // The relation governs file sending alone; writing stays possible in every row.
        EXPECT_TRUE(field()->isEnabled());
    }
    // Enabled, the button starts sending a file (which wants a signed-in profile).
    screen->chatOptionsButtonUpdate(std::make_shared<FileSendingPartner>(*context, kAla, true, 2));
    ui::TestDriver::tap(left);
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    // The alert speaks of a file and not of a message, which shows that the tap went into the
    // file-sending path.
    EXPECT_EQ(alert->message(), QStringLiteral("Zaloguj się, żeby wysłać plik."));
    ui::TestDriver::pressAlertButtonAtIndex(0);

    struct Conference {
        const char* name;
        std::shared_ptr<QXChatsChat> chat;
        bool fieldEnabled;
    };
    const Conference conferences[] = {
        {"three members", conference, true},
        {"one member left", alone, false},
        {"unknown to the messages controller", unknown, true},
    };
    for (const Conference& c : conferences) {
        SCOPED_TRACE(c.name);
        showChat(withAla);
        // Each round first enables the left button in the one-to-one chat. The disabled state that
        // follows is then due to showing the conference and not left over from the round before.
        screen->chatOptionsButtonUpdate(std::make_shared<FileSendingPartner>(*context, kAla, true, 2));
        ASSERT_TRUE(left->isEnabled());
        showChat(c.chat);
        EXPECT_FALSE(left->isEnabled());
        EXPECT_EQ(field()->isEnabled(), c.fieldEnabled);
    }
    showChat(withAla);
    EXPECT_TRUE(field()->isEnabled()) << "back in a one-to-one chat";
}

// Where the real keyboard types and takes no room (the desktop), the picker still gets the
// phone keyboard's room, opened before typing or while typing: the screen lifts the bar above
// it, and lets it down again when the picker goes.
TEST_F(ChatInputTest, ThePickerGetsTheKeyboardsRoomWhereTheKeyboardTakesNone)
{
    // The keyboard object is shared by the whole process, so its height has to be put back. The
    // scope guard does this even when an ASSERT leaves the test early.
    const qreal was = ui::Keyboard::shared().onScreenHeight();
    ui::Keyboard::shared().setOnScreenHeight(0);
    const auto restore = qScopeGuard([was] { ui::Keyboard::shared().setOnScreenHeight(was); });
    openScreen();
    showChat(withAla);
    const auto keyboard = screen->emoticonsKeyboard();
    ui::Window* keys = keyboard->emoticonsViewWindow();
    ASSERT_TRUE(keys);
    const QRectF screenBounds = ui::Screen::mainScreen().bounds();
    // The bottom of a QRectF is its top plus its height, so this rectangle ends exactly at the
    // screen's lower edge.
    const QRectF room(0, screenBounds.bottom() - ui::Keyboard::kPhoneKeyboardHeight, screenBounds.width(),
                      ui::Keyboard::kPhoneKeyboardHeight);
    // Measured in screen coordinates, because the bar may be lifted by moving a view around it,
    // which its own frame would not show.
    const auto barBottom = [&] {
        ui::View* bar = screen->inputView();
        return ui::TestDriver::screenPoint(bar, QPointF(0, bar->bounds().bottom())).y();
    };
    // Lets half a second pass for timers and animations and then lays out, so that the frames read
    // afterwards are final.
    const auto settle = [&] {
        clock->advance(fnd::seconds(0.5));
        ui::TestDriver::layout();
    };
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "opened while typing" : "opened before typing");
        if (typing) {
            ASSERT_TRUE(field()->becomeFirstResponder());
        }
        settle();
        // Both rounds must start with the bar at the bottom; in the second round this also shows
        // that the first left nothing lifted.
        ASSERT_EQ(barBottom(), screenBounds.bottom());

        ui::TestDriver::tap(rightButton());
        settle();
        ASSERT_TRUE(keyboard->isEmoticonsViewShown());
        EXPECT_FALSE(keys->isHidden());
        EXPECT_EQ(keys->frame(), room);
        EXPECT_EQ(barBottom(), room.top()) << "the bar stands on the picker";
        EXPECT_FALSE(ui::TestDriver::renderView(keys).isNull());

        // With the picker open, the same button closes it.
        ui::TestDriver::tap(rightButton());
        settle();
        EXPECT_FALSE(keyboard->isEmoticonsViewShown());
        EXPECT_EQ(barBottom(), screenBounds.bottom()) << "the room goes with the picker";
        // Ends typing in either round, as the picker may have left the field as first responder.
        field()->resignFirstResponder();
        settle();
    }
    EXPECT_FALSE(ui::Keyboard::shared().isStandInShown());
}

TEST_F(ChatInputTest, EmoticonKeyboardFollowsRotationKeyboardFramesAndTheScreenLeaving)
{
    openScreen();
    showChat(withAla);
    const auto keyboard = screen->emoticonsKeyboard();
    ui::Window* keys = keyboard->emoticonsViewWindow();
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys->isHidden());

    auto& application = ui::Application::sharedApplication();
    application.setStatusBarOrientationAnimated(ui::InterfaceOrientation::LandscapeLeft, false);
    // The window's frame stays in portrait coordinates, 320 by 480, whatever the orientation. In
    // this landscape the keyboard's edge is the right side, so the closed window has no width and
    // stands at x = 320.
    EXPECT_EQ(keys->frame(), QRectF(320, 0, 0, 480)) << "along the edge the keyboard comes from";
    application.setStatusBarOrientationAnimated(ui::InterfaceOrientation::Portrait, false);
    // In portrait the closed window has no height and lies at the bottom edge, y = 480.
    EXPECT_EQ(keys->frame(), QRectF(0, 480, 320, 0));
    // Follows the keyboard's frame: 264 + 216 = 480, so it fills the space down to the lower edge.
    screen->resizeEmoticonsViewToFrame(QRectF(0, 264, 320, 216));
    EXPECT_EQ(keys->frame(), QRectF(0, 264, 320, 216));

    // Shown over the keyboard; the screen leaving hides it a quarter second later.
    ui::TestDriver::tap(rightButton());
    EXPECT_TRUE(keyboard->isEmoticonsViewShown());
    EXPECT_TRUE(field()->isFirstResponder());
    window->setRootViewController(nullptr);
    // The icon goes back as soon as the screen leaves, while the window itself is still up until
    // the delay has run.
    EXPECT_EQ(rightButtonImage(), QStringLiteral("emoticons_picker.png"));
    EXPECT_TRUE(keyboard->isEmoticonsViewShown());
    // 0.3 s is just past the quarter second after which the window is hidden.
    clock->advance(fnd::seconds(0.3));
    EXPECT_FALSE(keyboard->isEmoticonsViewShown());
    EXPECT_EQ(keys->frame(), QRectF(0, 480, 320, 0));
}

TEST_F(ChatInputTest, TheFieldTakesNoKeyboardWhileThePagesMove)
{
    openScreen();
    showChat(withAla);
    ui::ScrollView* pages = screen->horizScrollView();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->frame().bottom(), screen->inputView()->frame().top() - 15) << "room for the page indicator";

    const QPointF middle = pages->bounds().center();
    ui::TestDriver::touchDown(pages, middle);
    // The offsets are counted from the starting point, so the finger ends 90 points to the left,
    // not 130. The ASSERT below confirms that this was enough to start a drag.
    ui::TestDriver::touchMove(pages, middle - QPointF(40, 0));
    ui::TestDriver::touchMove(pages, middle - QPointF(90, 0));
    ASSERT_TRUE(pages->isDragging());
    EXPECT_FALSE(field()->becomeFirstResponder());
    ui::TestDriver::touchUp(pages, middle - QPointF(90, 0));
    // Lifting the finger does not end the movement, as the pages may go on gliding. Two seconds on
    // the test clock let them come to rest before the field is tried again.
    clock->advance(fnd::seconds(2));
    ASSERT_FALSE(pages->isDragging() || pages->isDecelerating());
    EXPECT_TRUE(field()->becomeFirstResponder());
    EXPECT_TRUE(field()->isEditing());
}

TEST_F(ChatInputTest, AMemoryWarningOffScreenReleasesTheEmoticonWindowWithTheView)
{
    openScreen();
    showChat(withAla);
    ASSERT_TRUE(ui::TestDriver::typeText(field(), QStringLiteral("szkic")));
    // A QPointer does not own the window and turns null when it is destroyed, which makes the
    // release visible below.
    const QPointer<ui::Window> oldKeys = screen->emoticonsKeyboard()->emoticonsViewWindow();

    // Off screen and out of the module's view, as under a screen shown over it.
    window->setRootViewController(nullptr);
    // Taking the screen off the window is not enough here: its view is also detached from the
    // module's view before the warning comes.
    screen->view()->removeFromSuperview();
    screen->didReceiveMemoryWarning();
    ASSERT_FALSE(screen->isViewLoaded());
    EXPECT_FALSE(screen->emoticonsKeyboard());
    EXPECT_TRUE(oldKeys.isNull()) << "the emoticon window goes with the view";
    // Posted while there is no view, to show that a preference change finds nothing to update and
    // the draft stays as it was.
    fnd::NotificationCenter::defaultCenter().post(kQXNotificationPreferencesChanged);
    EXPECT_EQ(withAla->activeOrLatest()->input(), QStringLiteral("szkic"));

    // Shown again: a whole new view with its header, bar and draft.
    ASSERT_TRUE(screen->view());
    // Called by hand because the screen is not put back into the window, so nothing else announces
    // that it is appearing.
    screen->viewWillAppear(false);
    ASSERT_TRUE(screen->statusBar() && screen->navigationBar() && screen->interlocutorView());
    EXPECT_TRUE(screen->statusBar()->isDescendantOfView(screen->view()));
    EXPECT_FALSE(screen->interlocutorView()->isHidden()) << "the partner's header is back";
    ASSERT_TRUE(screen->inputView());
    // The new field is filled from the chat's draft; the old field that held the typed text went
    // with the old view.
    EXPECT_EQ(field()->text(), QStringLiteral("szkic"));
    ASSERT_TRUE(screen->emoticonsKeyboard());
}

} // namespace

/*
 * Tests the controller that ties the emoticon view, its own window and the message bar together.
 * The fixture builds bar, recording host and keyboard over the small table; key presses change the
 * bar's text field and are reported to the host, while switching, resizing and hiding act on the
 * emoticon window. Hiding runs on the test clock, so its delay passes when a test advances that
 * clock. Deleting backwards is a static function and is checked without the fixture.
 */
#include "tests/modules/chatinput/EmoticonKeyboardTestSupport.h"

#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboardHost.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace {

using chatinputtest::EmoticonKeyboardTest;

struct BackspaceCase {
    const char* name;
    QString text;
    QStringList codes;
    QString left;
};

TEST(EmoticonsKeyboardKeys, BackspaceRemovesATrailingOfferedCodeWholeElseOneCharacter)
{
    const QStringList table{":)", ":d", ":/", "c+", ":-(("};
    const BackspaceCase cases[] = {
        {"trailing code", "abc:-((", table, "abc"},
        {"code alone", ":)", table, ""},
        {"plain text", "ab", table, "a"},
        {"code inside, not at the end", ":)x", table, ":)"},
        {"codes are matched as offered, in lower case", "a:D", table, "a:"},
        {"two codes in a row lose the last", "c+c+", table, "c+"},
        {"longest first, whatever the table's order", "a>:(", QStringList{":(", ">:("}, "a"},
        {"an emoji typed by hand goes whole", QString::fromUtf8("a\xF0\x9F\x98\x80"), table, "a"},
        {"empty stays empty", "", table, ""},
    };
    for (const BackspaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A code counts when the text ends in it: "abc:-((" loses four characters, "c+c+" just the
        // last two. In "a>:(" both codes match and the longer must win, or ">" would stay behind.
        // The emoji is a surrogate pair, two UTF-16 units, so dropping one QChar would leave half
        // a character.
        EXPECT_EQ(QXChatsEmoticonsKeyboard::textByDeletingBackward(c.text, c.codes), c.left);
    }
}

class RecordingHost : public QXChatsEmoticonsKeyboardHost {
public:
    int sends = 0;
    QStringList texts;
    void onSendMessage() override { ++sends; }
    void emoticonsKeyboardDidChangeText(const QString& text) override { texts << text; }
};

class EmoticonsKeyboardTest : public EmoticonKeyboardTest {
protected:
    void SetUp() override
    {
        EmoticonKeyboardTest::SetUp();
        bar = new QXChatsChatMessageInputView(320);
        // Where the screen puts the bar while the keyboard is up.
        bar->setFrame(QRectF(0, 218, 320, 46));
        window()->addSubview(bar);
        host = std::make_shared<RecordingHost>();
        keyboard = std::make_shared<QXChatsEmoticonsKeyboard>(bar, host, table);
        keyboard->initEmoticonsView();
        // Comes after the view is set up; the tests rely on the right button carrying the icon of
        // the current preference from the start.
        keyboard->preferencesChanged();
    }
    void TearDown() override
    {
        keyboard.reset();
        // The orientation belongs to the shared application, so it is put back for the tests that
        // follow.
        ui::Application::sharedApplication().setStatusBarOrientationAnimated(ui::InterfaceOrientation::Portrait, false);
        EmoticonKeyboardTest::TearDown();
    }

    QString rightIcon() const { return bar->rightButton()->imageForState(ui::ControlStateFlag::Normal).name(); }
    ui::TextField* field() const { return bar->textField(); }
    ui::Window* emoticonsWindow() const { return keyboard->emoticonsViewWindow(); }

    QXChatsChatMessageInputView* bar = nullptr;
    std::shared_ptr<RecordingHost> host;
    std::shared_ptr<QXChatsEmoticonsKeyboard> keyboard;
};

// The keys edit the field directly and the host keeps the chat's text; send acts as return.
TEST_F(EmoticonsKeyboardTest, KeysEditTheFieldAndTheHostKeepsTheText)
{
    field()->setText(QStringLiteral("hej"));
    // This press goes in through the view, which passes it on to the keyboard; the later ones call
    // the keyboard directly.
    keyboard->emoticonsView()->didPressSpaceButton();
    keyboard->didSelectEmoticonWithSignature(keyboard->emoticonsView()->offeredCodes().at(5)); // ":-(("
    keyboard->didPressSpaceButton();
    keyboard->didPressBackspaceButton();
    keyboard->didPressBackspaceButton();
    keyboard->didPressBackspaceButton();
    keyboard->didPressBackspaceButton();
    keyboard->didPressSendButton();
    // Seven edits give seven reports, each with the whole text. The first backspace takes the
    // space, the second the whole ":-((", the next two one character each, from "hej " to "he".
    // Sending adds no report and leaves the field as it is.
    EXPECT_EQ(host->texts, (QStringList{"hej ", "hej :-((", "hej :-(( ", "hej :-((", "hej ", "hej", "he"}));
    EXPECT_EQ(field()->text(), QStringLiteral("he"));
    EXPECT_EQ(host->sends, 1);
}

// Emoticons off: the right button sends, with the send icon, at once; on again: it switches
// keyboards with the emoticon icon.
TEST_F(EmoticonsKeyboardTest, RightButtonFollowsTheEmoticonsPreference)
{
    EXPECT_EQ(rightIcon(), QStringLiteral("emoticons_picker.png"));
    setEmoticonsType(0);
    keyboard->preferencesChanged();
    EXPECT_EQ(rightIcon(), QStringLiteral("chat_send_unselected.png"));
    ui::TestDriver::tap(bar->rightButton());
    EXPECT_EQ(host->sends, 1);
    EXPECT_FALSE(keyboard->isEmoticonsViewShown());

    // Type 1 is enough for the button to switch keyboards again, so the count of sends stays at 1
    // from here on.
    setEmoticonsType(1);
    keyboard->preferencesChanged();
    EXPECT_EQ(rightIcon(), QStringLiteral("emoticons_picker.png"));
    ui::TestDriver::tap(bar->rightButton());
    EXPECT_EQ(host->sends, 1);
    EXPECT_TRUE(keyboard->isEmoticonsViewShown());
    EXPECT_EQ(rightIcon(), QStringLiteral("show_keyboard.png"));
    // A change of preferences while the emoticons are up must keep the icon that leads back to the
    // system keyboard.
    keyboard->preferencesChanged();
    EXPECT_EQ(rightIcon(), QStringLiteral("show_keyboard.png"));
}

// From nothing to the emoticons (the system keyboard rising under them), back to the system
// keyboard, over again, and hidden a quarter second after the screen dismissed the keyboard.
TEST_F(EmoticonsKeyboardTest, SwitchingSlidesOverTheKeyboardAndHidingWaitsAQuarterSecond)
{
    const QRectF hidden(0, 480, 320, 0);
    EXPECT_EQ(emoticonsWindow()->frame(), hidden);
    EXPECT_TRUE(emoticonsWindow()->isHidden());
    EXPECT_EQ(emoticonsWindow()->windowLevel(), ui::WindowLevelStatusBar);

    keyboard->switchEmoticonsView();
    EXPECT_TRUE(field()->isEditing());
    EXPECT_TRUE(keyboard->isEmoticonsViewShown());
    EXPECT_EQ(rightIcon(), QStringLiteral("show_keyboard.png"));
    // 264 + 216 = 480: the keyboard ends at the screen's bottom, and its top meets the bar, which
    // SetUp placed at 218 with a height of 46.
    const QRectF over = ui::Keyboard::shared().frame();
    EXPECT_EQ(over, QRectF(0, 264, 320, 216));
    keyboard->resizeEmoticonsViewToFrame(over);
    EXPECT_EQ(emoticonsWindow()->frame(), over);
    EXPECT_EQ(keyboard->emoticonsView()->frame(), QRectF(0, 0, 320, 216));

    ui::TestDriver::tap(bar->rightButton());
    EXPECT_FALSE(keyboard->isEmoticonsViewShown());
    EXPECT_EQ(rightIcon(), QStringLiteral("emoticons_picker.png"));
    // Switching back leaves the window's frame over the keyboard: being shown and having a frame
    // are separate states.
    EXPECT_EQ(emoticonsWindow()->frame(), over);
    EXPECT_TRUE(field()->isEditing());

    ui::TestDriver::tap(bar->rightButton());
    EXPECT_TRUE(keyboard->isEmoticonsViewShown());
    EXPECT_EQ(emoticonsWindow()->frame(), over);

    // The icon changes at once, but the view counts as shown until 250 ms have passed on the test
    // clock; then the window takes its hidden frame.
    keyboard->shouldHideEmoticonsView();
    EXPECT_EQ(rightIcon(), QStringLiteral("emoticons_picker.png"));
    EXPECT_TRUE(keyboard->isEmoticonsViewShown());
    clock_->advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(keyboard->isEmoticonsViewShown());
    EXPECT_EQ(emoticonsWindow()->frame(), hidden);
}

struct OrientationCase {
    ui::InterfaceOrientation orientation;
    QRectF hidden;
};

// The window keeps portrait coordinates, so in landscape the hidden frame loses its width instead
// of its height: at x = 320 for LandscapeLeft, at x = 0 for LandscapeRight, 480 long in both.
TEST_F(EmoticonsKeyboardTest, HiddenFrameLiesAlongTheEdgeTheKeyboardComesFrom)
{
    const OrientationCase cases[] = {
        {ui::InterfaceOrientation::LandscapeLeft, QRectF(320, 0, 0, 480)},
        {ui::InterfaceOrientation::LandscapeRight, QRectF(0, 0, 0, 480)},
        {ui::InterfaceOrientation::Portrait, QRectF(0, 480, 320, 0)},
    };
    for (const OrientationCase& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        ui::Application::sharedApplication().setStatusBarOrientationAnimated(c.orientation, false);
        keyboard->flipEmoticonsView();
        EXPECT_EQ(keyboard->frameForHiddenEmoticonsView(), c.hidden);
        EXPECT_EQ(emoticonsWindow()->frame(), c.hidden);
    }
}

// A keyboard going with the screen takes its window along; a late hide finds nothing to do.
TEST_F(EmoticonsKeyboardTest, RemovedKeyboardIgnoresLateCalls)
{
    keyboard->switchEmoticonsView();
    // Leaves a hide pending on the clock, which comes due after the window is gone.
    keyboard->shouldHideEmoticonsView();
    keyboard->removeEmoticonsView();
    EXPECT_EQ(emoticonsWindow(), nullptr);
    clock_->advance(std::chrono::milliseconds(250));
    keyboard->switchEmoticonsView();
    keyboard->resizeEmoticonsViewToFrame(QRectF(0, 264, 320, 216));
    EXPECT_FALSE(keyboard->isEmoticonsViewShown());
}

} // namespace

#include "tests/Framework/ViewsTestSupport.h"

#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/input/QXTextInputFadeView.h"

#include "platform/ui/Button.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"

namespace {

using ChatInputBarTest = viewstest::ViewsTest;

struct BarGeometry {
    qreal width;
    QRectF field;
    QRectF send;
};

// The bar's own buttons are 30 points square; the field takes what the buttons leave.
TEST_F(ChatInputBarTest, FieldAndButtonsShareTheWidth)
{
    const BarGeometry cases[] = {
        {320, QRectF(40, 6, 240, 34), QRectF(286, 8, 30, 30)},
        {480, QRectF(40, 6, 400, 34), QRectF(446, 8, 30, 30)},
    };
    for (const BarGeometry& c : cases) {
        SCOPED_TRACE(c.width);
        auto* bar = new QXChatsChatMessageInputView(c.width);
        window()->addSubview(bar);
        EXPECT_EQ(bar->frame(), QRectF(0, 0, c.width, 46));
        EXPECT_EQ(bar->leftButton()->frame(), QRectF(2, 8, 30, 30));
        EXPECT_EQ(bar->textField()->frame(), c.field);
        EXPECT_EQ(bar->rightButton()->frame(), c.send);
        EXPECT_EQ(bar->shadow()->frame(), QRectF(0, -6, c.width, 6));
        EXPECT_EQ(bar->textField()->returnKeyType(), ui::ReturnKeyType::Send);
        delete bar;
    }
}

// Turning the phone widens the bar: the buttons keep to their edges, field and band stretch.
TEST_F(ChatInputBarTest, WideningKeepsButtonsAtTheEdges)
{
    auto* bar = new QXChatsChatMessageInputView(320);
    window()->addSubview(bar);
    bar->setFrame(QRectF(0, 254, 480, 46));
    EXPECT_EQ(bar->leftButton()->frame(), QRectF(2, 8, 30, 30));
    EXPECT_EQ(bar->textField()->frame(), QRectF(40, 6, 400, 34));
    EXPECT_EQ(bar->rightButton()->frame(), QRectF(446, 8, 30, 30));
    EXPECT_EQ(bar->shadow()->frame(), QRectF(0, -6, 480, 6));
}

// The band fades from clear at its top to the chat background at its bottom, in the colours
// of the theme in force: after a change of theme, the new ones.
TEST_F(ChatInputBarTest, ThemeChangeRedrawsInTheNewColours)
{
    auto* bar = new QXChatsChatMessageInputView(320);
    bar->setFrame(QRectF(0, 200, 320, 46));
    window()->addSubview(bar);
    const auto checkBand = [bar](QColor expected) {
        EXPECT_EQ(bar->backgroundColor().qColor(), expected);
        const QImage band = ui::TestDriver::renderView(bar->shadow());
        const QColor bottom = band.pixelColor(160, band.height() - 1);
        EXPECT_TRUE(uitest::colorNear(QColor(bottom.red(), bottom.green(), bottom.blue()), expected)) << bottom.name().toStdString();
        EXPECT_GT(bottom.alpha(), 200);
        EXPECT_LT(band.pixelColor(160, 0).alpha(), 40);
    };
    checkBand(QColor(238, 240, 243));
    themeManager()->setActiveTheme(QXThemeManager::kNightTheme);
    checkBand(QColor(22, 22, 24));
    EXPECT_EQ(bar->textField()->textColor(), themeManager()->colorNamed(kQXThemeChatMessageInputTextColor));
    EXPECT_EQ(bar->textField()->background().name(), QStringLiteral("ChatMessageInputTextFieldBackgroundNight.png"));
    themeManager()->setActiveTheme(QXThemeManager::kDefaultTheme);
    checkBand(QColor(238, 240, 243));
}

} // namespace

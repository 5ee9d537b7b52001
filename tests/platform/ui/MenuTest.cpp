// The copy menu offers what the first responder can do and sends the chosen action to it; the
// pasteboard is the desktop's clipboard.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TestDriver.h"

namespace {

using ui::MenuController;

// Takes first responder status and accepts two actions, so any other action, such as "reply:", is
// refused and its menu item must not be offered.
class Bubble : public ui::View {
public:
    using View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const QString& action, const void*) const override
    {
        return action == ui::CopyAction || action == QStringLiteral("forward:");
    }
    void copy(const void*) override { ui::Pasteboard::generalPasteboard().setString(QStringLiteral("Cześć!")); }
    bool performActionWithSender(const QString& action, const void* sender) override
    {
        // No method stands behind "forward:", so it is caught by name and counted here; the rest,
        // copy included, goes through the base class.
        if (action == QStringLiteral("forward:")) {
            ++forwards;
            return true;
        }
        return View::performActionWithSender(action, sender);
    }
    int forwards = 0;
};

class MenuTest : public uitest::UiTest {};

TEST_F(MenuTest, OffersPossibleActionsAndCopiesToThePasteboard)
{
    auto* bubble = new Bubble(QRectF(40, 200, 200, 60));
    window()->addSubview(bubble);
    // The menu asks the first responder what it can do, so this must come before the menu is
    // shown.
    ASSERT_TRUE(bubble->becomeFirstResponder());
    MenuController& menu = MenuController::sharedMenuController();
    menu.setMenuItems({ui::MenuItem{QStringLiteral("Przekaż"), QStringLiteral("forward:")},
                       ui::MenuItem{QStringLiteral("Odpowiedz"), QStringLiteral("reply:")}});
    // The rectangle is in the bubble's own coordinates; in the window its top edge is at y = 200,
    // the limit checked below.
    menu.setTargetRectInView(bubble->bounds(), bubble);
    menu.setMenuVisibleAnimated(true, true);
    ASSERT_TRUE(menu.isMenuVisible());
    const auto shown = menu.shownItems();
    // Copy comes without being set, and of the two custom items "reply:" is refused: 1 + 2 - 1 =
    // 2.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Kopiuj"));
    EXPECT_EQ(shown[1].title, QStringLiteral("Przekaż"));
    EXPECT_LT(menu.menuFrame().bottom(), 200); // above the target

    ui::TestDriver::tap(menu.buttonForShownItem(QStringLiteral("Kopiuj")));
    EXPECT_FALSE(menu.isMenuVisible());
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), QStringLiteral("Cześć!"));

    // The tap closed the menu, so it is shown again with the same items and target.
    menu.setMenuVisible(true);
    EXPECT_TRUE(menu.performShownItemWithTitle(QStringLiteral("Przekaż")));
    EXPECT_EQ(bubble->forwards, 1);

    menu.setMenuVisible(true);
    ui::TestDriver::tap(window(), QPointF(10, 450)); // anywhere else closes it
    EXPECT_FALSE(menu.isMenuVisible());
    // The controller is shared, so items left in it would reach later tests.
    menu.setMenuItems({});
}

TEST_F(MenuTest, NoFirstResponderNoMenu)
{
    MenuController& menu = MenuController::sharedMenuController();
    menu.setTargetRectInView(QRectF(0, 0, 10, 10), window());
    menu.setMenuVisible(true);
    EXPECT_FALSE(menu.isMenuVisible());
}

} // namespace

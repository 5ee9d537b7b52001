/*
 * Puts a real chat screen into a test window and checks what its header shows for a given partner,
 * conference or number of notifications. The tests hand the screen a ListEntry, or null for a
 * partner who is not on the list, and read back the action code, the button and the frames. The
 * codes run from 0, no action, to 5, the user's own turn in a game. Notifications go in through
 * the context's centre, and the badges on both kinds of header are expected to follow. The partner
 * and conference headers share one slot in the navigation bar, so tests of that swap look at
 * superviews as well as at visibility.
 */
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/chat/QXConferenceStatusView.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/notifications/QXNotificationCenter.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"

namespace {

using namespace messages_test;

// A contact-list entry with the relation the header reads.
class ListEntry final : public QXChatsInterlocutorContact {
public:
    ListEntry(QXContextMutable& context, qint64 uin) : QXChatsInterlocutorContact(context, uin) {}
    // With status 2 and no flags set, nothing holds the partner back, so a test sets just the
    // fields its case is about.
    qint32 status = 2;
    bool blocked = false;
    bool bot = false;
    bool acquainted = false;
    qint32 game = 0;
    qint32 state = 0;
    // The overrides read the fields at call time, so a test can change an entry it has already
    // passed. Nothing announces such a change: chatButtonUpdate has to be called again before the
    // header shows it.
    qint32 statusCode() const override { return status; }
    bool flagBlocked() const override { return blocked; }
    bool hasBotExtendedStatus() const override { return bot; }
    bool bilateralAcquaintance() const override { return acquainted; }
    qint32 gameId() const override { return game; }
    qint32 gameState() const override { return state; }
};

class ChatHeaderTest : public MessagesTest {
protected:
    // The base set-up comes first because the screen is built from context and shown in window.
    // The layout pass at the end matters to tests that compare frames.
    void SetUp() override
    {
        MessagesTest::SetUp();
        screen = QXModuleViewController::initWithContext<QXChatsViewControllerChat>(context);
        window->setRootViewController(screen);
        ui::TestDriver::layout();
    }
    // Runs in the reverse order: the window lets go of the screen, then the fixture drops its own
    // reference, and the base tears down what the screen was built on last.
    void TearDown() override
    {
        window->setRootViewController(nullptr);
        screen.reset();
        MessagesTest::TearDown();
    }
    std::shared_ptr<ListEntry> entry()
    {
        return std::make_shared<ListEntry>(*context, kAla);
    }
    // An empty name has two meanings: there is no button for the current action, or the button has
    // no image for the Normal state. The second is the case for action 5, whose pictures are in
    // image views.
    QString buttonImage() const
    {
        ui::Button* button = screen->buttonForAction(screen->currentChatAction());
        return button ? button->imageForState(ui::ControlStateFlag::Normal).name() : QString();
    }
    // This is a copy of the subview list at the time of the call, so ask again after each update.
    // Index 0 is the line and index 1 the button.
    std::vector<ui::View*> areaContent() const { return screen->viewForChatButton()->subviews(); }
    // The URLs end in 0 to count - 1, so every record of one call can be removed by its own URL. A
    // second call would use the same URLs again.
    void addNotifications(int count)
    {
        for (int i = 0; i < count; ++i)
            context->notificationCenter()->addNotification(QXNotificationRecord{
                QStringLiteral("qx-chats"), QUrl(QStringLiteral("qx-chats://chat/%1").arg(i)), QStringLiteral("x"), 1, {}});
    }

    std::shared_ptr<QXChatsViewControllerChat> screen;
};

TEST_F(ChatHeaderTest, BarHoldsBackHeaderAndDropDown)
{
    QXCustomNavigationBar* bar = screen->navigationBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame().height(), 40);
    EXPECT_EQ(screen->navigationBarContainerView()->frame().height(), 41);
    const auto views = bar->viewComponents();
    // An ASSERT, since the lines below index up to views[4].
    ASSERT_EQ(views.size(), 5u) << "back, separator, header, separator, drop-down";
    EXPECT_EQ(static_cast<ui::Button*>(views[0])->imageForState(ui::ControlStateFlag::Normal).name(), QStringLiteral("back"));
    EXPECT_EQ(static_cast<ui::Button*>(views[4])->imageForState(ui::ControlStateFlag::Highlighted).name(),
              QStringLiteral("dropdown_hover.png"));
    EXPECT_EQ(screen->statusBar()->superview(), views[2]);
    // Made 44 high, the header is flexible in height and takes the bar's 40.
    EXPECT_EQ(screen->statusBar()->frame(), views[2]->bounds());
    EXPECT_EQ(views[2]->frame().height(), 40);
    // The header begins after the back button and its separator: 40 + 1 = 41.
    EXPECT_EQ(views[2]->frame().left(), 40 + 1);
}

// One screen goes through all the rows, so each row also checks the change from the row before:
// the old button has to leave the area before the new one counts as the only one.
TEST_F(ChatHeaderTest, ActionFollowsThePartnersRelation)
{
    struct Case {
        const char* name;
        bool listed;
        qint32 status;
        bool blocked;
        bool bot;
        bool acquainted;
        qint32 state;
        qint32 action;
        const char* image;
        bool fileSending;
    };
    // Statuses 0 and 6 suppress both the action and file sending, even for an acquainted partner.
    // The blocked and bot flags suppress the action but leave file sending on. Status 1 does the
    // reverse: the game can start, but no file can be sent.
    const Case cases[] = {
        {"not on the list", false, 2, false, false, false, 0, 1, "add_button_bar.png", false},
        {"status unknown", true, 0, false, false, true, 0, 0, "", false},
        {"blocked status", true, 6, false, false, true, 0, 0, "", false},
        {"blocked flag", true, 2, true, false, true, 0, 0, "", true},
        {"bot", true, 2, false, true, true, 0, 0, "", true},
        {"no acquaintance", true, 2, false, false, false, 0, 2, "add_button_bar.png", false},
        {"acquainted, no game", true, 2, false, false, true, 0, 3, "start_game.png", true},
        {"partner's turn", true, 2, false, false, true, 1, 4, "13_off.png", true},
        {"own turn", true, 2, false, false, true, 2, 5, "", true},
        {"unknown game state", true, 2, false, false, true, 7, 0, "", true},
        {"not available", true, 1, false, false, true, 0, 3, "start_game.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stays null for the row that is not on the list, whose remaining relation columns are
        // then unused.
        std::shared_ptr<ListEntry> contact;
        if (c.listed) {
            contact = entry();
            contact->status = c.status;
            contact->blocked = c.blocked;
            contact->bot = c.bot;
            contact->acquainted = c.acquainted;
            // The game is the same in every listed row, so among acquainted partners the state
            // alone picks the action: 0 gives 3, 1 gives 4, 2 gives 5 and 7 gives none.
            contact->game = 13;
            contact->state = c.state;
        }
        screen->chatButtonUpdate(contact);
        screen->chatOptionsButtonUpdate(contact);
        EXPECT_EQ(screen->currentChatAction(), c.action);
        // No action does not always mean a hidden area. With game state 7 the action is 0, but
        // status 2 without flags keeps the area visible; with status 0 the area is hidden.
        const bool shown = c.action != 0 || (c.listed && c.status != 0 && c.status != 6 && !c.blocked && !c.bot);
        EXPECT_EQ(!screen->viewForChatButton()->isHidden(), shown);
        EXPECT_EQ(buttonImage(), QString::fromLatin1(c.image));
        EXPECT_EQ(screen->isFileSendingEnabled(), c.fileSending);
        if (c.action != 0) {
            // The area holds its line and the one button, centred on whole points.
            ASSERT_EQ(areaContent().size(), 2u);
            const QRectF button = areaContent()[1]->frame();
            EXPECT_EQ(areaContent()[1], screen->buttonForAction(c.action));
            // Rounded down to keep the image off half points: a button 25 wide would give (44 -
            // 25) * 0.5 = 9.5 and stand at 9.
            EXPECT_EQ(button.left(), std::floor((44 - button.width()) * 0.5));
            EXPECT_EQ(button.top(), std::floor((44 - button.height()) * 0.5));
        }
    }
}

TEST_F(ChatHeaderTest, YourMoveButtonAnimatesAndShowsTheStillIconWhilePressed)
{
    auto contact = entry();
    contact->acquainted = true;
    // The game id becomes the prefix of the image names, here 15_off.png and 15_selected.png.
    contact->game = 15;
    contact->state = 2;
    screen->chatButtonUpdate(contact);
    ASSERT_EQ(screen->currentChatAction(), 5);
    ui::ImageView* animation = screen->animationGameImageView();
    ui::ImageView* still = screen->yourMoveButtonBackgroundView();
    EXPECT_EQ(animation->tag(), 1212);
    EXPECT_TRUE(animation->isAnimating());
    ASSERT_EQ(animation->animationImages().size(), 2u);
    EXPECT_EQ(animation->animationImages()[0].name(), QStringLiteral("15_off.png"));
    EXPECT_EQ(still->image().name(), QStringLiteral("15_selected.png"));
    EXPECT_TRUE(still->isHidden());

    // The events are sent straight to the button, so no hit testing is involved. TouchUpOutside
    // ends the press without counting as a tap.
    ui::Button* button = screen->buttonForAction(5);
    button->sendActionsForControlEvents(ui::ControlEvent::TouchDown);
    EXPECT_FALSE(still->isHidden());
    EXPECT_TRUE(animation->isHidden());
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpOutside);
    EXPECT_TRUE(still->isHidden());
    EXPECT_FALSE(animation->isHidden());

    // The same action again keeps the button and goes on animating; another stops it.
    screen->chatButtonUpdate(contact);
    // The line and one button; a button added again by the second update would make three.
    EXPECT_EQ(areaContent().size(), 2u);
    EXPECT_TRUE(animation->isAnimating());
    // With state 0 the acquainted partner has no game running, so the action falls back from 5 to
    // 3.
    contact->state = 0;
    screen->chatButtonUpdate(contact);
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_EQ(areaContent()[1], screen->buttonForAction(3));
}

TEST_F(ChatHeaderTest, BadgeCountsNotificationsLeftOfTheActionArea)
{
    auto contact = entry();
    contact->acquainted = true;
    screen->chatButtonUpdate(contact); // start-game button
    // Added after the screen was built, so the badge has to react to the centre and not just read
    // it once.
    addNotifications(3);
    QXBadgeButton* badge = screen->badgeButton();
    EXPECT_EQ(badge->text(), QStringLiteral("3"));
    EXPECT_FALSE(badge->isHidden());
    const qreal headerWidth = screen->statusBar()->bounds().width();
    // Counted from the right, the 44-point action area comes first and then a gap of 10. In a
    // header 300 wide the badge would end at 246.
    EXPECT_EQ(badge->frame().right(), headerWidth - 44 - 10);
    // The partner's view stops where the badge starts, so the two do not overlap.
    EXPECT_EQ(screen->interlocutorView()->frame().width(), badge->frame().left());
    EXPECT_EQ(screen->conferenceStatusView()->badgeButton()->text(), QStringLiteral("3"));

    // No action button: the badge moves to the right end.
    contact->status = 0;
    // Status 0 hides the action area, which frees its 44 points and leaves just the gap of 10.
    screen->chatButtonUpdate(contact);
    EXPECT_EQ(badge->frame().right(), headerWidth - 10);

    context->notificationCenter()->removeNotificationWithURL(QUrl(QStringLiteral("qx-chats://chat/0")));
    EXPECT_EQ(badge->text(), QStringLiteral("2"));
    for (int i = 1; i < 3; ++i)
        context->notificationCenter()->removeNotificationWithURL(QUrl(QStringLiteral("qx-chats://chat/%1").arg(i)));
    EXPECT_TRUE(badge->isHidden());
    EXPECT_TRUE(screen->conferenceStatusView()->badgeButton()->isHidden());
    // A hidden badge gives up its own width too: the partner's view now reaches the badge's right
    // edge instead of its left one.
    EXPECT_EQ(screen->interlocutorView()->frame().width(), badge->frame().right());
}

TEST_F(ChatHeaderTest, ConferenceBarTakesThePartnersPlaceAndGivesItBack)
{
    auto partner = entry();
    partner->acquainted = true;
    context->messagesController()->setConferenceForIdString(
        QXConference::conferenceWithUsersAndProperties({{kOwn, 30}, {kAla, 30}}, {{QXConference::kNameKey, "Klasa"}}),
        QStringLiteral("900"));
    // Taken once, before the swaps: both headers are expected to land in this same view.
    ui::View* slot = screen->navigationBar()->viewComponents()[2];

    screen->showInterlocutorHeader(partner);
    EXPECT_EQ(screen->observedStatus(), partner);
    screen->showConferenceHeader(QStringLiteral("900"));
    EXPECT_EQ(screen->conferenceStatusView()->superview(), slot);
    EXPECT_EQ(screen->statusBar()->superview(), nullptr);
    EXPECT_FALSE(screen->conferenceStatusView()->isHidden());
    EXPECT_EQ(screen->conferenceStatusView()->nameLabel()->text(), QStringLiteral("Klasa"));
    // The conference header also ends the watch on the partner, so a later status change of his
    // has nothing to update here.
    EXPECT_FALSE(screen->observedStatus());
    EXPECT_FALSE(screen->isFileSendingEnabled());

    screen->showInterlocutorHeader(partner);
    EXPECT_EQ(screen->statusBar()->superview(), slot);
    EXPECT_TRUE(screen->conferenceStatusView()->isHidden());
    EXPECT_FALSE(screen->interlocutorView()->isHidden());
    EXPECT_EQ(screen->observedStatus(), partner);
    // The entry passed in is acquainted, which the table above answers with action 3. Action 1
    // shows that this call does not take the relation from that object.
    EXPECT_EQ(screen->currentChatAction(), 1) << "a partner not on the list";
}

// The recent list's module, as far as the module framework needs to know it.
class RecentModuleForBadges : public QXModuleController {
    QX_CLASS_NAME("QXRecentModuleController")
public:
    using QXModuleController::QXModuleController;
};

TEST_F(ChatHeaderTest, BadgesOpenTheRecentList)
{
    // A function-local static is initialised once per process, so repeating the test does not
    // register the module again.
    static const bool registered = [] {
        QXModuleController::registerModuleController<RecentModuleForBadges>();
        return true;
    }();
    (void)registered;
    addNotifications(1);
    // Cleared so that the list compared below holds just what the two presses open, one route
    // each.
    appDelegate->opened.clear();
    screen->badgeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    screen->conferenceStatusView()->badgeButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(appDelegate->opened, (QStringList{"qx-recent:/index", "qx-recent:/index"}));
}

} // namespace

/*
 * Checks that a notification line in a chat follows the profile's list of server notifications. A
 * line is drawn active while the id in its link is on the list and inactive otherwise, and changes
 * to the list reach lines that are already shown. The tests add, consume and delete items through
 * the messages controller, then lay the line out and read the colour of its description. They also
 * cover a view destroyed before the list changes, and a line left on screen when there is no
 * current profile.
 */
#include "tests/modules/chatcells/CellsTestSupport.h"

#include "modules/chats/cells/QXChatsCellTheme.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"

#include <QImage>

namespace {

using namespace cells_test;

// Notification lines drawn against the current profile's server-notification list.
class NotificationLinkViewTest : public CellsTest {
public:
    void SetUp() override
    {
        CellsTest::SetUp();
        // The makers are read, extended and set back as a whole. The list is reached through the
        // messages controller, so its maker has to be in place before a test first calls list().
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        QXMessagesController::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
    }

    // Goes through the controller without a check, so it needs a context that has one.
    QXServerNotificationsController& list() { return *context->messagesController()->serverNotifications(); }

    static QString notificationLink(const QString& id)
    {
        // The text travels in the link itself, so a line whose notification is not on the list can
        // still show its words.
        return QXChatsLinkView::linkWithSchemeAndParameters(
            QXChatsLinkView::kNotificationScheme,
            {{QStringLiteral("index_notificationId"), id},
             {QStringLiteral("index_notificationType"), QStringLiteral("3")},
             {QStringLiteral("index_body"), QStringLiteral("Ala zaprasza do gry ") + id}});
    }
    std::shared_ptr<QXServerNotification> listed(const QString& id, const ui::Image& icon = {})
    {
        auto item = QXServerNotification::make({{QStringLiteral("id"), id}, {QStringLiteral("body"), id}});
        item->setIcon(icon);
        list().enableNotification(item);
        return item;
    }
    static bool isActive(QXChatsLinkView* view)
    {
        // The layout comes first because the colour may still be that of the list's former state.
        view->layoutIfNeeded();
        const ui::Color colour = view->descriptionLabel()->textColor();
        // A colour that is neither of the two fails here instead of passing quietly as inactive.
        EXPECT_TRUE(colour == qxchatscells::themeColor(kQXThemeChatsLinkViewNotificationDescriptionActiveColor)
                    || colour == qxchatscells::themeColor(kQXThemeChatsLinkViewNotificationDescriptionInactiveColor));
        return colour == qxchatscells::themeColor(kQXThemeChatsLinkViewNotificationDescriptionActiveColor);
    }
};

TEST_F(NotificationLinkViewTest, LineIsActiveExactlyWhileItsNotificationIsListed)
{
    listed(QStringLiteral("n1"));
    auto* shownListed = linkView(notificationLink(QStringLiteral("n1")));
    auto* notListed = linkView(notificationLink(QStringLiteral("n2")));
    EXPECT_EQ(shownListed->descriptionLabel()->text(), QStringLiteral("Ala zaprasza do gry n1"));
    EXPECT_TRUE(isActive(shownListed));
    EXPECT_FALSE(isActive(notListed));

    // Arrival and consumption redraw the lines without a new link being set.
    listed(QStringLiteral("n2"));
    EXPECT_TRUE(isActive(notListed));
    ASSERT_TRUE(list().consumeNotificationWithId(QStringLiteral("n1")));
    EXPECT_FALSE(isActive(shownListed));
    EXPECT_TRUE(isActive(notListed));
    // The other way off the list: consuming goes by id, deleting by position. The index is looked
    // up at this moment because the removal of n1 may have shifted it.
    list().deleteNotification(list().indexOfNotificationWithId(QStringLiteral("n2")));
    EXPECT_FALSE(isActive(notListed));

    // An inactive line still hands its tap on, as a notification link, never as a web address.
    notListed->removeFromSuperview();
    // Taken out of the window before it is destroyed, which leaves one line for the tap to land
    // on.
    delete notListed;
    ui::TestDriver::tap(shownListed);
    ASSERT_EQ(linkDelegate->clicked.size(), 1);
    EXPECT_EQ(linkDelegate->clicked.first().scheme(), QStringLiteral("qx-notification"));
}

TEST_F(NotificationLinkViewTest, ListedItemsIconIsTheThumbnail)
{
    QImage bitmap(30, 30, QImage::Format_ARGB32);
    bitmap.fill(Qt::red);
    // At scale 1 the image measures the same 30 by 30 as the bitmap.
    const ui::Image icon = ui::Image::imageWithCGImageScaleOrientation(bitmap, 1, ui::Image::Orientation::Up);
    listed(QStringLiteral("n1"), icon);
    auto* view = linkView(notificationLink(QStringLiteral("n1")));
    EXPECT_FALSE(view->thumbnail()->isHidden());
    EXPECT_TRUE(view->thumbnail()->image() == icon);
}

TEST_F(NotificationLinkViewTest, ViewOutlivingTheListAndListOutlivingTheView)
{
    listed(QStringLiteral("n1"));
    auto* view = linkView(notificationLink(QStringLiteral("n1")));
    // The view was showing n1, the very item deleted next, so a registration left behind would be
    // called on a destroyed object.
    delete view;
    // The list changes after the view is gone: nothing reaches the destroyed view.
    list().deleteNotification(0);
    listed(QStringLiteral("n2"));

    auto* late = linkView(notificationLink(QStringLiteral("n2")));
    EXPECT_TRUE(isActive(late));
    // Signed out: no current profile, so no list holds the notification.
    appDelegate->setContext(nullptr);
    // The list itself has not changed, so the layout has to be asked for; otherwise the line would
    // keep the active colour from before.
    late->setNeedsLayout();
    EXPECT_FALSE(isActive(late));
}

} // namespace

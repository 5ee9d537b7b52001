// The chat list row drawn offscreen: what its bindings show, where the name, the time and the
// badge go as space runs out, the red button and the spinner taking their places, swipes
// reaching the owner once, and the content width following the table's editing.
#include "tests/Framework/ViewsTestSupport.h"
#include "tests/support/EventLoop.h"

#include "modules/recent/QXChatsListTableCellLayer.h"
#include "modules/recent/QXChatsListTableCellMainView.h"
#include "modules/recent/QXChatsListTableViewCell.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"

#include <gtest/gtest.h>

#include <limits>

#include <QGraphicsScene>

namespace {

class Chat : public fnd::Observable {
public:
    QVariant valueForKey(const QString& key) const override
    {
        if (key == QLatin1String("unread"))
            return unread_;
        if (key == QLatin1String("fresh"))
            return fresh_;
        if (key == QLatin1String("name"))
            return name_;
        return fnd::Observable::valueForKey(key);
    }
    void setUnread(int value) { changeValueForKey(QStringLiteral("unread"), unread_, value); }
    void setFresh(bool value) { changeValueForKey(QStringLiteral("fresh"), fresh_, value); }
    void setName(const QString& value) { changeValueForKey(QStringLiteral("name"), name_, value); }

private:
    int unread_ = 0;
    bool fresh_ = false;
    QString name_;
};

class Owner : public QXCloseButtonDelegate, public QXCellSwipeDelegate {
public:
    void closeButtonPressedOnCell(int kind, QXChatsListTableViewCell*) override { presses << kind; }
    void swipedOnCell(QXChatsListTableViewCell*) override { ++swipes; }
    QList<int> presses;
    int swipes = 0;
};

class ChatsListCellTest : public viewstest::ViewsTest {
protected:
    void SetUp() override
    {
        qxInitResources();
        ViewsTest::SetUp();
    }
    void TearDown() override
    {
        delete cell;
        ViewsTest::TearDown();
    }
    QXChatsListTableViewCell* make(bool notification = false)
    {
        cell = QXChatsListTableViewCell::initWithDelegateIsNotification(owner, notification);
        cell->setFrame(QRectF(0, 0, 320, 40));
        window()->addSubview(cell);
        ui::TestDriver::layout();
        return cell;
    }
    QImage render()
    {
        ui::TestDriver::layout();
        return ui::TestDriver::renderView(cell);
    }
    // Whether anything but the row's background is drawn inside the rectangle.
    bool inked(const QImage& image, const QRectF& rect)
    {
        const QColor background = themeManager()->colorNamed(kQXThemeRecentListCellBackgroundColor).qColor();
        for (int y = int(rect.top()); y < int(rect.bottom()); ++y)
            for (int x = int(rect.left()); x < int(rect.right()); ++x)
                if (!uitest::colorNear(image.pixelColor(x, y), background, 24))
                    return true;
        return false;
    }

    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    QXChatsListTableViewCell* cell = nullptr;
};

TEST_F(ChatsListCellTest, ReuseIdentifiersByKind)
{
    EXPECT_EQ(make(true)->reuseIdentifier(), QStringLiteral("QXChatsListTableViewCellNotifications"));
    delete cell;
    EXPECT_EQ(make(false)->reuseIdentifier(), QStringLiteral("QXChatsListTableViewCell"));
    EXPECT_EQ(cell->name(), QStringLiteral("No name"));
}

TEST_F(ChatsListCellTest, BoundUnreadCountShowsTheBadgeUntilReuse)
{
    make();
    auto chat = std::make_shared<Chat>();
    cell->setBadgeObservableKeyPath(chat, QStringLiteral("unread"));
    cell->setHasNewMessagesObservableKeyPath(chat, QStringLiteral("fresh"));
    render();
    EXPECT_TRUE(cell->badgeView()->isHidden()); // 0 unread
    chat->setUnread(7);
    chat->setFresh(true);
    render();
    EXPECT_FALSE(cell->badgeView()->isHidden());
    EXPECT_EQ(cell->badgeView()->text(), QStringLiteral("7"));
    EXPECT_TRUE(cell->newMessagesMarkON());

    cell->prepareForReuse();
    EXPECT_EQ(cell->kvForwarder().count(), 0u);
    chat->setUnread(9); // no longer followed
    EXPECT_EQ(cell->badge(), QStringLiteral("7"));
}

// An unread count from outside that is no count shows no badge: never the smallest integer
// that 1e19 or NaN would convert into, nor a negative number.
TEST_F(ChatsListCellTest, ABadgeShowsOnlyCountsOfZeroOrMore)
{
    make();
    const struct {
        QVariant count;
        const char* badge;
    } cases[] = {
        {7.0, "7"},
        {QStringLiteral("12"), "12"},
        {0.0, ""},
        {-3.0, ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {1e19, ""},
        {QStringLiteral("123456789012345678901234567890"), ""},
    };
    for (const auto& c : cases) {
        cell->setBadgeWithNumber(c.count);
        EXPECT_EQ(cell->badge(), QString::fromLatin1(c.badge)) << c.count.toString().toStdString();
    }
}

// The row places and labels its badge while it draws: drawn once, a row with a badge asks for
// no more drawing (it asked for its badge again on every drawing, and a window showing it drew
// the row and the badge without end).
TEST_F(ChatsListCellTest, ARowWithABadgeOnceDrawnAsksForNoMoreDrawing)
{
    make();
    cell->setName(QStringLiteral("Bartek"));
    cell->setBadge(QStringLiteral("6"));
    render();
    qxtest::drainEvents();
    int changes = 0;
    QObject guard;
    QObject::connect(ui::Screen::mainScreen().scene(), &QGraphicsScene::changed, &guard, [&](const QList<QRectF>& rects) {
        changes += rects.isEmpty() ? 0 : 1;
    });
    for (int frame = 0; frame < 3; ++frame) {
        render();
        qxtest::drainEvents();
    }
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(cell->badgeView()->isHidden());
    EXPECT_EQ(cell->badgeView()->text(), QStringLiteral("6"));
}

TEST_F(ChatsListCellTest, NameAloneIsCentredAndALongNameStopsBeforeTimeBadgeAndButtons)
{
    make();
    cell->setName(QStringLiteral("Ala"));
    render();
    const qreal centred = cell->lastDrawn().name.center().y();
    EXPECT_NEAR(centred, 20, 1);
    cell->setStatus(QStringLiteral("Opis"));
    render();
    EXPECT_LT(cell->lastDrawn().name.center().y(), centred); // two lines centred together
    EXPECT_FALSE(cell->lastDrawn().detail.isNull());

    cell->setStatus(QString());
    cell->setName(QString(80, QLatin1Char('W')));
    cell->setTimestamp(QStringLiteral("12:30"));
    cell->setBadge(QStringLiteral("3"));
    QImage image = render();
    const auto& drawn = cell->lastDrawn();
    EXPECT_LE(drawn.name.right(), drawn.timestamp.left());
    EXPECT_DOUBLE_EQ(cell->badgeView()->frame().x(), 46 + drawn.nameWidth); // 46 + N once cut
    EXPECT_LE(drawn.name.right(), cell->badgeView()->frame().x());
    EXPECT_TRUE(inked(image, drawn.timestamp));

    // With the red button out the time goes and the name stops short of the button.
    cell->showRedCloseButtonAnimated(false);
    image = render();
    EXPECT_TRUE(cell->lastDrawn().timestamp.isNull());
    EXPECT_LE(46 + cell->lastDrawn().nameWidth + 20, cell->redCloseButton()->frame().left() + 1);
    EXPECT_TRUE(cell->isCellEditing());
}

// A notification row has no time text: its long name still stops short of the small close
// button and, once revealed, of the red one, so that no letter is drawn under either.
TEST_F(ChatsListCellTest, ALongNotificationStopsBeforeEitherCloseButton)
{
    make(true);
    cell->setDisplayClose(true);
    cell->setName(QStringLiteral("Zofia Wiśniewska chce dodać Cię do kontaktów i czeka na odpowiedź."));
    struct Case {
        const char* what;
        bool red;
    };
    for (const Case& c : {Case{"small button", false}, Case{"red button", true}}) {
        SCOPED_TRACE(c.what);
        if (c.red)
            cell->showRedCloseButtonAnimated(false);
        const QImage image = render();
        const ui::Button* button = c.red ? cell->redCloseButton() : cell->closeButton();
        ASSERT_FALSE(button->isHidden());
        const QRectF name = cell->lastDrawn().name;
        EXPECT_LE(name.right(), button->frame().left()) << name.right() << " " << button->frame().left();
        // Nothing of the text is drawn between its end and the button either.
        EXPECT_FALSE(inked(image, QRectF(name.right() + 1, name.top(), button->frame().left() - name.right() - 1, name.height())));
    }
}

TEST_F(ChatsListCellTest, SpinnerHidesTheStatusIconButNotTheContextIcon)
{
    make();
    cell->setStatusIcon(ui::Image::imageNamed(QStringLiteral("recent_group_icon.png")));
    cell->setContextIcon(ui::Image::imageNamed(QStringLiteral("close_small.png")));
    render();
    EXPECT_FALSE(cell->lastDrawn().statusIcon.isNull());
    cell->setDisplayActivityIndicator(true);
    render();
    EXPECT_TRUE(cell->lastDrawn().statusIcon.isNull());
    EXPECT_FALSE(cell->lastDrawn().contextIcon.isNull());
    EXPECT_TRUE(cell->activityView()->isAnimating());
    EXPECT_FALSE(cell->activityView()->isHidden());
}

TEST_F(ChatsListCellTest, SwipesAndPressesReachTheOwnerOnce)
{
    make();
    ui::TestDriver::swipe(cell, QPointF(250, 20), QPointF(150, 20));
    EXPECT_EQ(owner->swipes, 1);
    ui::TestDriver::swipe(cell, QPointF(100, 20), QPointF(220, 20));
    EXPECT_EQ(owner->swipes, 2);
    EXPECT_FALSE(cell->isCellEditing()); // the row shows nothing until the owner asks

    cell->setDisplayClose(true);
    ui::TestDriver::layout();
    ui::TestDriver::tap(cell->closeButton());
    cell->showRedCloseButtonAnimated(false);
    ui::TestDriver::layout();
    ui::TestDriver::tap(cell->redCloseButton());
    EXPECT_EQ(owner->presses, (QList<int>{QXCloseButtonDelegate::kSmallCloseButton, QXCloseButtonDelegate::kRedCloseButton}));
}

TEST_F(ChatsListCellTest, RedButtonSlidesPastItsPlaceAndSettles)
{
    make();
    ui::View::setAnimationsEnabled(true);
    cell->showRedCloseButtonAnimated(true);
    const qreal width = cell->redCloseButton()->frame().width();
    (*clock_).advance(fnd::seconds(0.25));
    qxtest::drainEvents();
    (*clock_).advance(fnd::seconds(0.2));
    qxtest::drainEvents();
    EXPECT_DOUBLE_EQ(cell->redCloseButton()->frame().x(), std::round(320 - (width + 5)));
    cell->hideRedCloseButtonAnimated(true);
    (*clock_).advance(fnd::seconds(0.3));
    qxtest::drainEvents();
    EXPECT_TRUE(cell->redCloseButton()->isHidden());
}

TEST_F(ChatsListCellTest, ASecondWidthChangeDropsTheFirstAnimation)
{
    make();
    ui::View::setAnimationsEnabled(true);
    QXChatsListTableCellLayer* layer = cell->mainChatsView()->qxLayer();
    EXPECT_TRUE(QXChatsListTableCellLayer::needsDisplayForKey(QStringLiteral("contentViewWidth")));
    const qreal full = layer->contentViewWidth();
    // The table's editing narrows the content view; here the row itself narrows.
    cell->setEditingAnimated(true, true);
    cell->setFrame(QRectF(0, 0, 280, 40));
    ui::TestDriver::layout();
    ASSERT_TRUE(layer->hasAnimationForKey(QXChatsListTableViewCell::kContentWidthAnimationKey));
    EXPECT_DOUBLE_EQ(layer->contentViewWidth(), 280);
    EXPECT_DOUBLE_EQ(layer->displayedContentViewWidth(), full); // starts from the old width
    (*clock_).advance(fnd::seconds(0.05));
    qxtest::drainEvents();
    const qreal midway = layer->displayedContentViewWidth();
    EXPECT_LT(midway, full);
    EXPECT_GT(midway, 280);

    cell->setEditingAnimated(false, false);
    cell->setFrame(QRectF(0, 0, 320, 40));
    ui::TestDriver::layout();
    EXPECT_FALSE(layer->hasAnimationForKey(QXChatsListTableViewCell::kContentWidthAnimationKey));
    EXPECT_DOUBLE_EQ(layer->displayedContentViewWidth(), full);
    (*clock_).advance(fnd::seconds(0.3));
    qxtest::drainEvents();
    EXPECT_DOUBLE_EQ(layer->displayedContentViewWidth(), full); // the first one never comes back
}

} // namespace

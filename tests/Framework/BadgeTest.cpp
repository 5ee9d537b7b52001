// Badges: the text shown for an observed value, following it as it changes, the badge
// geometry, dimming while pressed, and badges that never take touches.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXBadge/QXBadgeText.h"
#include "Framework/QXFramework/QXBadge/QXBadgeView.h"
#include "Framework/QXFramework/QXBadge/QXBadgedButton.h"
#include "Framework/QXFramework/QXBarButtonItem/QXBarButton.h"
#include "Framework/QXFramework/QXBarButtonItem/QXBarButtonItem.h"

#include "platform/foundation/Observable.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"

namespace {

using ui::TestDriver;

// Gives the buttons a plain, opaque grey square of the wanted side; the tests need an image of
// known size, not a particular picture.
ui::Image badgeTestImage(int side)
{
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(200, 200, 200));
    return ui::Image(bitmap);
}

// A model whose unread count the badges follow.
class Inbox : public fnd::Observable {
public:
    // Answers "unread" from the field itself, whatever type it holds at the moment, so one key can
    // give a number, a list or a text. Other keys go to the base class.
    QVariant valueForKey(const QString& key) const override
    {
        if (key == QStringLiteral("unread"))
            return unread;
        return fnd::Observable::valueForKey(key);
    }
    // Changes made while a badge is following must go through here. The tests assign the field
    // directly only before they bind a badge to it.
    void setUnread(const QVariant& value) { changeValueForKey(QStringLiteral("unread"), unread, value); }
    QVariant unread;
};

class BadgeTest : public viewstest::ViewsTest {};

TEST_F(BadgeTest, BadgeTextOfObservedValues)
{
    struct Case {
        QVariant object;
        QString text;
    };
    QVariantList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << i;
    // Lists and maps give their entry count, so twelve entries read "12". An empty list, 0, the
    // text "0" and an invalid value all give no text, while any other text here passes unchanged.
    const Case cases[] = {
        {QVariantList(), QString()},
        {twelve, QStringLiteral("12")},
        {QStringList{QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("2")},
        {QVariantMap{{QStringLiteral("k"), 1}}, QStringLiteral("1")},
        {7, QStringLiteral("7")},
        {0, QString()},
        {QStringLiteral("0"), QString()},
        {QStringLiteral("new"), QStringLiteral("new")},
        {QVariant(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qxBadgeTextWithObject(c.object), c.text) << c.object.toString().toStdString();
}

TEST_F(BadgeTest, BadgedButtonFollowsAnObservedCount)
{
    auto inbox = std::make_shared<Inbox>();
    inbox->unread = 3;
    QXBadgedButton button(QRectF(0, 0, 60, 40), badgeTestImage(30), nullptr, nullptr);
    button.setBadgeObservableKeyPath(inbox, QStringLiteral("unread"));
    // Nothing has changed since the binding, so the "3" shows that the current value is read when
    // the badge is bound.
    EXPECT_EQ(button.badge(), QStringLiteral("3"));
    EXPECT_FALSE(button.badgeView()->isHidden());

    // The same key turns from a number into a list, and the badge then shows the number of
    // entries.
    inbox->setUnread(QVariantList{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(button.badge(), QStringLiteral("12"));
    // 19 points high: as wide as the text plus 12, never narrower than high.
    const qreal textWidth = ui::sizeWithFont(QStringLiteral("12"), ui::Font::boldSystemFontOfSize(12)).width();
    // A text 13 points wide would give 13 + 12 = 25; at 7 points or less the sum does not pass 19,
    // and the height sets the width.
    EXPECT_EQ(button.badgeView()->frame().size(), QSizeF(std::max<qreal>(textWidth + 12, 19), 19));

    // Zero gives no text and hides the badge. The next change must bring it back, so hiding may
    // not end the observation.
    inbox->setUnread(0);
    EXPECT_TRUE(button.badgeView()->isHidden());
    inbox->setUnread(QStringLiteral("!"));
    EXPECT_FALSE(button.badgeView()->isHidden());
    // A badge set by hand replaces the observed one, although the model still holds "!".
    button.setBadge(QString());
    EXPECT_TRUE(button.badgeView()->isHidden());
}

TEST_F(BadgeTest, BarButtonItemFollowsAnObservedCountAndItsBadgeTakesNoTouches)
{
    auto inbox = std::make_shared<Inbox>();
    inbox->unread = 0;
    int pressed = 0;
    // The handler keeps a reference to the counter, so the counter has to be declared before the
    // item and outlive its use.
    auto item = std::make_shared<QXBarButtonItem>(badgeTestImage(24), nullptr,
                                                  [&pressed](ui::Control*, ui::Event*) { ++pressed; });
    item->setBadgeObservableKeyPath(inbox, QStringLiteral("unread"));
    EXPECT_EQ(item->badge(), QString());
    inbox->setUnread(5);
    EXPECT_EQ(item->badge(), QStringLiteral("5"));

    QXBarButton* button = item->buttonView();
    EXPECT_EQ(button->frame().size(), QSizeF(44, 30));
    EXPECT_EQ(button->badgeOffset(), QSizeF(2, 4));
    // The point lies inside the badge view, yet the hit test finds nothing there, which lets a
    // touch reach the button below.
    EXPECT_EQ(button->badgeView()->hitTestWithEvent(QPointF(1, 1), nullptr), nullptr);

    auto* bar = new ui::Toolbar(QRectF(0, 0, 320, 44));
    window()->addSubview(bar);
    bar->setItems({item});
    TestDriver::layout();
    // The point is in the button's own 44 by 30 coordinates, near the top right corner. One press
    // shows that the tap went through the badge and fired the handler once.
    TestDriver::tap(button, QPointF(40, 5)); // where the badge is drawn
    EXPECT_EQ(pressed, 1);
}

TEST_F(BadgeTest, BadgeGeometry)
{
    // A button 60 points wide with badge offset (-2, 4) places the badge at (39, 4).
    QXBadgedButton button(QRectF(0, 0, 60, 40), badgeTestImage(30), nullptr, nullptr);
    button.setBadgeOffset(QSizeF(-2, 4));
    // The x position equals 60 - 2 - 19: the button's width, less the offset, less the width of
    // the smallest badge.
    EXPECT_EQ(button.badgeView()->frame().topLeft(), QPointF(39, 4));
    // The getter reports the position worked out from the offset, not the (-2, 4) that was set.
    EXPECT_EQ(button.badgeOffset(), QSizeF(39, 4));

    QXBadgeButton badge(QRectF(0, 0, 19, 19));
    badge.setTextFont(ui::Font::boldSystemFontOfSize(12));
    for (const QString& text : {QStringLiteral("1"), QStringLiteral("1234")}) {
        badge.setText(text);
        const qreal w = ui::sizeWithFont(text, badge.textFont()).width();
        // The offered width of 0 does not squeeze the result; the width comes from the text and
        // only the height is taken from the argument.
        EXPECT_EQ(badge.sizeThatFits(QSizeF(0, 19)), QSizeF(std::max<qreal>(w + 12, 19), 19)) << text.toStdString();
    }
    // A negative radius is raised to 0 instead of being stored.
    badge.setCornerRadius(-2);
    EXPECT_EQ(badge.cornerRadius(), 0);

    // Even without text the size is never narrower than high.
    for (const QString& text : {QString(), QStringLiteral("1"), QStringLiteral("99+")}) {
        const QSizeF size = QXBadgeView::badgeSize(text);
        EXPECT_GE(size.width(), size.height()) << text.toStdString();
    }

    // The badge view covers its superview's frame grown by its offset.
    ui::View host(QRectF(0, 0, 44, 30));
    auto* view = new QXBadgeView();
    host.addSubview(view);
    view->setOffset(QSizeF(2, 4));
    // The offset widens the frame to 44 + 2 = 46 and heightens it to 30 + 4 = 34. The top moves up
    // by 4 and the left edge stays, so a badge can stand out above and to the right.
    EXPECT_EQ(view->frame(), QRectF(0, -4, 46, 34));
}

TEST_F(BadgeTest, BadgeDimsWhilePressedAndUndimsAfterATap)
{
    auto* badge = new QXBadgeButton(QRectF(10, 10, 40, 19));
    window()->addSubview(badge);
    // Points are in the badge's coordinates, so (20, 9) is about the middle of its 40 by 19 area.
    TestDriver::touchDown(badge, QPointF(20, 9));
    EXPECT_TRUE(badge->isDimmed());
    TestDriver::touchMove(badge, QPointF(200, 300)); // dragged out
    EXPECT_FALSE(badge->isDimmed());
    TestDriver::touchMove(badge, QPointF(20, 9)); // and back in
    EXPECT_TRUE(badge->isDimmed());
    TestDriver::touchUp(badge, QPointF(20, 9));
    EXPECT_TRUE(badge->isDimmed());
    // After a release inside, the badge stays dimmed for the whole delay: it is still dimmed at
    // exactly 100,000,000 units and clears one unit later.
    clock_->advance(fnd::Duration(100'000'000));
    EXPECT_TRUE(badge->isDimmed());
    clock_->advance(fnd::Duration(1));
    EXPECT_FALSE(badge->isDimmed());
}

TEST_F(BadgeTest, BadgedButtonDarkensWhilePressedAndCrossFadesOnSelection)
{
    QXBadgedButton button(QRectF(0, 0, 60, 40), badgeTestImage(30), nullptr, nullptr);
    // The comparison is by address, so the button must point into the shared style and not hold a
    // copy of its parts.
    EXPECT_EQ(button.curStateStyle(), &QXBadgedButtonDefaultStyle.normal);
    button.beginTrackingWithTouchWithEvent(nullptr, nullptr);
    EXPECT_EQ(button.curStateStyle(), &QXBadgedButtonDefaultStyle.pressed);
    button.cancelTrackingWithEvent(nullptr);
    EXPECT_EQ(button.curStateStyle(), &QXBadgedButtonDefaultStyle.normal);

    // A style change keeps the state part in use; no style draws no gradient look.
    button.beginTrackingWithTouchWithEvent(nullptr, nullptr);
    button.setStyle(nullptr);
    EXPECT_EQ(button.curStateStyle(), nullptr);
    button.setStyle(&QXBadgedButtonDefaultStyle);
    // The tracking begun above was not ended, yet the style set after the null one starts from its
    // normal part.
    EXPECT_EQ(button.curStateStyle(), &QXBadgedButtonDefaultStyle.normal);

    // The normal look: the gradient's blue body under the image.
    const QImage look = TestDriver::renderView(&button);
    EXPECT_TRUE(uitest::colorNear(look.pixelColor(3, 30), QColor(74, 108, 155), 12));

    const size_t before = button.subviews().size();
    // The setting is global to views, so it is on only around the selection and is switched off
    // again before the test ends.
    ui::View::setAnimationsEnabled(true);
    button.setSelected(true);
    EXPECT_EQ(button.subviews().size(), before + 1) << "the previous image fades out over the new one";
    // Half a second is enough for the fade to finish, after which the extra view has to be gone
    // again.
    clock_->advance(fnd::seconds(0.5));
    EXPECT_EQ(button.subviews().size(), before);
    ui::View::setAnimationsEnabled(false);
}

} // namespace

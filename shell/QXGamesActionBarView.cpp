/*
 * Builds a bar of fixed subviews and forwards their taps to a weakly held root, so the bar does
 * not keep its owner alive. The constructor creates the subviews once; the setters then change
 * text or flags and bring about a layout. layoutSubviews turns the flags, the count and the bar's
 * size into frames, placing the controls from both edges inwards and giving the title what
 * remains. It uses the subviews directly, so all of them must exist before the first layout.
 */
#include "shell/QXGamesActionBarView.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "shell/QXGamesActionBarRoot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kButtonHeight = 40;
constexpr qreal kIndicatorSide = 20;
constexpr qreal kTitleMargin = 4;
constexpr qsizetype kLongestTitle = 16;
// Titles in this family are placed 2 points higher by layoutSubviews.
const QString kRaisedFontFamily = QStringLiteral("Soho Gothic Pro");

} // namespace

QXGamesActionBarView::QXGamesActionBarView(std::weak_ptr<QXGamesActionBarRoot> root, const QRectF& frame)
    : QXViewWithState(frame), root_(std::move(root))
{
    setBackgroundColor(ui::Color::rgb255(48, 51, 58));
    title_ = new ui::Label(QRectF());
    title_->setTag(TitleTag);
    title_->setTextColor(ui::Color::whiteColor());
    title_->setBackgroundColor(ui::Color::clearColor());
    title_->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    title_->setAdjustsFontSizeToFitWidth(true);
    title_->setMinimumFontSize(11);
    addSubview(title_);
    // The separator offsets follow the side each button stands on: 39 of 41 points puts the line
    // just inside the right edge here, while the menu's -1 and the back-to-chat's 0 put it at the
    // left edge.
    back_ = makeButton(QStringLiteral("back.png"), QStringLiteral("back_hover.png"), BackTag, kButtonWidth - 2,
                       &QXGamesActionBarRoot::notifyBackButtonPressed);
    indicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
    indicator_->setTag(IndicatorTag);
    addSubview(indicator_);
    menu_ = makeButton(QStringLiteral("dropdown.png"), QStringLiteral("dropdown_hover.png"), MenuTag, -1,
                       &QXGamesActionBarRoot::notifyFirefoxButtonPressed);
    backToChat_ = makeButton(QStringLiteral("backto_chat.png"), QStringLiteral("backto_chat_hover.png"), BackToChatTag, 0,
                             &QXGamesActionBarRoot::goBackToMessages);
    badgeButton_ = new QXBadgeButton(QRectF(0, 8, 40, 25));
    badgeButton_->addTargetActionForControlEvents(ui::Target(this), [this](ui::Control*, ui::Event*) {
        if (const auto root = root_.lock())
            root->badgeClick();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(badgeButton_);
    // Must stay last: the flag starts false, so this call passes the equality check and lays the
    // bar out at once, which needs every subview above.
    setBadgeButtonVisible(true);
}

// Makes a button at the origin with its final size; layoutSubviews later moves it and keeps that
// size. The action is a member pointer called on the locked root, so a screen's override is what
// runs, and a tap after the root is gone does nothing.
ui::Button* QXGamesActionBarView::makeButton(const QString& image, const QString& highlighted, int tag, qreal separatorX,
                                             void (QXGamesActionBarRoot::*action)())
{
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(QRectF(0, 0, kButtonWidth, kButtonHeight));
    button->setImageForState(ui::Image::imageNamed(image), ui::ControlStateFlag::Normal);
    button->setImageForState(ui::Image::imageNamed(highlighted), ui::ControlStateFlag::Highlighted);
    button->setTag(tag);
    auto* separator = new ui::View(QRectF(separatorX, 0, 1, kButtonHeight));
    separator->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.8));
    separator->setAutoresizingMask(ui::View::FlexibleHeight);
    // Leaves touches on the line to the button beneath it.
    separator->setUserInteractionEnabled(false);
    button->addSubview(separator);
    button->addTargetActionForControlEvents(ui::Target(button), [this, action](ui::Control*, ui::Event*) {
        if (const auto root = root_.lock())
            ((*root).*action)();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(button);
    return button;
}

ui::Label* QXGamesActionBarView::titleLabel() const
{
    return title_;
}

ui::Button* QXGamesActionBarView::backButton() const
{
    return back_;
}

ui::Button* QXGamesActionBarView::menuButton() const
{
    return menu_;
}

ui::Button* QXGamesActionBarView::backToChatButton() const
{
    return backToChat_;
}

ui::ActivityIndicatorView* QXGamesActionBarView::indicator() const
{
    return indicator_;
}

void QXGamesActionBarView::setTitleString(const QString& title)
{
    // The cut text is what the label holds, so titleString returns it too: "Farm of Adventures",
    // 18 characters, reads back as "Farm of Adventur...".
    title_->setText(title.size() > kLongestTitle ? QStringLiteral("%1...").arg(title.left(kLongestTitle)) : title);
    setNeedsLayout();
}

QString QXGamesActionBarView::titleString() const
{
    return title_->text();
}

void QXGamesActionBarView::setTitleFont(const ui::Font& font)
{
    title_->setFont(font);
    setNeedsLayout();
}

void QXGamesActionBarView::setChatButtonVisible(bool visible)
{
    chatButtonVisible_ = visible;
    setNeedsLayout();
}

void QXGamesActionBarView::setBadgeButtonVisible(bool visible)
{
    if (visible == badgeButtonVisible_)
        return;
    // Set before the layout, which reads the flag.
    badgeButtonVisible_ = visible;
    layoutSubviews();
}

void QXGamesActionBarView::setNotificationCount(int count)
{
    notificationsCount_ = count;
    badgeButton_->setText(count > 0 ? QString::asprintf("%i", count) : QString());
    setNeedsLayout();
}

void QXGamesActionBarView::startIndicator()
{
    indicator_->startAnimating();
}

void QXGamesActionBarView::stopIndicator()
{
    indicator_->stopAnimating();
}

bool QXGamesActionBarView::isIndicatorAnimating() const
{
    return indicator_->isAnimating();
}

void QXGamesActionBarView::layoutSubviews()
{
    QXViewWithState::layoutSubviews();
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    back_->setFrame(QRectF(QPointF(0, 0), back_->frame().size()));
    indicator_->setFrame(QRectF(back_->frame().right() + 10, 10, kIndicatorSide, kIndicatorSide));

    const QSizeF menuSize = menu_->frame().size();
    // The button starts one point further right than its width asks for: on a 320-point bar it
    // runs from 280 to 321, its last point beyond the edge.
    menu_->setFrame(QRectF(QPointF(width - menuSize.width() + 1, 0), menuSize));
    qreal rightButtonsLeft = menu_->frame().left();
    const QSizeF chatSize = backToChat_->frame().size();
    if (chatButtonVisible_) {
        // Two 41-point buttons put this one at 238 on a 320-point bar.
        backToChat_->setFrame(QRectF(QPointF(width - (menuSize.width() + chatSize.width()), 0), chatSize));
        backToChat_->setHidden(false);
        rightButtonsLeft = backToChat_->frame().left();
    } else {
        backToChat_->setHidden(true);
    }

    badgeButton_->setText(notificationsCount_ > 0 ? QString::asprintf("%i", notificationsCount_) : QString());
    const bool badgeShown = badgeButtonVisible_ && !badgeButton_->text().isEmpty();
    if (badgeShown) {
        // The width depends on the number of digits, so the badge is sized before it is placed by
        // its right edge. At 30 points wide on a 320-point bar it starts at 245, or at 203 with
        // the chat button shown.
        badgeButton_->sizeToFit();
        const QSizeF size = badgeButton_->frame().size();
        badgeButton_->setFrame(QRectF(QPointF(rightButtonsLeft - size.width() - kBadgeGap, std::round((height - size.height()) / 2)), size));
    }
    badgeButton_->setHidden(!badgeShown);

    // The title takes the span between the back button and the leftmost control on the right
    // (the back-to-chat button counts even while hidden, so the title does not jump when it
    // comes and goes; the badge where it stands further left): centred on the bar where it
    // fits, moved aside where a control would cover it, and drawn smaller before it is cut.
    const qreal left = back_->frame().right() + kTitleMargin;
    qreal right = width - menuSize.width() - chatSize.width();
    if (badgeShown)
        right = std::min(right, badgeButton_->frame().left());
    right -= kTitleMargin;
    // On a 320-point bar without a badge the title may use 45 to 234, a room of 189. The floor of
    // 0 covers bars too narrow for any title.
    const qreal room = std::max<qreal>(0, right - left);
    QSizeF size = title_->sizeThatFits(QSizeF(width, height));
    size.setWidth(std::min(size.width(), room));
    qreal y = (height - size.height()) / 2;
    if (title_->font().familyName() == kRaisedFontFamily)
        y -= 2;
    // A title 170 wide would be centred at 75, but its right limit is 234 - 170 = 64, so it moves
    // to 64. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    const qreal x = std::clamp((width - size.width()) / 2, left, std::max(left, right - size.width()));
    title_->setFrame(ui::rectIntegral(QRectF(x, y, size.width(), size.height())));
}

void QXGamesActionBarView::drawRect(const QRectF& rect)
{
    ui::View::drawRect(rect);
    // Draws a one-point line along the bottom edge, at y 39 on a 40-point bar; without a current
    // context there is nothing to draw on.
    if (QPainter* context = ui::graphicsGetCurrentContext())
        context->fillRect(QRectF(0, bounds().height() - 1, bounds().width(), 1), ui::Color::rgb255(24, 25, 26).qColor());
}

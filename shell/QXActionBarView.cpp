/*
 * Builds the bar at the top of a screen and keeps its title, icon, buttons, badge and activity
 * message in place. The constructor creates the subviews once, most of them found later by tag;
 * the setters then change their content and mostly just ask for a layout, while layoutSubviews
 * works out the positions. Notification records come from the context's centre and drive the
 * badge, both when they change and on each layout. Button presses and taps on the free part of the
 * bar go to the root controller, which is held weakly and may be gone by then.
 */
#include "shell/QXActionBarView.h"

#include "shell/QXCaller.h"
#include "shell/QXRootViewController.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "accounts/QXContextMutable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

// Used for the bar and also behind the activity message, so that the message hides the title
// beneath it without a visible patch.
const ui::Color kBarColor = ui::Color::rgb255(48, 51, 58);

// A 1-point separator line of a bar button, at its left or right edge.
void addButtonEdgeLine(ui::Button* button, bool rightEdge)
{
    const QRectF bounds = button->bounds();
    // The mask stretches the line in height but not sideways, so a right-hand line keeps the x
    // worked out here. That holds because layoutSubviews moves the buttons without resizing them.
    auto* line = new ui::View(QRectF(rightEdge ? bounds.width() - 1 : 0, 0, 1, bounds.height()));
    line->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.8));
    line->setAutoresizingMask(ui::View::FlexibleHeight);
    // Without this a touch on the line could land on the line and not on the button.
    line->setUserInteractionEnabled(false);
    button->addSubview(line);
}

// The tag is what backButton() and menuButton() search by, so each button needs its own.
ui::Button* makeBarButton(const QRectF& frame, int tag, const QString& image, const QString& highlightedImage)
{
    auto* button = new ui::Button(frame);
    button->setTag(tag);
    button->setImageForState(ui::Image::imageNamed(image), ui::ControlStateFlag::Normal);
    button->setImageForState(ui::Image::imageNamed(highlightedImage), ui::ControlStateFlag::Highlighted);
    return button;
}

} // namespace

// Creates the subviews first and sets the context last, since notifications write to the badge
// button. The frames given here are starting values that layoutSubviews replaces, though the sizes
// of the two side buttons are kept. A null root is accepted and leaves the bar without a context.
QXActionBarView::QXActionBarView(const std::shared_ptr<QXRootViewController>& root)
    : QXViewWithState(QRectF(0, 0, 320, 40)), root_(root)
{
    setBackgroundColor(kBarColor);
    setOpaque(true);
    setUserInteractionEnabled(true);

    auto* title = new ui::Label();
    title->setTag(kTitleLabelTag);
    title->setTextColor(ui::Color::whiteColor());
    title->setBackgroundColor(ui::Color::clearColor());
    // The bar's title face maps to the interface's bold font.
    title->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    // Index 0 puts the title behind the other subviews, so the activity message can cover it.
    insertSubviewAtIndex(title, 0);

    auto* icon = new ui::ImageView();
    icon->setTag(kTitleIconTag);
    addSubview(icon);

    // The handlers hold the root weakly, so the bar does not keep it alive. Once the root is gone,
    // a press does nothing.
    const std::weak_ptr<QXRootViewController> weakRoot = root;
    ui::Button* back = makeBarButton(QRectF(0, 0, 40, 40), kBackButtonTag, QStringLiteral("back.png"),
                                     QStringLiteral("back_hover.png"));
    back->addTargetActionForControlEvents(ui::Target(this), [weakRoot](ui::Control*, ui::Event*) {
        if (const auto controller = weakRoot.lock())
            controller->notifyBackButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    addButtonEdgeLine(back, true);
    addSubview(back);

    ui::Button* menu = makeBarButton(QRectF(0, 0, 41, 40), kMenuButtonTag, QStringLiteral("dropdown.png"),
                                     QStringLiteral("dropdown_hover.png"));
    menu->addTargetActionForControlEvents(ui::Target(this), [weakRoot](ui::Control*, ui::Event*) {
        if (const auto controller = weakRoot.lock())
            controller->notifyFirefoxButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    addButtonEdgeLine(menu, false);
    addSubview(menu);

    auto* pulldown = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("pulldown_indicator.png")));
    pulldown->setTag(kPulldownIndicatorTag);
    pulldown->setHidden(true);
    addSubview(pulldown);

    auto* indicator = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
    indicator->setTag(kActivityIndicatorTag);
    // Visibility is governed by alpha alone, so the indicator can fade in and out; hiding itself
    // when stopped would interfere with that.
    indicator->setHidesWhenStopped(false);
    indicator->setAlpha(0);
    addSubview(indicator);

    auto* message = new ui::Label();
    message->setTag(kActivityMessageTag);
    message->setTextColor(ui::Color::whiteColor());
    message->setTextAlignment(ui::TextAlignment::Center);
    message->setBackgroundColor(kBarColor);
    message->setAlpha(0);
    addSubview(message);

    badgeButton_ = new QXBadgeButton(QRectF(0, 8, 40, 25));
    badgeButton_->addTargetActionForControlEvents(ui::Target(this), [this](ui::Control*, ui::Event*) { badgeButtonPressed(); },
                                                  ui::ControlEvent::TouchUpInside);
    // Stays hidden until a layout finds the badge both allowed and holding a number.
    badgeButton_->setHidden(true);
    addSubview(badgeButton_);

    bottomLineView_ = new ui::View(QRectF(0, 39, 320, 1));
    bottomLineView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
    bottomLineView_->setUserInteractionEnabled(false);
    addSubview(bottomLineView_);

    if (root)
        setContext(root->context());
}

QXActionBarView::~QXActionBarView() = default;

// This and the following lookups need const_cast because viewWithTag is not const. The static_cast
// is unchecked and callers do not test for null, so each tagged view must keep its type and its
// tag for the life of the bar.
ui::Label* QXActionBarView::titleLabel() const
{
    return static_cast<ui::Label*>(const_cast<QXActionBarView*>(this)->viewWithTag(kTitleLabelTag));
}

ui::ImageView* QXActionBarView::titleIcon() const
{
    return static_cast<ui::ImageView*>(const_cast<QXActionBarView*>(this)->viewWithTag(kTitleIconTag));
}

ui::Button* QXActionBarView::backButton() const
{
    return static_cast<ui::Button*>(const_cast<QXActionBarView*>(this)->viewWithTag(kBackButtonTag));
}

ui::Button* QXActionBarView::menuButton() const
{
    return static_cast<ui::Button*>(const_cast<QXActionBarView*>(this)->viewWithTag(kMenuButtonTag));
}

ui::ImageView* QXActionBarView::pulldownIndicator() const
{
    return static_cast<ui::ImageView*>(const_cast<QXActionBarView*>(this)->viewWithTag(kPulldownIndicatorTag));
}

ui::ActivityIndicatorView* QXActionBarView::activityIndicator() const
{
    return static_cast<ui::ActivityIndicatorView*>(const_cast<QXActionBarView*>(this)->viewWithTag(kActivityIndicatorTag));
}

ui::Label* QXActionBarView::activityMessageLabel() const
{
    return static_cast<ui::Label*>(const_cast<QXActionBarView*>(this)->viewWithTag(kActivityMessageTag));
}

// Moves the badge over to another context's notifications. The same context again is ignored,
// which keeps the running observation, and null leaves the bar with no centre and a count of 0.
void QXActionBarView::setContext(const std::shared_ptr<QXContextMutable>& context)
{
    if (context == context_)
        return;
    // Has to be dropped explicitly: with a null context, or one without a centre, no new
    // observation replaces it, and the old centre would go on updating the badge.
    notificationsObservation_.reset();
    context_ = context;
    notificationCenter_ = context_ ? context_->notificationRecords() : nullptr;
    if (notificationCenter_)
        notificationsObservation_ = notificationCenter_->observeNotifications([this](const auto& records) { parseNotifications(records); });
    // The layout counts the records the new centre already holds, so the badge does not have to
    // wait for the next change.
    setNeedsLayout();
}

std::vector<std::shared_ptr<const QXNotificationRecord>> QXActionBarView::currentNotifications() const
{
    return notificationCenter_ ? notificationCenter_->notifications() : std::vector<std::shared_ptr<const QXNotificationRecord>>{};
}

void QXActionBarView::setTitleString(const QString& title)
{
    // A title of exactly kTitleMaxLength characters stays whole. One character more and it is cut
    // to that length plus three dots, so the shown text can be longer than the limit.
    titleLabel()->setText(title.size() > kTitleMaxLength ? title.left(kTitleMaxLength) + QStringLiteral("...") : title);
    setNeedsLayout();
}

// Returns the text as shown, so a long title comes back shortened and with its dots.
QString QXActionBarView::titleString() const
{
    return titleLabel()->text();
}

void QXActionBarView::setTitleIcon(const ui::Image& image)
{
    titleIcon()->setImage(image);
    setNeedsLayout();
}

// Sets the gap between the icon and the title's left edge; a larger value moves the icon left. It
// has no effect while the title is empty.
void QXActionBarView::setIconOffset(int offset)
{
    iconOffset_ = offset;
    setNeedsLayout();
}

void QXActionBarView::showBack()
{
    backButton()->setHidden(false);
}

// The title's space does not grow, because layoutSubviews subtracts the button's width whether it
// is hidden or not. What does grow is the area that touchesBeganWithEvent treats as a tap on the
// bar.
void QXActionBarView::hideBack()
{
    backButton()->setHidden(true);
}

bool QXActionBarView::backVisible() const
{
    return !backButton()->isHidden();
}

void QXActionBarView::setPulldownIndicatorVisible(bool visible)
{
    pulldownIndicator()->setHidden(!visible);
}

bool QXActionBarView::pulldownIndicatorVisible() const
{
    return !pulldownIndicator()->isHidden();
}

// Allows the badge but does not force it: layoutSubviews also wants a count above 0. The layout is
// requested at once, so the badge and the title's width follow the change without waiting for a
// later pass.
void QXActionBarView::setBadgeButtonVisible(bool visible)
{
    if (visible == badgeButtonVisible_)
        return;
    badgeButtonVisible_ = visible;
    setNeedsLayout();
    layoutIfNeeded();
}

void QXActionBarView::setBadgeNotificationsCount(int count)
{
    // Zero or less becomes an empty text, which the layout reads as no badge. The layout also
    // rewrites this text from the centre's records, so the centre remains the source of the
    // number.
    badgeButton_->setText(count > 0 ? QString::number(count) : QString());
    setNeedsLayout();
}

void QXActionBarView::badgeButtonPressed()
{
    QXCaller::callerWithScheme(QStringLiteral("qx-recent"))->index();
}

void QXActionBarView::showActivityIndicatorWithMessage(const QString& message)
{
    ui::ActivityIndicatorView* indicator = activityIndicator();
    ui::Label* label = activityMessageLabel();
    indicator->startAnimating();
    label->setText(message);
    // The block captures locals by reference, so it must run before this method returns. With an
    // empty message just the indicator is faded in and the label's alpha is left alone.
    ui::View::animateWithDurationAnimations(kActivityFadeDuration, [&] {
        indicator->setAlpha(1);
        if (!message.isEmpty())
            label->setAlpha(1);
    });
}

void QXActionBarView::hideActivityIndicator()
{
    // The completion can run after the bar is gone. QPointer turns null when the view is
    // destroyed, so the completion can test it, which a plain pointer would not allow.
    QPointer<ui::ActivityIndicatorView> indicator = activityIndicator();
    ui::Label* label = activityMessageLabel();
    ui::View::animateWithDurationAnimationsCompletion(
        kActivityFadeDuration,
        [&] {
            indicator->setAlpha(0);
            label->setAlpha(0);
        },
        [indicator](bool finished) {
            // A show that came meanwhile took the fade over: its indicator keeps spinning.
            if (finished && indicator)
                indicator->stopAnimating();
        });
}

int QXActionBarView::badgeCountOfNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications)
{
    // Matches by prefix, so a scheme that merely begins with kBadgeScheme counts too. The records
    // must not be null.
    return int(std::count_if(notifications.begin(), notifications.end(),
                             [](const auto& record) { return record->scheme.startsWith(kBadgeScheme); }));
}

void QXActionBarView::parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications)
{
    setBadgeNotificationsCount(badgeCountOfNotifications(notifications));
}

// The order matters, as each step reads frames set before it: the side buttons, then the badge
// beside the menu, the title in what is left, the icon and pulldown around the title, and last the
// indicator and its message.
void QXActionBarView::layoutSubviews()
{
    QXViewWithState::layoutSubviews();
    const qreal width = bounds().width();
    const qreal height = bounds().height();

    ui::Button* back = backButton();
    ui::Button* menu = menuButton();
    back->setFrame(QRectF(QPointF(0, 0), back->frame().size()));
    // The menu button sticks out 1 unit past the right edge: 41 wide in a bar of 320, it starts at
    // 280 and ends at 321.
    menu->setFrame(QRectF(QPointF(width - menu->frame().width() + 1, 0), menu->frame().size()));

    // The badge counts what the badge opens: the chat notifications (the same count as when
    // the notifications change).
    const int count = badgeCountOfNotifications(currentNotifications());
    badgeButton_->setText(count > 0 ? QString::number(count) : QString());
    // Reads the text just written above, so the check and the number shown cannot differ.
    const bool badgeShown = badgeButtonVisible_ && !badgeButton_->text().isEmpty();
    if (badgeShown) {
        // The width depends on the digits, so the button is fitted before its size is read. A 30 ×
        // 25 badge in a 320 × 40 bar then goes to x = 280 - 30 - 5 = 245 and y = 8, rounded from
        // 7.5.
        badgeButton_->sizeToFit();
        const QSizeF size = badgeButton_->frame().size();
        badgeButton_->setFrame(QRectF(menu->frame().left() - size.width() - 5, std::round((height - size.height()) / 2),
                                      size.width(), size.height()));
    }
    badgeButton_->setHidden(!badgeShown);

    ui::Label* title = titleLabel();
    ui::ImageView* icon = titleIcon();
    ui::ImageView* pulldown = pulldownIndicator();
    const QSizeF natural = ui::sizeWithFont(title->text(), title->font());
    // In a 320 bar with side buttons of 40 and 41, an icon of 20 and a pulldown of 10, the title
    // gets 209, or 174 beside a 30-wide badge. The pulldown's width is taken off even when it is
    // hidden.
    qreal available = width - back->frame().width() - menu->frame().width() - icon->image().size().width()
                      - pulldown->frame().width();
    if (badgeShown)
        available -= badgeButton_->frame().width() + 5;
    // A title narrower than the space keeps its natural width, a wider one is held to the space,
    // and a bar too narrow for its parts gives 0 and not a negative width.
    const qreal titleWidth = std::max<qreal>(0, std::min(natural.width(), available));
    title->setFrame(QRectF(std::round((width - titleWidth) / 2), std::round((height - natural.height()) / 2) - 2, titleWidth,
                           natural.height()));
    const QRectF titleFrame = title->frame();

    pulldown->setCenter(QPointF(titleFrame.right() + 10, titleFrame.center().y()));

    const QSizeF iconSize = icon->image().size();
    // Without a title the icon stands alone in the middle of the bar. Otherwise it follows the
    // title's left edge, and the added 2 makes up for the title being raised by 2: with a title 20
    // high and an icon 16 high in a bar of 40, the icon's centre falls at 20.
    if (title->text().isEmpty()) {
        icon->setFrame(QRectF(icon->frame().topLeft(), iconSize));
        icon->setFrame(QRectF(std::round((width - iconSize.width()) / 2), std::round((height - iconSize.height()) / 2),
                              iconSize.width(), iconSize.height()));
    } else {
        icon->setFrame(QRectF(titleFrame.left() - iconSize.width() - iconOffset_,
                              std::round(titleFrame.center().y() - iconSize.height() / 2) + 2, iconSize.width(),
                              iconSize.height()));
    }

    ui::ActivityIndicatorView* indicator = activityIndicator();
    indicator->sizeToFit();
    const QSizeF indicatorSize = indicator->frame().size();
    indicator->setFrame(QRectF(menu->frame().left() - indicatorSize.width() - 3, std::round((height - indicatorSize.height()) / 2),
                               indicatorSize.width(), indicatorSize.height()));
    // The message spans from the bar's left edge to the indicator, so it needs the indicator's new
    // frame. While shown, it covers the title and the back button's place.
    activityMessageLabel()->setFrame(QRectF(0, 0, indicator->frame().left(), height));

    bottomLineView_->setFrame(QRectF(0, height - 1, width, 1));
}

// Reports a touch between the side buttons to the root as a click on the bar and passes other
// touches to the base class. Just the first touch is looked at, so the empty set has to be turned
// away before front() is called.
void QXActionBarView::touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    if (touches.empty()) {
        QXViewWithState::touchesBeganWithEvent(touches, event);
        return;
    }
    const QPointF point = touches.front()->locationInView(this);
    // With the back button hidden the area starts at the bar's left edge; with it shown, a
    // 320-wide bar takes taps from 40 to 280.
    const qreal left = backVisible() ? backButton()->frame().right() : 0;
    const qreal right = menuButton()->frame().left();
    const QRectF tapArea(left, 0, right - left, bounds().height());
    if (tapArea.contains(point)) {
        // The touch counts as handled even if the root is gone, and is not passed on.
        if (const auto root = root_.lock())
            root->actionBarClicked();
        return;
    }
    QXViewWithState::touchesBeganWithEvent(touches, event);
}

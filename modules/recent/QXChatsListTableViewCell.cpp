/*
 * Draws a chat list row by hand and manages the real subviews on it: two close buttons, a badge
 * and a spinner. The value setters, called directly or by key through setValueForKey, store a
 * value and ask for a redraw. drawContentRect then measures everything from the stored values and
 * places the badge as it goes. The text width comes from the main view's layer, which
 * layoutSubviews keeps equal to the content view's width and animates after an editing change.
 * Button presses and swipes go to a weakly held delegate.
 */
#include "modules/recent/QXChatsListTableViewCell.h"

#include "modules/recent/QXChatsListTableCellMainView.h"

#include "modules/contacts/list/QXContactStatusIconView.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/UIFont+QXOSPorting.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXStatusCodes.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/SwipeGestureRecognizer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// These names serve as forward targets in the bindings and as cases in setValueForKey.
// prepareForReuse lists them again, so a new bindable key has to be added there too, or its
// forward outlives the reuse.
const QString kNameKey = QStringLiteral("name");
const QString kStatusKey = QStringLiteral("status");
const QString kStatusIconKey = QStringLiteral("statusIconWithCode");
const QString kBadgeKey = QStringLiteral("badgeWithNumber");
const QString kUserbarKey = QStringLiteral("userbar");
const QString kNewMessagesKey = QStringLiteral("newMessagesMarkON");

// The font is built on first use and then shared by the rows; the two functions below work the
// same way.
const ui::Font& nameFont()
{
    static const ui::Font font = ui::Font::boldSystemFontOfSize(16);
    return font;
}

const ui::Font& detailFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(12);
    return font;
}

const ui::Font& timeFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(11);
    return font;
}

// The column left of the text is 46 points wide, so icons and the spinner are centred at 23.
constexpr qreal kTextLeft = 46;
// Between the end of the name and a close button.
constexpr qreal kButtonGap = 5;
// Serves as the badge's size and as the width taken from the name to make room for it.
constexpr qreal kBadgeSide = 20;

} // namespace

QXChatsListTableViewCell::QXChatsListTableViewCell(std::weak_ptr<QXCloseButtonDelegate> delegate, bool isNotification)
    : QXTableViewCell(ui::TableViewCellStyle::Default,
                      isNotification ? reusableIdentifierForNotifications() : reusableIdentifier(),
                      new QXChatsListTableCellMainView())
    , delegate_(std::move(delegate))
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    // A starting icon, so that the row has one to draw until a status is set or bound.
    statusIcon_ = QXContactStatusIconView::iconForStatusCodeForSize(2, QSizeF(20, 20));

    closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closeButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("close_small.png")), ui::ControlStateFlag::Normal);
    // The size settled here is kept: layoutSubviews moves the button but does not resize it.
    closeButton_->sizeToFit();
    closeButton_->setHidden(true);
    closeButton_->addTargetActionForControlEvents(ui::Target(this), [this](ui::Control*, ui::Event*) { closePressed(); },
                                                  ui::ControlEvent::TouchUpInside);
    addSubview(closeButton_);

    badgeView_ = new QXBadgeButton(QRectF(0, 0, kBadgeSide, kBadgeSide));
    badgeView_->setTextFont(ui::Font::boldSystemFontOfSize(12));
    // Touches on the badge are left to the row beneath it.
    badgeView_->setUserInteractionEnabled(false);
    badgeView_->setHidden(true);
    addSubview(badgeView_);

    activityView_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    activityView_->setHidden(true);
    addSubview(activityView_);

    redCloseButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    redCloseButton_->setBackgroundImageForState(ui::Image::imageNamed(QStringLiteral("remove_button_unselected")),
                                                ui::ControlStateFlag::Normal);
    redCloseButton_->setBackgroundImageForState(ui::Image::imageNamed(QStringLiteral("remove_button_selected")),
                                                ui::ControlStateFlag::Highlighted);
    redCloseButton_->setTitleForState(fnd::localizedString(QStringLiteral("Zamknij")), ui::ControlStateFlag::Normal);
    redCloseButton_->sizeToFit();
    // The right margin is the fixed one, so the button keeps its distance from the right edge when
    // the row changes width.
    redCloseButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleTopMargin
                                         | ui::View::FlexibleBottomMargin);
    redCloseButton_->setHidden(true);
    redCloseButton_->addTargetActionForControlEvents(ui::Target(this), [this](ui::Control*, ui::Event*) { redCloseButtonPressed(); },
                                                     ui::ControlEvent::TouchUpInside);
    addSubview(redCloseButton_);

    // Starts the model at the present width, so a first layout at that same width finds no change
    // to handle.
    mainChatsView()->qxLayer()->setContentViewWidth(contentView()->bounds().width());

    // Both directions end in the same handler, and the delegate is not told which one it was.
    swipeRecognizer_ = std::make_shared<ui::SwipeGestureRecognizer>(ui::Target(this), [this](ui::GestureRecognizer*) { swipe(); });
    swipeRecognizer_->setDirection(ui::SwipeGestureRecognizer::Left | ui::SwipeGestureRecognizer::Right);
    addGestureRecognizer(swipeRecognizer_);

    setContentScaleFactor(ui::Screen::mainScreen().scale());
}

QXChatsListTableViewCell::~QXChatsListTableViewCell() = default;

QXChatsListTableCellMainView* QXChatsListTableViewCell::mainChatsView() const
{
    // The cast is unchecked. It holds because the constructor hands the base class a
    // QXChatsListTableCellMainView.
    return static_cast<QXChatsListTableCellMainView*>(mainView());
}

std::shared_ptr<QXThemeManager> QXChatsListTableViewCell::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

// ---- Values ----

void QXChatsListTableViewCell::setName(const QString& name)
{
    // No position is worked out here: the name's width depends on the time text, the badge and the
    // buttons together, so the value setters store and drawContentRect measures later.
    name_ = name;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setStatus(const QString& status)
{
    status_ = status;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setTimestamp(const QString& timestamp)
{
    timestamp_ = timestamp;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setBadge(const QString& badge)
{
    badge_ = badge;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setStatusIcon(const ui::Image& icon)
{
    statusIcon_ = icon;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setContextIcon(const ui::Image& icon)
{
    contextIcon_ = icon;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setUserbar(const ui::Image& userbar)
{
    userbar_ = userbar;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setNewMessagesMarkON(bool on)
{
    newMessagesMarkON_ = on;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setDrawTopLine(bool draw)
{
    drawTopLine_ = draw;
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setDisplayClose(bool display)
{
    // Remembered apart from the button's visibility, because editing hides the button and needs
    // this flag to know whether to bring it back.
    displayClose_ = display;
    closeButton_->setHidden(!display);
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setDisplayActivityIndicator(bool display)
{
    // While this is set drawContentRect leaves out the status icon, whose place the spinner takes.
    displayActivityIndicator_ = display;
    activityView_->setHidden(!display);
    if (display)
        activityView_->startAnimating();
    else
        activityView_->stopAnimating();
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setBadgeWithNumber(const QVariant& number)
{
    // An unread count is a whole number of 0 or more; anything else shows no badge.
    const qint64 count = qxCheckedNumber<qint64>(number, 0).value_or(0);
    // A count of 0 becomes the empty text that makes drawContentRect hide the badge, while 7
    // becomes "7".
    setBadge(count == 0 ? QString() : QString::number(count));
}

void QXChatsListTableViewCell::setStatusIconWithCode(const QVariant& code)
{
    // A value that does not convert to an integer counts as code 0.
    setStatusIcon(QXContactStatusIconView::iconForStatusCodeForSize(QXStatusCodeWithoutDescription(code.toInt()), QSizeF(20, 20)));
}

// Turns a loosely typed value into the call of the matching setter; other keys go to the base
// class. An invalid value clears rather than fails: the texts become empty and the new messages
// mark goes off.
void QXChatsListTableViewCell::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == kNameKey)
        setName(value.toString());
    else if (key == kStatusKey)
        setStatus(value.toString());
    else if (key == kStatusIconKey)
        setStatusIconWithCode(value);
    else if (key == kBadgeKey)
        setBadgeWithNumber(value);
    else if (key == kUserbarKey) {
        // A value that holds no image gives a null bitmap, which removes the userbar and lets the
        // status text show in its place.
        const QImage bitmap = value.value<QImage>();
        setUserbar(bitmap.isNull() ? ui::Image() : ui::Image(bitmap));
    } else if (key == kNewMessagesKey)
        setNewMessagesMarkON(value.toBool());
    else
        QXTableViewCell::setValueForKey(value, key);
}

// Only the name, the status and the new messages mark are answered here. The icon, badge and
// userbar keys can be set but are passed to the base class when read.
QVariant QXChatsListTableViewCell::valueForKey(const QString& key) const
{
    if (key == kNameKey)
        return name_;
    if (key == kStatusKey)
        return status_;
    if (key == kNewMessagesKey)
        return newMessagesMarkON_;
    return QXTableViewCell::valueForKey(key);
}

// ---- Bindings ----

void QXChatsListTableViewCell::bind(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath, const QString& key)
{
    // Returning early leaves a forward already set for this key in place, so passing null is not a
    // way to unbind; prepareForReuse does that.
    if (!object || keyPath.isEmpty())
        return;
    kvForwarder_.addForwardWithObserveTargetKeyPathForwardTargetKeyPath(object, keyPath, this, key);
}

void QXChatsListTableViewCell::setNameObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, kNameKey);
}

void QXChatsListTableViewCell::setStatusObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, kStatusKey);
}

void QXChatsListTableViewCell::setStatusIconObservableKeyPath(const std::shared_ptr<fnd::Observable>& object,
                                                              const QString& keyPath)
{
    // The observed value is a status code, not an image; setStatusIconWithCode looks the image up.
    bind(object, keyPath, kStatusIconKey);
}

void QXChatsListTableViewCell::setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    // The observed value is a number, which setBadgeWithNumber turns into text.
    bind(object, keyPath, kBadgeKey);
}

void QXChatsListTableViewCell::setUserbarObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    bind(object, keyPath, kUserbarKey);
}

void QXChatsListTableViewCell::setHasNewMessagesObservableKeyPath(const std::shared_ptr<fnd::Observable>& object,
                                                                  const QString& keyPath)
{
    bind(object, keyPath, kNewMessagesKey);
}

void QXChatsListTableViewCell::prepareForReuse()
{
    QXTableViewCell::prepareForReuse();
    // A recycled row has to stop following its former chat, or that chat's changes would be
    // written into a row showing another. The stored texts and images are not cleared here, so
    // whoever fills the row next has to set them.
    for (const QString& key : {kNameKey, kStatusKey, kStatusIconKey, kBadgeKey, kUserbarKey, kNewMessagesKey})
        kvForwarder_.removeForwardWithForwardTargetKeyPath(this, key);
    // Done without animation, so the row returns with the red button already gone and does not
    // count as editing.
    hideRedCloseButtonAnimated(false);
}

// ---- Buttons and gestures ----

void QXChatsListTableViewCell::swipe()
{
    // Locking keeps the delegate alive during the call. Swipes are optional: a delegate that does
    // not also implement QXCellSwipeDelegate, or one that is already gone, gives null and is not
    // told.
    const auto delegate = delegate_.lock();
    if (auto* swipeDelegate = dynamic_cast<QXCellSwipeDelegate*>(delegate.get()))
        swipeDelegate->swipedOnCell(this);
}

void QXChatsListTableViewCell::closePressed()
{
    if (const auto delegate = delegate_.lock())
        delegate->closeButtonPressedOnCell(QXCloseButtonDelegate::kSmallCloseButton, this);
}

void QXChatsListTableViewCell::redCloseButtonPressed()
{
    // Both buttons use the same callback, and the constant tells the delegate which one was
    // pressed.
    if (const auto delegate = delegate_.lock())
        delegate->closeButtonPressedOnCell(QXCloseButtonDelegate::kRedCloseButton, this);
}

qreal QXChatsListTableViewCell::rightEdge() const
{
    // A button whose left side is at this value lies just outside the row, which is where the
    // slides begin and end.
    return bounds().right();
}

bool QXChatsListTableViewCell::isCellEditing() const
{
    // The red button's visibility is the state itself, with no separate flag. During an animated
    // hide the row therefore still counts as editing until the slide is over.
    return !redCloseButton_->isHidden();
}

void QXChatsListTableViewCell::setRedCloseButtonTitleForState(const QString& title, ui::ControlState state)
{
    redCloseButton_->setTitleForState(title, state);
}

void QXChatsListTableViewCell::setRedCloseButtonImageForState(const ui::Image& image, ui::ControlState state)
{
    redCloseButton_->setBackgroundImageForState(image, state);
}

// The animated form has two stages: the button slides in past its place, then settles back. In a
// row 320 wide with a button 60 wide its left side goes from 320 to 245 (15 points from the edge)
// and then to 255 (5 points). Without animation it goes to 255 directly.
void QXChatsListTableViewCell::showRedCloseButtonAnimated(bool animated)
{
    // Unhidden first, because isCellEditing reads this and the redraws below must already make
    // room for the button.
    redCloseButton_->setHidden(false);
    QRectF frame = redCloseButton_->frame();
    const qreal right = rightEdge();
    if (!animated) {
        frame.moveLeft(right - (frame.width() + 5));
        redCloseButton_->setFrame(ui::rectIntegral(frame));
        setNeedsDisplay();
        setNeedsLayout();
        return;
    }
    frame.moveLeft(right);
    // Rounded to whole points: a button 27 high in a row of 44 gives 8.5, which becomes 9.
    frame.moveTop(std::round((bounds().height() - frame.height()) / 2));
    redCloseButton_->setFrame(ui::rectIntegral(frame));
    // The blocks can run after the cell is destroyed; the guarded pointer is then null and each
    // block returns before touching it.
    const QPointer<QXChatsListTableViewCell> self(this);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kRedButtonSlideDuration, 0, ui::AnimationOption::CurveEaseOut | ui::AnimationOption::AllowUserInteraction,
        [self, right] {
            if (!self)
                return;
            QRectF slid = self->redCloseButton_->frame();
            slid.moveLeft(right - (slid.width() + 15));
            self->redCloseButton_->setFrame(ui::rectIntegral(slid));
            // The name's end depends on where the button stands, so the row is drawn again with
            // the button's new frame.
            self->setNeedsDisplay();
            self->layoutIfNeeded();
        },
        [self, right](bool) {
            // If the button was hidden before the slide ended, there is nothing left to settle.
            if (!self || self->redCloseButton_->isHidden())
                return;
            ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
                kRedButtonSettleDuration, 0,
                ui::AnimationOption::CurveEaseOut | ui::AnimationOption::AllowUserInteraction
                    | ui::AnimationOption::BeginFromCurrentState,
                [self, right] {
                    if (!self)
                        return;
                    QRectF settled = self->redCloseButton_->frame();
                    settled.moveLeft(right - (settled.width() + 5));
                    self->redCloseButton_->setFrame(ui::rectIntegral(settled));
                },
                {});
        });
}

void QXChatsListTableViewCell::hideRedCloseButtonAnimated(bool animated)
{
    const qreal right = rightEdge();
    if (!animated) {
        QRectF frame = redCloseButton_->frame();
        frame.moveLeft(right);
        redCloseButton_->setFrame(ui::rectIntegral(frame));
        redCloseButton_->setHidden(true);
        setNeedsDisplay();
        setNeedsLayout();
        return;
    }
    const QPointer<QXChatsListTableViewCell> self(this);
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kRedButtonSlideDuration, 0, ui::AnimationOption::CurveEaseOut | ui::AnimationOption::BeginFromCurrentState,
        [self, right] {
            if (!self)
                return;
            QRectF frame = self->redCloseButton_->frame();
            frame.moveLeft(right);
            self->redCloseButton_->setFrame(ui::rectIntegral(frame));
        },
        [self](bool) {
            if (!self)
                return;
            // Hidden only once the slide is over, so that the button can be seen leaving. The
            // redraw then gives its width back to the name.
            self->redCloseButton_->setHidden(true);
            self->setNeedsDisplay();
            self->setNeedsLayout();
        });
}

// Beyond removing the red button, this ends editing and restores the small close button. The red
// button goes at once; what may animate is the content width.
void QXChatsListTableViewCell::hideRedCloseButton()
{
    QRectF frame = redCloseButton_->frame();
    frame.moveLeft(rightEdge());
    redCloseButton_->setFrame(ui::rectIntegral(frame));
    redCloseButton_->setHidden(true);
    if (displayClose_)
        closeButton_->setHidden(false);
    setEditingAnimated(false, true);
    setNeedsDisplay();
}

void QXChatsListTableViewCell::setEditingAnimated(bool editing, bool animated)
{
    // Set before the base call so that a layout made during that call already finds it.
    // layoutSubviews uses it up at the next change of width.
    animForEdit_ = animated;
    // Rows that were not asked to show a close button are left alone, or the end of editing would
    // reveal one.
    if (displayClose_)
        closeButton_->setHidden(editing);
    QXTableViewCell::setEditingAnimated(editing, animated);
}

void QXChatsListTableViewCell::setHighlightedAnimated(bool highlighted, bool animated)
{
    QXTableViewCell::setHighlightedAnimated(highlighted, animated);
    // The background and text colours depend on the highlight, so the whole row has to be drawn
    // again.
    setNeedsDisplay();
}

// ---- Layout and drawing ----

void QXChatsListTableViewCell::layoutSubviews()
{
    // Runs first because the base class may resize the content view, whose width is read next.
    QXTableViewCell::layoutSubviews();
    const qreal contentWidth = contentView()->bounds().width();
    QXChatsListTableCellLayer* layer = mainChatsView()->qxLayer();
    // Read before the model is overwritten below, as it is both the test for a change and the
    // start of the animation.
    const qreal old = layer->contentViewWidth();
    const qreal middle = std::floor(frame().height() / 2);
    const QSizeF closeSize = closeButton_->frame().size();
    // The button's centre is 20 points inside the content's right edge: with a width of 320 and a
    // button 16 wide, its left side is at 292.
    closeButton_->setFrame(QRectF(contentWidth - 20 - closeSize.width() / 2, middle - closeSize.height() / 2, closeSize.width(),
                                  closeSize.height()));
    const QSizeF spinnerSize = activityView_->frame().size();
    activityView_->setFrame(QRectF(23 - spinnerSize.width() / 2, middle - spinnerSize.height() / 2, spinnerSize.width(),
                                   spinnerSize.height()));
    // The subviews above are placed on each layout, since the height may have changed; the layer
    // is touched only when the width differs.
    if (contentWidth == old)
        return;
    // A running animation heads for the former width, and its presentation copy would go on hiding
    // the new model width.
    layer->removeAnimationForKey(kContentWidthAnimationKey);
    layer->setContentViewWidth(contentWidth);
    if (animForEdit_) {
        // Serves a single change of width, so a later resize that has nothing to do with editing
        // is not animated.
        animForEdit_ = false;
        // When editing narrows the content from 320 to 280, the model is 280 at once while the
        // drawn width moves from 320 to 280.
        layer->addContentViewWidthAnimation(kContentWidthAnimationKey, old, contentWidth, kContentWidthAnimationDuration);
        // The presentation copy starts from the old width, so the first frame does not jump.
        if (QXChatsListTableCellLayer* presentation = layer->qxPresentationLayer())
            presentation->setContentViewWidth(old);
    }
    setNeedsDisplay();
}

void QXChatsListTableViewCell::drawContentRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    const auto manager = themeManager();
    // Without a painter or a theme nothing is drawn, and the badge view also keeps its former
    // place and text.
    if (!painter || !manager)
        return;
    const bool highlighted = isHighlighted();
    const auto color = [&](const QString& normal, const QString& lit) { return manager->colorNamed(highlighted ? lit : normal); };
    // Started afresh so that an element skipped in this pass does not keep its rectangle from the
    // last one.
    drawn_ = Drawn();

    painter->save();
    painter->fillRect(rect, color(kQXThemeRecentListCellBackgroundColor, kQXThemeRecentListCellBackgroundHighlightedColor).brush());
    if (newMessagesMarkON_) {
        // Loaded when a marked row is first drawn, then kept for later passes.
        if (newMessageImage_.isNull())
            newMessageImage_ = ui::Image::imageNamed(QStringLiteral("recent_new_notification.png"));
        newMessageImage_.drawAtPoint(QPointF(0, 0));
    }
    const qreal lineWidth = contentScaleFactor();
    if (drawTopLine_) {
        painter->setPen(QPen(manager->colorNamed(kQXThemeRecentListCellTopLineColor).brush(), lineWidth));
        painter->drawLine(QPointF(0, 0), QPointF(rect.right(), 0));
    }
    painter->setPen(QPen(manager->colorNamed(kQXThemeRecentListCellBottomLineColor).brush(), lineWidth));
    painter->drawLine(QPointF(0, rect.bottom()), QPointF(rect.right(), rect.bottom()));

    const QRectF box = bounds();
    // The animated width, not the model's, so the text follows the content as it narrows or
    // widens.
    const qreal width = mainChatsView()->qxLayer()->displayedContentViewWidth();
    // The text starts at 46 and ends 20 points before the content's right edge: a width of 320
    // leaves 254.
    const qreal available = width - 66;
    const qreal nameHeight = qxLineHeight(nameFont());
    // A userbar takes precedence over the status text and has a fixed height. With neither, the
    // height is 0 and the name is centred alone.
    const qreal detailHeight = !userbar_.isNull() ? 30 : (!status_.isEmpty() ? qxLineHeight(detailFont()) : 0);
    // Name and detail are centred as one block: in a row 60 high with lines of 20 and 14, the name
    // starts at 13 and the detail at 33.
    const qreal nameTop = box.top() + (box.height() - nameHeight - detailHeight) / 2;
    const qreal detailTop = nameTop + nameHeight;

    if (!userbar_.isNull()) {
        drawn_.detail = QRectF(kTextLeft, detailTop, available, 30);
        userbar_.drawInRect(drawn_.detail);
    } else if (detailHeight > 0) {
        drawn_.detail = QRectF(kTextLeft, detailTop, available, detailHeight);
        color(kQXThemeRecentListCellDetailTextColor, kQXThemeRecentListCellDetailTextHighlightedColor).setFill();
        ui::drawInRectWithFontLineBreakMode(status_, drawn_.detail, detailFont(), ui::LineBreakMode::TailTruncation);
    }

    if (!displayActivityIndicator_ && !statusIcon_.isNull()) {
        drawn_.statusIcon = QRectF(13, 10, 20, 20);
        statusIcon_.drawInRect(drawn_.statusIcon);
    }

    const bool redShown = isCellEditing();
    qreal nameWidth = available;
    if (!timestamp_.isEmpty()) {
        const QSizeF size = ui::sizeWithFont(timestamp_, timeFont());
        // The red button takes the right end of the row, so the time text is left out while it
        // shows and the name gives up the button's width instead.
        if (!redShown) {
            drawn_.timestamp = QRectF(box.width() - size.width() - 10, 12, size.width(), size.height());
            painter->save();
            painter->setClipRect(drawn_.timestamp);
            color(kQXThemeRecentListCellTimestampColor, kQXThemeRecentListCellTimestampHighlightedColor).setFill();
            ui::drawInRectWithFont(timestamp_, drawn_.timestamp, timeFont());
            painter->restore();
            nameWidth = available - size.width();
        } else {
            nameWidth = available - redCloseButton_->frame().width();
        }
    } else {
        if (!closeButton_->isHidden())
            nameWidth -= closeButton_->frame().width();
        // If the small button still shows, this trades its width for the red one's. With 254
        // available and buttons 16 and 60 wide, 238 becomes 194, and the 20 added below makes 214.
        // A red button at 255 then limits the name to 255 - 5 - 46 = 204.
        if (redShown)
            nameWidth += closeButton_->frame().width() - redCloseButton_->frame().width();
        nameWidth += 20;
    }
    // The 20 points a row without time text gains reach under a close button: the name ends
    // short of whichever button is out.
    if (const ui::Button* out = redShown ? redCloseButton_ : (closeButton_->isHidden() ? nullptr : closeButton_))
        nameWidth = std::min(nameWidth, out->frame().left() - kButtonGap - kTextLeft);

    if (badge_.isEmpty()) {
        badgeView_->setHidden(true);
    } else {
        // Room is taken before the position is chosen, so the badge fits after the name. With 224
        // left the name gets 204: a name 80 wide puts the badge at 131, a name 300 wide is cut and
        // the badge stands at 250.
        nameWidth -= kBadgeSide;
        const qreal textWidth = ui::sizeWithFont(name_, nameFont()).width();
        const qreal x = std::min(kTextLeft + textWidth + 5, kTextLeft + nameWidth);
        const qreal y = std::round(box.center().y() - kBadgeSide / 2);
        badgeView_->setFrame(QRectF(x, y, kBadgeSide, kBadgeSide));
        badgeView_->setText(badge_);
        badgeView_->setHidden(false);
    }

    if (!contextIcon_.isNull()) {
        const QSizeF size = contextIcon_.size();
        // Centred on the same column as the status icon and drawn after it, so it lies on top
        // where both are present.
        drawn_.contextIcon = QRectF(23 - size.width() / 2, frame().height() / 2 - size.height() / 2, size.width(), size.height());
        contextIcon_.drawInRect(drawn_.contextIcon);
    }

    // The name comes last because its width is final only after the time text, the buttons and the
    // badge have taken their share.
    drawn_.name = QRectF(kTextLeft, nameTop, nameWidth, nameHeight);
    drawn_.nameWidth = nameWidth;
    color(kQXThemeRecentListCellShowNameColor, kQXThemeRecentListCellShowNameHighlightedColor).setFill();
    ui::drawInRectWithFontLineBreakMode(name_, drawn_.name, nameFont(), ui::LineBreakMode::TailTruncation);
    painter->restore();
}

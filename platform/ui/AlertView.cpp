/*
 * Builds, lays out and paints a modal alert and carries it from show() to its dismissal. The
 * buttons are made from titles_: each change of the titles or of the cancel index makes them all
 * anew, and a place in titles_ is the index the delegate hears. show() measures the alert, hands
 * it to the OverlayWindow and fades it in; a tap goes through buttonPressed to
 * dismissWithClickedButtonIndexAnimated, whose last step takes it off the overlay. visible_ and
 * dismissing_ keep these steps from running twice. A delegate may delete the alert while it is
 * being told something, so a QPointer is checked before going on.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/OverlayWindow.h"
#include "platform/ui/Screen.h"

#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// The inner width with a margin on both sides: 260 + 2 * 12 = 284. The three values have to change
// together, or the content is no longer centred.
constexpr qreal kAlertWidth = 284;
constexpr qreal kAlertInner = 260;
constexpr qreal kAlertButtonHeight = 43;
constexpr qreal kAlertMargin = 12;
// The least room left on each side of a button's title.
constexpr qreal kAlertButtonPadding = 6;

// The label has no background, so the gradient painted by drawRect shows behind the text. It gets
// no size here: layoutSubviews measures it at kAlertInner.
Label* makeAlertLabel(const Font& font)
{
    auto* label = new Label();
    label->setFont(font);
    label->setTextColor(Color::whiteColor());
    label->setBackgroundColor(Color());
    label->setOpaque(false);
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setShadowColor(Color::colorWithWhiteAlpha(0, 0.5));
    label->setShadowOffset(QSizeF(0, -1));
    return label;
}

} // namespace

// The height of 120 lasts only until the first layoutSubviews, which takes the height from the
// content. With an empty cancel title cancelIndex_ stays -1 and the first of otherButtonTitles
// gets index 0.
AlertView::AlertView(const QString& title, const QString& message, std::weak_ptr<AlertViewDelegate> delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles)
    : View(QRectF(0, 0, kAlertWidth, 120)), title_(title), message_(message), delegate_(std::move(delegate))
{
    setOpaque(false);
    titleLabel_ = makeAlertLabel(Font::boldSystemFontOfSize(18));
    messageLabel_ = makeAlertLabel(Font::systemFontOfSize(16));
    titleLabel_->setText(title);
    messageLabel_->setText(message);
    addSubview(titleLabel_);
    addSubview(messageLabel_);
    if (!cancelButtonTitle.isEmpty()) {
        titles_.append(cancelButtonTitle);
        cancelIndex_ = 0;
    }
    titles_.append(otherButtonTitles);
    rebuildButtons();
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const QString& title)
{
    title_ = title;
    titleLabel_->setText(title);
    setNeedsLayout();
}

void AlertView::setMessage(const QString& message)
{
    message_ = message;
    messageLabel_->setText(message);
    setNeedsLayout();
}

// The new title goes to the end, so the indexes already handed out keep their meaning; with two
// titles present it returns 2. Pointers taken earlier from buttonAtIndex are dead afterwards,
// since rebuildButtons deletes the old buttons.
qsizetype AlertView::addButtonWithTitle(const QString& title)
{
    titles_.append(title);
    rebuildButtons();
    return titles_.size() - 1;
}

QString AlertView::buttonTitleAtIndex(qsizetype index) const
{
    return index >= 0 && index < titles_.size() ? titles_[index] : QString();
}

// An index out of range leaves the alert with no cancel button (-1). The buttons are rebuilt
// because their tint is chosen when they are made.
void AlertView::setCancelButtonIndex(qsizetype index)
{
    cancelIndex_ = index >= 0 && index < titles_.size() ? index : -1;
    rebuildButtons();
}

// With the cancel button at 0 and others after it this is 1, without a cancel button 0, and -1
// when there is no button but the cancel one.
qsizetype AlertView::firstOtherButtonIndex() const
{
    for (qsizetype i = 0; i < titles_.size(); ++i)
        if (i != cancelIndex_)
            return i;
    return -1;
}

Button* AlertView::buttonAtIndex(qsizetype index) const
{
    return index >= 0 && index < qsizetype(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

// An alert that is fading out is still listed, as visible_ falls only when the dismissal ends. A
// caller that wants to leave it out checks dismissing_ too, as show() does.
std::vector<AlertView*> AlertView::visibleAlertViews()
{
    std::vector<AlertView*> alerts;
    // Looking makes no window: none shows nothing.
    const OverlayWindow* overlay = OverlayWindow::existing();
    if (!overlay)
        return {};
    for (View* view : overlay->presented())
        if (auto* alert = dynamic_cast<AlertView*>(view); alert && alert->visible_)
            alerts.push_back(alert);
    return alerts;
}

// Deletes each button and makes one per title, so button i and titles_[i] belong together. Code
// that changes titles_ or cancelIndex_ has to call this, or layoutSubviews and the tints work with
// stale buttons.
void AlertView::rebuildButtons()
{
    for (Button* button : buttons_)
        delete button;
    buttons_.clear();
    for (qsizetype i = 0; i < titles_.size(); ++i) {
        auto* button = new Button(QRectF(0, 0, kAlertInner, kAlertButtonHeight));
        button->setTitleForState(titles_[i], ControlStateFlag::Normal);
        button->titleLabel()->setFont(Font::boldSystemFontOfSize(17));
        button->setTitleShadowColorForState(Color::colorWithWhiteAlpha(0, 0.5), ControlStateFlag::Normal);
        button->titleLabel()->setShadowOffset(QSizeF(0, -1));
        button->setBackgroundColor(i == cancelIndex_ ? Color::colorWithWhiteAlpha(0, 0.25) : Color::colorWithWhiteAlpha(1, 0.18));
        button->layer()->setCornerRadius(5);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(Color::colorWithWhiteAlpha(1, 0.4));
        // The action keeps its index by value; that holds because titles are only appended and
        // each change makes the buttons and their actions anew.
        QPointer<AlertView> self(this);
        button->addTargetActionForControlEvents(this, [self, i](Control*, Event*) {
            if (self)
                self->buttonPressed(i);
        }, ControlEvent::TouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
    // The new buttons all start at the same origin; on a visible alert they are put in place at
    // once instead of lying on top of each other until the next layout.
    if (visible_)
        layoutIfNeeded();
}

// Runs a cursor y down the alert and takes the height from where it ends. With a title 22 high and
// a message 40 high: 16 + 22 + 8 + 40 + 8 + 8 puts the buttons at y = 102, and one row of them
// ends the alert at 102 + 43 + 8 + 8 = 161.
void AlertView::layoutSubviews()
{
    qreal y = 16;
    auto place = [&](Label* label) {
        // An empty text takes neither height nor the gap of 8, so what follows moves up into its
        // place.
        if (label->text().isEmpty()) {
            label->setFrame(QRectF(kAlertMargin, y, kAlertInner, 0));
            return;
        }
        const QSizeF size = label->sizeThatFits(QSizeF(kAlertInner, 0));
        label->setFrame(QRectF(kAlertMargin, y, kAlertInner, size.height()));
        y += size.height() + 8;
    };
    place(titleLabel_);
    place(messageLabel_);
    y += 8;
    const qsizetype n = qsizetype(buttons_.size());
    const qreal w = (kAlertInner - 8) / 2;
    // A title that would be cut at half the width ("Spróbuj ponownie") stacks the two buttons.
    const auto fitsHalf = [&] {
        // Half the width is (260 - 8) / 2 = 126, so a title may be at most 126 - 2 * 6 = 114 wide
        // for the buttons to stand side by side.
        return std::all_of(buttons_.begin(), buttons_.end(),
                           [&](Button* button) { return button->sizeThatFits(QSizeF()).width() + 2 * kAlertButtonPadding <= w; });
    };
    if (n == 2 && fitsHalf()) {
        // Two buttons side by side, the cancel button on the left.
        const qsizetype left = cancelIndex_ >= 0 ? cancelIndex_ : 0;
        // left is 0 or 1 here, since cancelIndex_ is kept within titles_ and there are two
        // buttons; 1 - left is then the other one.
        buttons_[size_t(left)]->setFrame(QRectF(kAlertMargin, y, w, kAlertButtonHeight));
        buttons_[size_t(1 - left)]->setFrame(QRectF(kAlertMargin + w + 8, y, w, kAlertButtonHeight));
        y += kAlertButtonHeight + 8;
    } else {
        // Stacked, the cancel button at the bottom.
        for (qsizetype i = 0; i < n; ++i) {
            // With three buttons and the cancel button at 0 the order from the top is 1, 2, 0:
            // only the place changes, not the index that is reported.
            if (i == cancelIndex_)
                continue;
            buttons_[size_t(i)]->setFrame(QRectF(kAlertMargin, y, kAlertInner, kAlertButtonHeight));
            y += kAlertButtonHeight + 8;
        }
        if (cancelIndex_ >= 0 && cancelIndex_ < n) {
            buttons_[size_t(cancelIndex_)]->setFrame(QRectF(kAlertMargin, y, kAlertInner, kAlertButtonHeight));
            y += kAlertButtonHeight + 8;
        }
    }
    const qreal height = y + 8;
    const QRectF screen = Screen::mainScreen().bounds();
    // Rounding keeps the origin on whole units: on a screen 480 high an alert of 161 would start
    // at 159.5 and is put at 160.
    const QRectF target(std::round((screen.width() - kAlertWidth) / 2), std::round((screen.height() - height) / 2), kAlertWidth, height);
    if (frame() != target)
        setFrame(target);
}

void AlertView::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    // The border pen is 2 wide and is centred on the path, so an inset of 1 keeps its outer half
    // inside the bounds.
    const QRectF b = bounds().adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(b, 10, 10);
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, QColor(40, 60, 110, 235));
    g.setColorAt(1, QColor(5, 20, 60, 235));
    p->save();
    p->fillPath(path, g);
    p->setPen(QPen(QColor(255, 255, 255, 220), 2));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

// Delegates are not compared here; show() asks only about alerts that have none left.
bool AlertView::saysTheSameAs(const AlertView& other) const
{
    return title_ == other.title_ && message_ == other.message_ && titles_ == other.titles_
        && cancelIndex_ == other.cancelIndex_;
}

void AlertView::show()
{
    if (visible_)
        return;
    // An alert whose answer nobody hears, saying what one on screen already says, adds only a
    // copy to close: the one on screen stands for it, and this one goes.
    if (delegate_.expired()) {
        for (AlertView* shown : visibleAlertViews())
            if (shown != this && !shown->dismissing_ && shown->delegate_.expired() && saysTheSameAs(*shown)) {
                // Deleted later rather than now, because the caller of show() is still using the
                // pointer.
                deleteLater();
                return;
            }
    }
    // The delegate hears of it before the alert is laid out, so texts or buttons it changes now
    // are measured below. It may also delete the alert, which self then shows.
    QPointer<AlertView> self(this);
    if (auto d = delegate_.lock())
        d->willPresentAlertView(this);
    if (!self)
        return;
    visible_ = true;
    dismissing_ = false;
    // The size has to be final before the overlay shows the alert and the scale is set on it.
    setNeedsLayout();
    layoutIfNeeded();
    OverlayWindow::shared().present(this, buttonPanelKeys(this));
    // The starting values are set outside the animation block, so the 0.2 seconds run from clear
    // and a tenth too large to opaque and full size.
    setAlpha(0);
    setTransform(QTransform::fromScale(1.1, 1.1));
    View::animateWithDurationAnimationsCompletion(0.2, [this] {
        setAlpha(1);
        setTransform(QTransform());
    }, [self](bool) {
        if (self)
            if (auto d = self->delegate_.lock())
                d->didPresentAlertView(self);
    });
}

// Further taps during the fade are ignored. The delegate hears of the click before the dismissal
// starts; if it dismisses the alert itself, the call below finds dismissing_ set and does nothing.
void AlertView::buttonPressed(qsizetype index)
{
    if (dismissing_)
        return;
    QPointer<AlertView> self(this);
    if (auto d = delegate_.lock())
        d->alertViewClickedButtonAtIndex(this, index);
    if (self)
        dismissWithClickedButtonIndexAnimated(index, true);
}

void AlertView::dismissWithClickedButtonIndexAnimated(qsizetype index, bool animated)
{
    if (dismissing_ || !visible_)
        return;
    // Set before the delegate is called, so a dismissal asked for from within that call returns at
    // once. It stays set until the next show().
    dismissing_ = true;
    QPointer<AlertView> self(this);
    if (auto d = delegate_.lock())
        d->alertViewWillDismissWithButtonIndex(this, index);
    if (!self)
        return;
    auto finish = [self, index](bool) {
        if (!self)
            return;
        // Cleared before the overlay and the delegate are told, so visibleAlertViews no longer
        // lists this alert when a delegate asks during alertViewDidDismissWithButtonIndex.
        self->visible_ = false;
        // The delegate hears of it while the alert still exists; it is deleted afterwards.
        OverlayWindow::shared().dismiss(self);
        if (auto d = self->delegate_.lock())
            d->alertViewDidDismissWithButtonIndex(self, index);
    };
    // Without animation the whole end, the last delegate call included, runs before this method
    // returns.
    if (animated)
        View::animateWithDurationAnimationsCompletion(0.2, [this] { setAlpha(0); }, finish);
    else
        finish(true);
}

} // namespace ui

/*
 * Builds a bottom sheet of buttons from a list of titles and carries it from showing to dismissal.
 * Changes to the titles or to the cancel and destructive indices end in rebuildButtons(), which
 * makes one button per title, so an index means the same in titles_, in buttons_ and in the
 * delegate's calls. The show calls lead to present(), which lays the sheet out, hands it to the
 * overlay window and slides it up. A press runs through buttonPressed() into the dismissal, with
 * visible_ and dismissing_ barring repeats.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Appearance.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/OverlayWindow.h"
#include "platform/ui/Screen.h"

#include <QPointer>

namespace ui {

namespace {
constexpr qreal kSheetButtonWidth = 280;
constexpr qreal kSheetButtonHeight = 44;
constexpr qreal kSheetGap = 8;
} // namespace

ActionSheet::ActionSheet(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate, const QString& cancelButtonTitle,
                         const QString& destructiveButtonTitle, const QStringList& otherButtonTitles)
    : View(QRectF(0, 0, 320, 100)), title_(title), delegate_(std::move(delegate))
{
    titleLabel_ = new Label();
    titleLabel_->setFont(Font::systemFontOfSize(13));
    titleLabel_->setTextColor(Color::colorWithWhiteAlpha(1, 0.85));
    titleLabel_->setBackgroundColor(Color());
    titleLabel_->setOpaque(false);
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    titleLabel_->setText(title);
    addSubview(titleLabel_);
    // With a destructive title, two others and a cancel title, the list has four entries,
    // destructiveIndex_ is 0 and cancelIndex_ is 3. An empty title adds no button and leaves its
    // index at -1.
    if (!destructiveButtonTitle.isEmpty()) {
        titles_.append(destructiveButtonTitle);
        destructiveIndex_ = 0;
    }
    titles_.append(otherButtonTitles);
    if (!cancelButtonTitle.isEmpty()) {
        titles_.append(cancelButtonTitle);
        cancelIndex_ = titles_.size() - 1;
    }
    // Button colours depend on both indices, so this has to come after they are set.
    rebuildButtons();
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::setTitle(const QString& title)
{
    title_ = title;
    titleLabel_->setText(title);
    setNeedsLayout();
}

qsizetype ActionSheet::addButtonWithTitle(const QString& title)
{
    // The new title goes in after the cancel button, so existing indices stay valid;
    // layoutSubviews() still places the cancel button lowest.
    titles_.append(title);
    rebuildButtons();
    return titles_.size() - 1;
}

QString ActionSheet::buttonTitleAtIndex(qsizetype index) const
{
    return index >= 0 && index < titles_.size() ? titles_[index] : QString();
}

void ActionSheet::setCancelButtonIndex(qsizetype index)
{
    // An index outside the list clears the mark, so a button must be added before it can be
    // marked.
    cancelIndex_ = index >= 0 && index < titles_.size() ? index : -1;
    rebuildButtons();
}

void ActionSheet::setDestructiveButtonIndex(qsizetype index)
{
    destructiveIndex_ = index >= 0 && index < titles_.size() ? index : -1;
    rebuildButtons();
}

qsizetype ActionSheet::firstOtherButtonIndex() const
{
    for (qsizetype i = 0; i < titles_.size(); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_)
            return i;
    return -1;
}

Button* ActionSheet::buttonAtIndex(qsizetype index) const
{
    return index >= 0 && index < qsizetype(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

std::vector<ActionSheet*> ActionSheet::visibleActionSheets()
{
    std::vector<ActionSheet*> sheets;
    // Looking makes no window: none shows nothing.
    const OverlayWindow* overlay = OverlayWindow::existing();
    if (!overlay)
        return {};
    // A sheet that is sliding out still counts, since visible_ is cleared only when its dismissal
    // finishes.
    for (View* view : overlay->presented())
        if (auto* sheet = dynamic_cast<ActionSheet*>(view); sheet && sheet->visible_)
            sheets.push_back(sheet);
    return sheets;
}

void ActionSheet::rebuildButtons()
{
    // Every rebuild deletes the old buttons, so a pointer obtained earlier from buttonAtIndex()
    // must not be kept across a change of titles or indices.
    for (Button* button : buttons_)
        delete button;
    buttons_.clear();
    const Appearance& appearance = Appearance::current();
    for (qsizetype i = 0; i < titles_.size(); ++i) {
        auto* button = new Button(QRectF(0, 0, kSheetButtonWidth, kSheetButtonHeight));
        button->setTitleForState(titles_[i], ControlStateFlag::Normal);
        button->titleLabel()->setFont(Font::boldSystemFontOfSize(19));
        const bool destructive = i == destructiveIndex_;
        const bool cancel = i == cancelIndex_;
        button->setTitleColorForState(destructive || cancel ? Color::whiteColor() : appearance.controlText, ControlStateFlag::Normal);
        button->setTitleColorForState(Color::whiteColor(), ControlStateFlag::Highlighted);
        // Destructive wins when both indices name the same button: it is red, yet it is still laid
        // out in the cancel button's place.
        button->setBackgroundColor(destructive ? Color::rgb255(200, 30, 30)
                                   : cancel    ? Color::rgb255(60, 60, 60)
                                               : appearance.controlFace);
        button->layer()->setCornerRadius(8);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(Color::colorWithWhiteAlpha(0, 0.6));
        // The action keeps the index its button was built with, which stays right because a change
        // to the list replaces all the buttons.
        QPointer<ActionSheet> self(this);
        button->addTargetActionForControlEvents(this, [self, i](Control*, Event*) {
            if (self)
                self->buttonPressed(i);
        }, ControlEvent::TouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

void ActionSheet::layoutSubviews()
{
    const QRectF screen = Screen::mainScreen().bounds();
    const qreal margin = (screen.width() - kSheetButtonWidth) / 2;
    qreal y = 12;
    if (!title_.isEmpty()) {
        const QSizeF size = titleLabel_->sizeThatFits(QSizeF(kSheetButtonWidth, 0));
        titleLabel_->setFrame(QRectF(margin, y, kSheetButtonWidth, size.height()));
        y += size.height() + 12;
    } else {
        titleLabel_->setFrame(QRectF(margin, y, kSheetButtonWidth, 0));
    }
    // The cancel button is skipped here and placed after the loop, whatever its index, with one
    // extra gap. With no title, one other button and a cancel button, the tops are at 12 and 72
    // (12 + 44 + 8 + 8).
    for (qsizetype i = 0; i < qsizetype(buttons_.size()); ++i) {
        if (i == cancelIndex_)
            continue;
        buttons_[size_t(i)]->setFrame(QRectF(margin, y, kSheetButtonWidth, kSheetButtonHeight));
        y += kSheetButtonHeight + kSheetGap;
    }
    if (cancelIndex_ >= 0 && cancelIndex_ < qsizetype(buttons_.size())) {
        y += kSheetGap;
        buttons_[size_t(cancelIndex_)]->setFrame(QRectF(margin, y, kSheetButtonWidth, kSheetButtonHeight));
        y += kSheetButtonHeight + kSheetGap;
    }
    const qreal height = y + 12;
    // In that same case y ends at 124 and the height is 136, so on a screen 480 high the sheet's
    // top edge lies at 344.
    const QRectF target(0, screen.height() - height, screen.width(), height);
    // Only a change of size sets the frame. A layout during the slide in finds the size unchanged
    // and leaves the position to the animation; once dismissal has begun the frame is left alone
    // altogether.
    if (!dismissing_ && frame().size() != target.size())
        setFrame(target);
}

void ActionSheet::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    const QRectF b = bounds();
    // The gradient spans the whole bounds, not the rectangle asked for, so a partial redraw
    // matches what is already drawn.
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    g.setColorAt(0, QColor(70, 70, 70, 235));
    g.setColorAt(1, QColor(20, 20, 20, 235));
    p->fillRect(b, g);
    p->fillRect(QRectF(b.left(), b.top(), b.width(), 1), QColor(120, 120, 120));
}

void ActionSheet::present()
{
    if (visible_)
        return;
    QPointer<ActionSheet> self(this);
    if (auto d = delegate_.lock())
        d->willPresentActionSheet(this);
    // The delegate may have deleted the sheet in its callback, so no member may be touched before
    // this check.
    if (!self)
        return;
    visible_ = true;
    // A finished dismissal leaves this flag set; without the reset, layout would not size the
    // sheet and presses would be ignored.
    dismissing_ = false;
    setNeedsLayout();
    layoutIfNeeded();
    unasked_ = !UserInput::isBeingHandled();
    OverlayWindow::shared().present(this, buttonPanelKeys(this), OverlayWindow::Typing::PassesOn);
    const QRectF target = frame();
    // Layout has put the frame at its resting place, which is kept as the target. The sheet starts
    // one full height lower, just past the bottom edge, and slides up from there.
    setFrame(target.translated(0, target.height()));
    View::animateWithDurationAnimationsCompletion(0.3, [this, target] { setFrame(target); }, [self](bool) {
        if (self)
            if (auto d = self->delegate_.lock())
                d->didPresentActionSheet(self);
    });
}

// The view plays no part: the sheet is sized to the main screen and shown in the overlay window.
void ActionSheet::showInView(View*)
{
    present();
}

void ActionSheet::showFromToolbar(Toolbar*)
{
    present();
}

void ActionSheet::showFromBarButtonItemAnimated(const std::shared_ptr<BarButtonItem>&, bool)
{
    present();
}

void ActionSheet::buttonPressed(qsizetype index)
{
    // Presses during the slide out are dropped, so the delegate is not told of a second click.
    if (dismissing_)
        return;
    QPointer<ActionSheet> self(this);
    if (auto d = delegate_.lock())
        d->actionSheetClickedButtonAtIndex(this, index);
    // If the delegate already dismissed the sheet from its click callback, this call returns at
    // once on the flags.
    if (self)
        dismissWithClickedButtonIndexAnimated(index, true);
}

void ActionSheet::dismissWithClickedButtonIndexAnimated(qsizetype index, bool animated)
{
    if (dismissing_ || !visible_)
        return;
    // Set before the delegate is told, so a dismissal requested from inside its callback does
    // nothing.
    dismissing_ = true;
    QPointer<ActionSheet> self(this);
    if (auto d = delegate_.lock())
        d->actionSheetWillDismissWithButtonIndex(this, index);
    if (!self)
        return;
    // Both paths end here. Without animation it runs before the call returns, so the delegate gets
    // its "will" and "did" calls back to back.
    auto finish = [self, index](bool) {
        if (!self)
            return;
        self->visible_ = false;
        OverlayWindow::shared().dismiss(self);
        if (auto d = self->delegate_.lock())
            d->actionSheetDidDismissWithButtonIndex(self, index);
    };
    if (animated) {
        const QRectF f = frame();
        View::animateWithDurationAnimationsCompletion(0.3, [this, f] { setFrame(f.translated(0, f.height())); }, finish);
    } else {
        finish(true);
    }
}

} // namespace ui

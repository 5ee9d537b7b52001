/*
 * Draws an account row with its own delete controls in place of the table's. What is shown depends
 * on currentState_, which is set by the table through willTransitionToState, by taps on the toggle
 * and by the end of edit mode; layoutSubviews turns it into frames and alphas. The delegate, held
 * weakly, records which row was opened by its toggle, and this is how rows close one another. A
 * tap on the delete button shows the spinner, waits, and then asks the delegate to remove the row.
 */
#include "accounts/login/QXLoginProfileTableViewCell.h"

#include "accounts/login/QXCellDeleteToggleButtonView.h"
#include "accounts/login/QXLoginChrome.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAvatarView/QXNewAvatarImageView.h"
#include "Framework/QXFramework/QXCategories/UIButton+QXColor.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

#include <cmath>

namespace {

constexpr qreal kToggleSize = 30;
constexpr QSizeF kDeleteButtonSize(66, 31);

// Uses moveLeft, which shifts the rectangle; setLeft would keep the right edge and change the
// width.
void moveToX(ui::View* view, qreal x)
{
    QRectF frame = view->frame();
    frame.moveLeft(x);
    view->setFrame(frame);
}

} // namespace

QXLoginProfileTableViewCell::QXLoginProfileTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    contentView()->setBackgroundColor(ui::Color::clearColor());
    normalBaseImage_ = loginChangeStatusButtonImage(false);
    highlightedBaseImage_ = loginChangeStatusButtonImage(true);

    const QRectF content = contentView()->bounds();
    // The height of the normal image fixes the frame for both images, since a highlight swaps the
    // picture and not the frame. A 40-point image in a 44-point row starts at y 2.
    const qreal baseHeight = normalBaseImage_.size().height();
    baseImageView_ = new ui::ImageView(normalBaseImage_);
    baseImageView_->setFrame(QRectF(0, (content.height() - baseHeight) / 2, content.width(), baseHeight));
    baseImageView_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    contentView()->addSubview(baseImageView_);

    const QRectF cell = bounds();
    // The toggle and the delete button are children of the cell and not of the content view,
    // because layoutSubviews moves and narrows the content view separately from them. They start
    // just outside the left and right edges. The rounding keeps them on whole points: a 45-point
    // row gives 7.5, which becomes 8.
    toggleButton_ = new QXCellDeleteToggleButtonView(
        QRectF(-kToggleSize, std::round((cell.height() - kToggleSize) / 2), kToggleSize, kToggleSize));
    toggleButton_->setAutoresizingMask(FlexibleTopMargin | FlexibleBottomMargin);
    toggleButton_->setHidden(true);
    toggleButton_->setAlpha(0);
    // The actions hold the cell through a QPointer, which turns null when the cell is destroyed,
    // so a late call does nothing.
    QPointer<QXLoginProfileTableViewCell> self(this);
    toggleButton_->addTargetActionForControlEvents(this, [self](ui::Control*, ui::Event*) {
        if (self)
            self->toggleButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(toggleButton_);

    deleteButton_ = buttonWithImageForNormalStateAndImageForHighlightedState(
        ui::Image::imageNamed(QStringLiteral("remove_button_unselected")),
        ui::Image::imageNamed(QStringLiteral("remove_button_selected")));
    deleteButton_->setFrame(QRectF(QPointF(cell.width(), std::round((cell.height() - kDeleteButtonSize.height()) / 2)),
                                   kDeleteButtonSize));
    deleteButton_->setAutoresizingMask(FlexibleTopMargin | FlexibleBottomMargin);
    deleteButton_->setHidden(true);
    deleteButton_->setAlpha(0);
    deleteButton_->setTitleForState(fnd::localizedString(QStringLiteral("Usuń")), ui::ControlStateFlag::Normal);
    deleteButton_->addTargetActionForControlEvents(this, [self](ui::Control*, ui::Event*) {
        if (self)
            self->deleteButtonPressed();
    }, ui::ControlEvent::TouchUpInside);
    addSubview(deleteButton_);

    avatarImageView_ = new QXNewAvatarImageView(QRectF(7, 0, 30, 30));
    avatarImageView_->setAutoresizingMask(FlexibleTopMargin);
    avatarImageView_->setRoundedCornerRadius(2);
    avatarImageView_->setShouldDisplayShadow(true);
    contentView()->addSubview(avatarImageView_);

    // The 74 points are the 44 to the left of the name, which leave room for the avatar, and 30
    // kept free at the right: a content width of 220 gives a label from 44 to 190.
    label_ = new ui::Label(QRectF(44, 0, content.width() - 74, 30));
    label_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    label_->setFont(ui::Font::boldSystemFontOfSize(16));
    label_->setTextColor(toskSettingsThemeColor(kQXThemeChangeStatusButtonTextColor, ui::Color::blackColor()));
    label_->setShadowColor(toskSettingsThemeColor(kQXThemeChangeStatusButtonTextShadowColor, ui::Color::whiteColor()));
    label_->setShadowOffset(QSizeF(0, 1));
    label_->setBackgroundColor(ui::Color::clearColor());
    label_->setOpaque(false);
    label_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    // A name with its number is long: it is made smaller before it is cut.
    label_->setAdjustsFontSizeToFitWidth(true);
    // The font may shrink from 16 to 11 points; a text still too long then is cut at its end.
    label_->setMinimumFontSize(11);
    contentView()->addSubview(label_);
}

QXLoginProfileTableViewCell::~QXLoginProfileTableViewCell() = default;

void QXLoginProfileTableViewCell::setLabelText(const QString& text)
{
    labelText_ = text;
    label_->setText(text);
}

void QXLoginProfileTableViewCell::setAvatar(const ui::Image& avatar)
{
    avatar_ = avatar;
    avatarImageView_->setAvatarImage(avatar);
}

void QXLoginProfileTableViewCell::showSpinnerAnimated(bool animated)
{
    avatarImageView_->showSpinnerAnimated(animated);
}

void QXLoginProfileTableViewCell::hideSpinnerAnimated(bool animated)
{
    avatarImageView_->hideSpinnerAnimated(animated);
}

bool QXLoginProfileTableViewCell::isSpinnerVisible() const
{
    return avatarImageView_->isSpinnerVisible();
}

void QXLoginProfileTableViewCell::setEditing(bool editing)
{
    // Leaving edit mode also drops an open confirmation. Entering it sets no state here: that
    // comes from willTransitionToState.
    if (!editing)
        currentState_ = Default;
    ui::TableViewCell::setEditing(editing);
    setNeedsLayout();
}

void QXLoginProfileTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    // A row reused after its delete was tapped stands for another account: its delete button
    // takes touches again and its spinner goes.
    deleteButton_->setUserInteractionEnabled(true);
    hideSpinnerAnimated(false);
}

void QXLoginProfileTableViewCell::willTransitionToState(unsigned state)
{
    // The table's mask is stored unchanged, so the state values that layoutSubviews tests have to
    // agree with the mask's values. A mask that matches no case leaves the controls where they
    // are.
    currentState_ = int(state);
    // The table's own bookkeeping of the state runs, but the row shows its own controls in
    // place of the standard edit control and delete button.
    ui::TableViewCell::willTransitionToState(state);
    // The two bits are tested separately because one mask can carry both.
    if (state & ui::TableViewCellStateShowingEditControlMask)
        editControl()->setHidden(true);
    if (state & ui::TableViewCellStateShowingDeleteConfirmationMask)
        deleteConfirmationButton()->setHidden(true);
}

void QXLoginProfileTableViewCell::setHighlightedAnimated(bool highlighted, bool /*animated*/)
{
    // Swapping the image is all a highlight does; unlike a selection it is not passed on to the
    // base class.
    baseImageView_->setImage(highlighted ? highlightedBaseImage_ : normalBaseImage_);
}

void QXLoginProfileTableViewCell::setSelectedAnimated(bool selected, bool animated)
{
    baseImageView_->setImage(selected ? highlightedBaseImage_ : normalBaseImage_);
    ui::TableViewCell::setSelectedAnimated(selected, animated);
}

// Places the controls for the current state. At a width of 320 the content runs from 50 to 270 in
// Default, 55 to 275 in EditControl, 15 to 235 in SwipeConfirmation and 55 to 240 in
// ToggleConfirmation, the last being narrower to fit the toggle and the delete button together.
void QXLoginProfileTableViewCell::layoutSubviews()
{
    const qreal width = bounds().width();
    QRectF content = contentView()->frame();
    content.setTop(0);
    content.setHeight(bounds().height());
    switch (currentState_) {
    case Default:
        contentView()->setFrame(QRectF(50, content.y(), width - 100, content.height()));
        moveToX(toggleButton_, -toggleButton_->frame().width());
        // The controls are faded and moved out rather than hidden, so that closing can be
        // animated.
        toggleButton_->setAlpha(0);
        toggleButton_->setState(1);
        moveToX(deleteButton_, width);
        deleteButton_->setHidden(false);
        deleteButton_->setAlpha(0);
        break;
    case EditControl:
        contentView()->setFrame(QRectF(55, content.y(), width - 100, content.height()));
        moveToX(toggleButton_, 10);
        toggleButton_->setHidden(false);
        toggleButton_->setAlpha(1);
        toggleButton_->setState(0);
        moveToX(deleteButton_, width);
        deleteButton_->setHidden(false);
        deleteButton_->setAlpha(0);
        break;
    // The toggle is not touched here and stays as the previous state left it.
    case SwipeConfirmation:
        contentView()->setFrame(QRectF(15, content.y(), width - 100, content.height()));
        moveToX(deleteButton_, contentView()->frame().right() + 5);
        deleteButton_->setHidden(false);
        deleteButton_->setAlpha(1);
        break;
    case ToggleConfirmation:
        contentView()->setFrame(QRectF(55, content.y(), width - 135, content.height()));
        moveToX(toggleButton_, 10);
        toggleButton_->setAlpha(1);
        toggleButton_->setState(1);
        // Read after the content view has its new frame: with its right edge at 240 the 66-point
        // button covers 245 to 311.
        moveToX(deleteButton_, contentView()->frame().right() + 5);
        deleteButton_->setHidden(false);
        deleteButton_->setAlpha(1);
        break;
    default:
        break;
    }
}

void QXLoginProfileTableViewCell::relayoutAnimated()
{
    QPointer<QXLoginProfileTableViewCell> self(this);
    ui::View::animateWithDurationAnimations(kToggleAnimationDuration, [self] {
        if (!self)
            return;
        self->setNeedsLayout();
        // Forces the layout inside the animation block. With setNeedsLayout alone it would run
        // after the block and the controls would jump. Callers set currentState_ first, as the
        // layout reads it.
        self->layoutIfNeeded();
    });
}

// One tap makes one step. With row A open, a tap on the toggle of row B only closes A, and the
// next tap on B opens it; a tap on A's own toggle closes A.
void QXLoginProfileTableViewCell::toggleButtonPressed()
{
    const auto delegate = delegate_.lock();
    if (!delegate)
        return;
    if (QXLoginProfileTableViewCell* open = delegate->selectedCell()) {
        // Closing the open row takes this tap; opening another takes the next.
        open->setCurrentState(EditControl);
        open->relayoutAnimated();
        delegate->setSelectedCell(nullptr);
        return;
    }
    // No row is recorded as open, yet this one is not at rest in edit mode: it goes back to
    // EditControl first, so a tap opens the confirmation only from there.
    if (currentState_ != EditControl) {
        currentState_ = EditControl;
        relayoutAnimated();
        return;
    }
    // Recorded so that the next tap on a toggle, in this row or another, finds this row and closes
    // it.
    delegate->setSelectedCell(this);
    currentState_ = ToggleConfirmation;
    relayoutAnimated();
}

void QXLoginProfileTableViewCell::deleteButtonPressed()
{
    // Without a delegate nobody could remove the row, so it returns before the spinner starts and
    // the button is locked.
    if (!delegate_.lock())
        return;
    // Noted at the tap, because currentState_ can change during the delay, for example when edit
    // mode ends.
    const int noted = currentState_;
    showSpinnerAnimated(false);
    // Keeps a second tap during the delay from asking for a second removal; prepareForReuse lifts
    // it.
    deleteButton_->setUserInteractionEnabled(false);
    // A delete from a swipe confirmation ends edit mode; one from the toggle keeps the list in
    // edit mode for further deletions.
    QPointer<QXLoginProfileTableViewCell> self(this);
    fnd::dispatchAfter(fnd::seconds(kDeleteDelay), [self, noted] {
        if (!self)
            return;
        // The delegate is locked again because it may have gone during the delay; the action holds
        // no strong reference to it.
        if (const auto delegate = self->delegate_.lock())
            delegate->shouldRemoveCellAtIndexPathAndEndEditing(self->indexPath_, noted != ToggleConfirmation);
    });
}

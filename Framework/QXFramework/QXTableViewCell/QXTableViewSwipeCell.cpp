/*
 * Follows one touch at a time and reports the outcome to the table's delegate, if that delegate
 * implements the swipe interface. The touch handlers share touch_: whichever one settles the
 * outcome clears it before reporting, so later events for that touch go straight to the base class
 * and no second outcome is sent. Apart from that, the cell owns a star button whose images are
 * fetched again whenever the theme observer fires.
 */
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeCell.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeDelegate.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

QXTableViewSwipeCell::QXTableViewSwipeCell(ui::TableViewCellStyle style, const QString& reuseIdentifier,
                                           QXTableViewCellMainView* mainView)
    : QXTableViewCell(style, reuseIdentifier, mainView)
{
    // The qualified calls are needed because this class's own overrides of both setters do
    // nothing.
    ui::View::setUserInteractionEnabled(true);
    ui::View::setMultipleTouchEnabled(false);

    auto* star = ui::Button::buttonWithType(ui::ButtonType::Custom);
    star->setAdjustsImageWhenHighlighted(false);
    star->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    setFavouriteButton(star);
    // During construction this runs the version in this class, not a subclass override, so a
    // subclass has to load its own images itself. Later theme changes do reach the override.
    updateTheme();

    // The guarded pointer turns null when the cell is destroyed, so a late theme notification does
    // nothing.
    QPointer<QXTableViewSwipeCell> self(this);
    themeObserver_.observe(themeManager(), [self] {
        if (self)
            self->updateTheme();
    });
}

QXTableViewSwipeCell::~QXTableViewSwipeCell() = default;

void QXTableViewSwipeCell::setFavouriteButton(ui::Button* button)
{
    // Without this test, setting the current button again would delete it and then keep the
    // dangling pointer. Null is accepted and leaves the cell without a star. A new button keeps
    // its own images until the next updateTheme.
    if (button == favouriteButton_)
        return;
    if (favouriteButton_) {
        favouriteButton_->removeFromSuperview();
        delete favouriteButton_;
    }
    favouriteButton_ = button;
    if (favouriteButton_)
        addSubview(favouriteButton_);
}

std::shared_ptr<QXThemeManager> QXTableViewSwipeCell::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

void QXTableViewSwipeCell::updateTheme()
{
    if (!favouriteButton_)
        return;
    const std::shared_ptr<QXThemeManager> manager = themeManager();
    if (!manager)
        return;
    favouriteButton_->setImageForState(manager->imageNamed(kQXThemeFavoriteStarImage), ui::ControlStateFlag::Normal);
    favouriteButton_->setImageForState(manager->imageNamed(kQXThemeFavoriteStarSelectedImage),
                                       ui::ControlStateFlag::Selected);
    // The Normal image was just reset to the plain star, so a selected button needs its selected
    // star put back.
    updateFavouriteButtonHighlightedImage();
}

void QXTableViewSwipeCell::updateFavouriteButtonHighlightedImage()
{
    const std::shared_ptr<QXThemeManager> manager = themeManager();
    if (!favouriteButton_ || !manager)
        return;
    // The choice is written into the Normal slot even for a selected button. Nothing here watches
    // the selected flag, so call this again after changing it.
    const QString key = favouriteButton_->isSelected() ? kQXThemeFavoriteStarSelectedImage : kQXThemeFavoriteStarImage;
    favouriteButton_->setImageForState(manager->imageNamed(key), ui::ControlStateFlag::Normal);
}

std::shared_ptr<QXTableViewSwipeDelegate> QXTableViewSwipeCell::swipeDelegate() const
{
    ui::TableView* table = superTableView();
    if (!table)
        return nullptr;
    // Null both when the delegate has expired and when it does not implement the swipe interface;
    // otherwise the shared reference keeps it alive while a report is made.
    return std::dynamic_pointer_cast<QXTableViewSwipeDelegate>(table->delegate().lock());
}

void QXTableViewSwipeCell::willBeginSwipeRecognition()
{
    if (auto delegate = swipeDelegate())
        delegate->tableViewWillBeginSwipeRecognitionForCell(superTableView(), this);
}

void QXTableViewSwipeCell::didRecognizeSwipe()
{
    ui::TableView* table = superTableView();
    // The test keeps a table whose scrolling was already off from being switched on here.
    if (table && table->isScrollEnabled()) {
        // Switching scrolling off and on ends the table's tracking of this touch.
        table->setScrollEnabled(false);
        table->setScrollEnabled(true);
    }
    if (auto delegate = swipeDelegate())
        delegate->tableViewDidRecognizeSwipeForCell(table, this);
}

void QXTableViewSwipeCell::didNotRecognizeSwipe()
{
    if (auto delegate = swipeDelegate())
        delegate->tableViewDidNotRecognizeSwipeForCell(superTableView(), this);
}

void QXTableViewSwipeCell::setUserInteractionEnabled(bool)
{
}

void QXTableViewSwipeCell::setMultipleTouchEnabled(bool)
{
}

bool QXTableViewSwipeCell::tracks(const ui::TouchSet& touches) const
{
    // Touches are matched by pointer, and a forgotten touch matches nothing. The callers rely on
    // this before they use touch_.
    return touch_ && std::find(touches.begin(), touches.end(), touch_) != touches.end();
}

void QXTableViewSwipeCell::forgetTouch()
{
    touch_ = nullptr;
    touchBeginPos_ = QPointF();
}

void QXTableViewSwipeCell::touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    if (!touches.empty()) {
        touch_ = touches.front();
        // Measured in the cell's own coordinates, as are the later positions it is compared with.
        touchBeginPos_ = touch_->locationInView(this);
    }
    willBeginSwipeRecognition();
    QXTableViewCell::touchesBeganWithEvent(touches, event);
}

void QXTableViewSwipeCell::touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    // With a start at x = 100, reaching 130 or 70 counts as a swipe, while 129 does not. The
    // tracks test must come first because touch_ may be null.
    if (tracks(touches) && std::abs(touch_->locationInView(this).x() - touchBeginPos_.x()) >= kSwipeDistance) {
        // Forgotten before the report, so that an end or cancel arriving during or after it does
        // not also report an unrecognised swipe.
        forgetTouch();
        // The delegate may destroy the cell while handling the report; after that no member may be
        // used, the base class call included.
        QPointer<QXTableViewSwipeCell> self(this);
        didRecognizeSwipe();
        if (!self)
            return;
        // The table neither selects the row nor keeps it highlighted: the touch is over for it.
        QXTableViewCell::touchesCancelledWithEvent(touches, event);
        // Switched on at once and then off with animation, the highlight shows as a brief flash.
        setHighlightedAnimated(true, false);
        setHighlightedAnimated(false, true);
        return;
    }
    QXTableViewCell::touchesMovedWithEvent(touches, event);
}

void QXTableViewSwipeCell::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    // A touch still tracked here never covered the swipe distance in a move event. It is reported
    // as no swipe and then handed to the base class as an ordinary touch.
    if (tracks(touches)) {
        forgetTouch();
        QPointer<QXTableViewSwipeCell> self(this);
        didNotRecognizeSwipe();
        if (!self)
            return;
    }
    QXTableViewCell::touchesEndedWithEvent(touches, event);
}

void QXTableViewSwipeCell::touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event)
{
    // A cancelled touch also counts as no swipe. A recognised swipe does not come through here,
    // because it calls the base class's cancel directly.
    if (tracks(touches)) {
        forgetTouch();
        QPointer<QXTableViewSwipeCell> self(this);
        didNotRecognizeSwipe();
        if (!self)
            return;
    }
    QXTableViewCell::touchesCancelledWithEvent(touches, event);
}

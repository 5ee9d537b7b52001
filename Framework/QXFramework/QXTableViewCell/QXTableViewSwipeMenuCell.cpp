/*
 * Ties one swipe menu to a table row and drives it from the swipe callbacks. The constructor lays
 * the menu over the main view and gives it a callback that brings button taps back here, from
 * where they go on to the table's delegate. A recognised swipe moves the menu in, a touch without
 * one takes its hint out, and reuse puts it away without animation. Frame and layout changes keep
 * the menu on the main view's frame.
 */
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewCellMainView.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuDelegate.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "Framework/QXFramework/QXTableViewCell/UITableView+QXSwipeMenuCategory.h"

#include <QPointer>

QXTableViewSwipeMenuCell::QXTableViewSwipeMenuCell(ui::TableViewCellStyle style, const QString& reuseIdentifier,
                                                   QXTableViewCellMainView* mainView)
    : QXTableViewSwipeCell(style, reuseIdentifier, mainView)
{
    QPointer<QXTableViewSwipeMenuCell> self(this);
    swipeMenuView_ = new QXTableViewSwipeMenuView(this->mainView()->frame(), ui::Target(this), [self](int index) {
        if (self)
            self->buttonTappedAtIndex(index);
    });
    addSubview(swipeMenuView_);
    swipeMenuView_->moveOutAnimated(false); // now that it knows the cell's width
}

QXTableViewSwipeMenuCell::~QXTableViewSwipeMenuCell() = default;

void QXTableViewSwipeMenuCell::buttonTappedAtIndex(int index)
{
    auto delegate = std::dynamic_pointer_cast<QXTableViewSwipeMenuDelegate>(swipeDelegate());
    if (delegate)
        delegate->tableViewDidTapButtonAtIndexForCell(superTableView(), index, this);
}

void QXTableViewSwipeMenuCell::didRecognizeSwipe()
{
    // The base implementation may lead to the cell being destroyed, so the guard is checked before
    // any member is touched.
    QPointer<QXTableViewSwipeMenuCell> self(this);
    QXTableViewSwipeCell::didRecognizeSwipe();
    if (!self || shouldIgnoreSwipeGesture_)
        return;
    // Must come before moveInAnimated: this cell's own menu may be among the open ones, and the
    // later call has to win.
    if (!multipleMenus_)
        if (ui::TableView* table = superTableView())
            hideAllSwipeMenusAnimated(table, true);
    swipeMenuView_->moveInAnimated(true);
}

void QXTableViewSwipeMenuCell::didNotRecognizeSwipe()
{
    QPointer<QXTableViewSwipeMenuCell> self(this);
    QXTableViewSwipeCell::didNotRecognizeSwipe();
    if (self)
        swipeMenuView_->moveHintOutAnimated(true);
}

void QXTableViewSwipeMenuCell::prepareForReuse()
{
    QXTableViewSwipeCell::prepareForReuse();
    swipeMenuView_->moveOutAnimated(false);
}

void QXTableViewSwipeMenuCell::setFrame(const QRectF& frame)
{
    QXTableViewSwipeCell::setFrame(frame);
    if (swipeMenuView_)
        swipeMenuView_->setFrame(mainView()->frame());
}

void QXTableViewSwipeMenuCell::layoutSubviews()
{
    QXTableViewSwipeCell::layoutSubviews();
    // Compares sizes only, because setting the menu's frame places it without animation and would
    // cut short a running slide.
    if (swipeMenuView_ && swipeMenuView_->bounds().size() != mainView()->bounds().size())
        swipeMenuView_->setFrame(mainView()->frame());
}

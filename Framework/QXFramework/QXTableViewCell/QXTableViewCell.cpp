/*
 * Keeps the main view in step with its cell: geometry, opacity, content mode, background and
 * redraw requests go to the base class first and then on to the main view. Drawing comes back the
 * other way, when the main view calls drawContentRect. The main view's frame depends on both the
 * cell and its content view, so it is worked out again whenever the cell is resized, moved to a
 * superview or laid out.
 */
#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewCellMainView.h"

#include "platform/ui/TableView.h"

QXTableViewCell::QXTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : QXTableViewCell(style, reuseIdentifier, nullptr)
{
}

QXTableViewCell::QXTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier,
                                 QXTableViewCellMainView* mainView)
    : ui::TableViewCell(style, reuseIdentifier), mainView_(mainView ? mainView : new QXTableViewCellMainView())
{
    mainView_->setUserInteractionEnabled(false);
    addSubview(mainView_);
    // Comes after mainView_ is set so that the mode reaches the main view too; with Redraw, a
    // change of size repaints the row instead of stretching its old picture.
    setContentMode(ui::ContentMode::Redraw);
    updateMainViewFrame();
}

QXTableViewCell::~QXTableViewCell() = default;

ui::TableView* QXTableViewCell::superTableView() const
{
    // Climbs the whole superview chain, so the table is found even when other views lie between it
    // and the cell.
    for (ui::View* view = superview(); view; view = view->superview())
        if (auto* table = dynamic_cast<ui::TableView*>(view))
            return table;
    return nullptr;
}

void QXTableViewCell::drawContentRect(const QRectF&)
{
}

void QXTableViewCell::updateMainViewFrame()
{
    if (!mainView_)
        return;
    const QRectF b = bounds();
    // The height comes from the content view, not the cell: a 320 by 45 cell with a content view
    // 44 high gets a 320 by 44 main view, leaving the last point uncovered.
    mainView_->setFrame(QRectF(b.x(), b.y(), b.width(), contentView()->frame().height()));
}

void QXTableViewCell::setFrame(const QRectF& frame)
{
    ui::TableViewCell::setFrame(frame);
    updateMainViewFrame();
}

void QXTableViewCell::didMoveToSuperview()
{
    ui::TableViewCell::didMoveToSuperview();
    updateMainViewFrame();
}

void QXTableViewCell::layoutSubviews()
{
    // The base layout may resize the content view, whose height the next call reads, so it has to
    // run first.
    ui::TableViewCell::layoutSubviews();
    updateMainViewFrame();
}

void QXTableViewCell::setNeedsDisplay()
{
    ui::TableViewCell::setNeedsDisplay();
    if (mainView_)
        mainView_->setNeedsDisplay();
}

void QXTableViewCell::setNeedsDisplayInRect(const QRectF& rect)
{
    ui::TableViewCell::setNeedsDisplayInRect(rect);
    // Passed on without conversion, which holds because the main view starts at the cell's bounds
    // origin, normally (0, 0).
    if (mainView_)
        mainView_->setNeedsDisplayInRect(rect);
}

void QXTableViewCell::setOpaque(bool opaque)
{
    ui::TableViewCell::setOpaque(opaque);
    if (mainView_)
        mainView_->setOpaque(opaque);
}

void QXTableViewCell::setContentMode(ui::ContentMode mode)
{
    ui::TableViewCell::setContentMode(mode);
    if (mainView_)
        mainView_->setContentMode(mode);
}

void QXTableViewCell::setBackgroundColor(const ui::Color& color)
{
    ui::TableViewCell::setBackgroundColor(color);
    if (mainView_)
        mainView_->setBackgroundColor(color);
}

void QXTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    mainView_->prepareForReuse();
}

void QXTableViewCell::setSelectedAnimated(bool selected, bool animated)
{
    ui::TableViewCell::setSelectedAnimated(selected, animated);
    // Marked after the base call, so that drawContentRect finds the new state when it runs.
    mainView_->setNeedsDisplay();
}

void QXTableViewCell::setHighlightedAnimated(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlightedAnimated(highlighted, animated);
    mainView_->setNeedsDisplay();
}

/*
 * Lays out a scrolling list of rows in sections and keeps cells for the rows on screen.
 * loadSections asks the data source for counts, computeGeometry turns heights into offsets, and
 * tile fetches cells through makeCell and queues those that scroll off for reuse. Inserts, deletes
 * and moves gather until the outermost endUpdates, where applyUpdates checks them against the data
 * source's new counts and animates them, or falls back to reloadData. Selection, highlight and
 * open delete confirmation are index paths, so a change of rows remaps or clears them. The data
 * source must hold its new content before a reload or that last endUpdates.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AimedPress.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UserInput.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace ui {

// Sideways swipes start the delete confirmation only over rows the data source lets delete
// (so that cells that track their own sideways touches keep them).
class TableView::SwipeDelegate : public GestureRecognizerDelegate {
public:
    explicit SwipeDelegate(TableView* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override
    {
        // While the whole table is in editing mode the rows show their own delete controls, so a
        // swipe has nothing to start. The null test covers the time after the table's destructor
        // has cleared the pointer.
        if (!owner_ || owner_->editing_)
            return false;
        const IndexPath path = owner_->indexPathForRowAtPoint(recognizer->locationInView(owner_));
        return path.isValid() && owner_->rowIsDeletable(path);
    }
    // A plain pointer back to the table, which does not own this object's lifetime alone: the
    // delegate is held by shared pointer, so the table's destructor sets this to null before it
    // goes.
    TableView* owner_;
};

// The initial header and footer heights are 22 points for a plain table and 10 for a grouped one.
// They are the fallback for sections where the delegate gives no height, and computeGeometry
// replaces them with larger ones for titles the table draws itself in a grouped table.
TableView::TableView(const QRectF& frame, TableViewStyle style)
    : ScrollView(frame), style_(style), sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 10),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 10)
{
    // The copy is taken before any colour is set, because followAppearance later compares the
    // table's colours with this copy to tell a default from a colour a screen chose.
    appearance_ = Appearance::current();
    separatorColor_ = appearance_.separator;
    setBackgroundColor(defaultBackground(appearance_));
    // The observer holds a guarded pointer, so a notification that comes after the table is gone
    // does nothing.
    QPointer<TableView> me(this);
    appearanceObservation_ = fnd::ObserverRegistration(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(Appearance::kChangedNotification, nullptr,
                                                             [me](const fnd::Notification&) {
                                                                 if (me)
                                                                     me->followAppearance();
                                                             }));
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
    swipeDelegate_ = std::make_shared<SwipeDelegate>(this);
    QPointer<TableView> self(this);
    swipe_ = std::make_shared<SwipeGestureRecognizer>(Target(this), [self](GestureRecognizer*) {
        if (self)
            self->handleSwipe();
    });
    // Both directions are accepted, and handleSwipe treats them alike: a swipe either way opens
    // the confirmation, and another on the same row closes it.
    swipe_->setDirection(SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
    swipe_->setDelegate(swipeDelegate_);
    addGestureRecognizer(swipe_);
}

TableView::~TableView()
{
    // The recogniser may still reach the delegate while the rest of the table is torn down, so the
    // way back to the table is cut first.
    swipeDelegate_->owner_ = nullptr;
    // Retired views were taken out of the table, so the view tree will not delete them. None of
    // them is also in sectionViews_, since loadSections takes a view that is handed again off the
    // retired list; otherwise the loop below could delete it twice.
    for (View* view : retired_)
        delete view;
    retired_.clear();
    // Section views not shown yet are not subviews: they go here (the others with the tree).
    for (SectionViews& views : sectionViews_)
        for (View* view : {views.header, views.footer})
            if (view && !view->superview())
                delete view;
    sectionViews_.clear();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    dataSource_ = std::move(dataSource);
    // Nothing is asked of the new data source here. The flag makes the next ensureLoaded, from a
    // layout or a geometry query, run a full reload.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // The same object also serves as the scroll delegate. Row, header and footer heights may come
    // from it, so the places are worked out again, but section views are not asked for until the
    // next load.
    delegate_ = delegate;
    setScrollDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    recomputeRowPlaces();
    setNeedsLayout();
}

void TableView::setRowHeight(qreal height)
{
    // This height counts for rows where the delegate answers with a negative height or there is no
    // delegate. The places of the rows on screen are noted before they change, and the next layout
    // moves the cells.
    rowHeight_ = height;
    recomputeRowPlaces();
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style)
{
    // Cells on screen are brought up to date now; a cell made later gets the style from makeCell,
    // which calls configureCell as well.
    separatorStyle_ = style;
    for (auto& [path, cell] : cells_)
        configureCell(cell, path);
}

void TableView::setSeparatorColor(const Color& color)
{
    separatorColor_ = color;
    for (auto& [path, cell] : cells_)
        configureCell(cell, path);
}

void TableView::setBackgroundView(View* view)
{
    if (!replaceOwnedSubview(backgroundView_, view, true))
        return;
    setNeedsLayout();
}

void TableView::setTableHeaderView(View* view)
{
    if (!replaceOwnedSubview(tableHeaderView_, view))
        return;
    // The header view's height is where the first section starts, so a new one shifts the rows
    // below it. The content height changes with it.
    recomputeRowPlaces();
    setNeedsLayout();
}

void TableView::setTableFooterView(View* view)
{
    if (!replaceOwnedSubview(tableFooterView_, view))
        return;
    recomputeRowPlaces();
    setNeedsLayout();
}

// Loading and geometry -------------------------------------------------------------------------

void TableView::ensureLoaded()
{
    if (!loaded_)
        reloadData();
}

void TableView::reloadData()
{
    // What the shown rows showed and where, and rows kept by a reload not yet laid out.
    rememberShownRows();
    // Two reloads can come before one layout. By the second, cells_ is empty and the rows the
    // first one kept are in keptRows_, so they are taken along and judged again against the newest
    // data.
    std::vector<KeptRow> before = std::exchange(keptRows_, {});
    formerRows_.clear();
    // Rectangles and identities must be read now: loadSections below replaces the geometry that
    // rowRect reads, and retiring a cell clears its identity.
    for (auto& [path, cell] : cells_)
        before.push_back(KeptRow{path, rowRect(path), cell->rowIdentity(), cell});
    // The press is put aside and given back further down only if the pressed row turns out to be
    // the same row in the same place. Otherwise the release of that touch selects nothing.
    const IndexPath pressedRow = trackingTouch_ ? highlighted_ : IndexPath();
    Touch* pressingTouch = trackingTouch_;
    highlighted_ = IndexPath();
    trackingTouch_ = nullptr;
    swipeEditing_ = IndexPath();
    editControlOpen_ = IndexPath();
    selected_ = IndexPath();
    // These cells go into the reuse queue without being hidden, so the old rows stay visible until
    // the next tile shows them again or hides those that were not taken.
    for (auto& [path, cell] : cells_)
        enqueueCell(cell, false);
    cells_.clear();
    // Cells still animating away are taken back early. The completion block in applyUpdates looks
    // for them in dying_, does not find them and leaves them alone, so they are not queued a
    // second time.
    for (TableViewCell* cell : dying_)
        enqueueCell(cell);
    dying_.clear();
    loaded_ = true;
    loadSections(false);

    auto ds = dataSource_.lock();
    for (KeptRow& row : before) {
        if (!row.cell)
            continue;
        const qsizetype s = row.path.section();
        // A row stays when its path still exists, its rectangle is unchanged and the data source
        // names it the same. With equal row heights, a row inserted at the top leaves row 3's
        // rectangle as it was, but the identity at row 3 is now another one, so the press there is
        // cancelled. A row without a valid identity from before is treated as changed.
        const bool stays = ds && row.identity.isValid() && s >= 0 && s < qsizetype(sections_.size())
                           && row.path.row() < sections_[size_t(s)].rows && rowRect(row.path) == row.rect
                           && ds->tableViewIdentityForRowAtIndexPath(this, row.path) == row.identity;
        if (!stays) {
            cancelPressesOnRow(row.cell);
            // Changed rows are remembered too, so that dequeueReusableCellWithIdentifier can
            // prefer the cell that stood at a path when it makes the new row at that path.
            formerRows_.push_back(std::move(row));
            continue;
        }
        if (row.path == pressedRow) {
            highlighted_ = pressedRow;
            trackingTouch_ = pressingTouch;
        }
        keptRows_.push_back(std::move(row));
    }
    setNeedsLayout();
}

void TableView::loadSections(bool)
{
    auto ds = dataSource_.lock();
    // Without a data source the table has no sections. Negative counts are taken as zero, since
    // they become container sizes here and below.
    const qsizetype count = ds ? std::max<qsizetype>(0, ds->numberOfSectionsInTableView(this)) : 0;
    sections_.assign(size_t(count), Section());
    for (qsizetype s = 0; s < count; ++s)
        sections_[size_t(s)].rows = std::max<qsizetype>(0, ds->tableViewNumberOfRowsInSection(this, s));

    // Section views: a view the delegate hands again is kept; the others go.
    auto stale = std::move(sectionViews_);
    sectionViews_.assign(size_t(count), SectionViews());
    std::set<View*> kept;
    for (qsizetype s = 0; s < count; ++s) {
        SectionViews& views = sectionViews_[size_t(s)];
        views.header = makeSectionView(s, true, views.headerOwned);
        views.footer = makeSectionView(s, false, views.footerOwned);
        kept.insert(views.header);
        kept.insert(views.footer);
    }
    // A view retired by an earlier load of this turn and handed again is the table's again:
    // the purge must not delete it before a layout puts it back on screen.
    std::erase_if(retired_, [&](View* view) { return kept.count(view) > 0; });
    for (SectionViews& old : stale) {
        for (View* view : {old.header, old.footer})
            if (view && !kept.count(view))
                retire(view);
    }
    // Heights come last, since the defaults depend on whether a section got a view and on whether
    // the table made it.
    computeGeometry();
}

View* TableView::makeSectionView(qsizetype section, bool header, bool& owned)
{
    // The flag means that the table built the view from a title. It stays false for a delegate's
    // view and for no view at all, and computeGeometry uses it to choose the default height.
    owned = false;
    auto d = delegate_.lock();
    // A view from the delegate wins over a title from the data source. An empty title gives no
    // view, and the section then falls back to the height for a missing one.
    if (d) {
        View* view = header ? d->tableViewViewForHeaderInSection(this, section) : d->tableViewViewForFooterInSection(this, section);
        if (view)
            return view;
    }
    auto ds = dataSource_.lock();
    const QString title = !ds ? QString()
                          : header ? ds->tableViewTitleForHeaderInSection(this, section)
                                   : ds->tableViewTitleForFooterInSection(this, section);
    if (title.isEmpty())
        return nullptr;
    owned = true;
    const qreal width = bounds().width();
    // This frame is provisional, for footers as well: tileSectionViews sets the real one, and the
    // label's flexible width and height let it follow. The view is not in the tree yet, so until
    // it is tiled the destructor or retire has to dispose of it.
    auto* view = new View(QRectF(0, 0, width, sectionHeaderHeight_));
    auto* label = new Label();
    label->setText(title);
    label->setBackgroundColor(Color());
    label->setOpaque(false);
    label->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    if (style_ == TableViewStyle::Plain) {
        view->setBackgroundColor(appearance_.plainHeaderBackground);
        label->setFont(Font::boldSystemFontOfSize(header ? 18 : 15));
        label->setTextColor(Color::whiteColor());
        label->setShadowColor(Color::colorWithWhiteAlpha(0, 0.4));
        label->setShadowOffset(QSizeF(0, 1));
        label->setFrame(QRectF(12, 0, width - 24, sectionHeaderHeight_));
    } else {
        label->setFont(header ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(15));
        label->setTextColor(appearance_.groupedHeaderText);
        label->setShadowColor(appearance_.groupedHeaderShadow);
        label->setShadowOffset(QSizeF(0, 1));
        label->setNumberOfLines(0);
        if (!header)
            label->setTextAlignment(TextAlignment::Center);
        // The title is inset by 20 points on both sides, so a table 320 wide gives a label of 280.
        // It may take several lines, which needs the height the section gets later.
        label->setFrame(QRectF(20, 0, width - 40, sectionHeaderHeight_));
    }
    view->addSubview(label);
    return view;
}

void TableView::computeGeometry()
{
    auto d = delegate_.lock();
    // Sections are stacked from the table header down, with y as the running top. A grouped
    // section with a table-made title (46), three rows of 44 and no footer (10) has row tops 0, 44
    // and 88, a rows height of 132, and puts the next section 188 below its own top.
    qreal y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    const bool grouped = style_ == TableViewStyle::Grouped;
    for (size_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        const SectionViews& views = sectionViews_[s];
        section.y = y;
        qreal header = d ? d->tableViewHeightForHeaderInSection(this, qsizetype(s)) : -1;
        // A negative answer means that the delegate leaves the choice to the table, while zero is
        // a real height. Without a view a grouped section still keeps 10 points of space and a
        // plain one takes none.
        if (header < 0)
            header = views.header ? (grouped && views.headerOwned ? 46 : sectionHeaderHeight_) : (grouped ? 10 : 0);
        qreal footer = d ? d->tableViewHeightForFooterInSection(this, qsizetype(s)) : -1;
        if (footer < 0)
            footer = views.footer ? (grouped && views.footerOwned ? 36 : sectionFooterHeight_) : (grouped ? 10 : 0);
        section.headerHeight = header;
        section.footerHeight = footer;
        section.rowTops.resize(size_t(section.rows));
        qreal rows = 0;
        for (qsizetype r = 0; r < section.rows; ++r) {
            // Tops are measured from the section's first row, not from the top of the table, so a
            // section can move as a whole by changing its y alone. appendRows relies on this.
            section.rowTops[size_t(r)] = rows;
            qreal h = d ? d->tableViewHeightForRowAtIndexPath(this, IndexPath(r, qsizetype(s))) : -1;
            if (h < 0)
                h = rowHeight_;
            rows += h;
        }
        section.rowsHeight = rows;
        y += header + rows + footer;
    }
    if (tableFooterView_)
        y += tableFooterView_->frame().height();
    setContentSize(QSizeF(bounds().width(), y));
}

void TableView::recomputeRowPlaces()
{
    // Before the first load there are no places to correct, and the load will measure everything
    // anyway.
    if (!loaded_)
        return;
    // Must come before the measuring, while rowRect still gives the places the user saw.
    rememberShownRows();
    computeGeometry();
}

void TableView::rememberShownRows()
{
    // A change under way: the state before it is what the user saw. Off the screen the user
    // saw nothing.
    if (shownBefore_ || !window())
        return;
    shownBefore_.emplace();
    for (const auto& [path, cell] : cells_)
        if (!cell->isHidden())
            shownBefore_->push_back({cell->rowIdentity(), AimedPress::placeOnScreen(this, rowRect(path))});
}

void TableView::notePlaced(TableViewCell* cell, const IndexPath& path, const QVariant& identity)
{
    if (!shownBefore_)
        return;
    // Another row stood here, whatever brought this one (a reload, an insert, a move; a re-sort
    // after a status, the user's own star, text or post): what is under the pointer changed as
    // much as if this row had slid here by itself, and takes as long to be seen. The user's own
    // input is no exception, since the user aimed at what stood here. Only a row that stood
    // still, or came where nothing stood, is the user's at once.
    constexpr qreal kSamePlace = 0.5; // rounding of laid-out frames
    // Both places are compared on the screen rather than in the content, so scrolling between the
    // snapshot and the layout counts as movement too.
    const QRectF place = AimedPress::placeOnScreen(this, rowRect(path));
    bool cameWhereAnotherStood = false;
    for (ShownRow& stood : *shownBefore_) {
        const QRectF common = stood.shownAt.intersected(place);
        // The same row under a new path is no stranger, and rows that share only an edge are
        // ignored: an overlap of 0.3 points is rounding, one of 10 points means another row now
        // lies where this one stood.
        if (!stood.identity.isValid() || stood.identity == identity || common.height() <= kSamePlace
            || common.width() <= kSamePlace)
            continue;
        // One old row can be overlapped by two new ones, for instance when heights change; the
        // flag makes sure its leaving is reported once.
        if (!std::exchange(stood.noted, true))
            AimedPress::noteItemLeaving(this, TableViewCell::shownItemOfRow(stood.identity), stood.shownAt);
        cameWhereAnotherStood = true;
    }
    if (cameWhereAnotherStood)
        cell->settleAnew(updateAnimationDuration);
}

qreal TableView::contentHeight() const
{
    return contentSize().height();
}

QRectF TableView::rowRect(const IndexPath& path) const
{
    // Out of range paths give a null rectangle, which callers use as the test for a row that does
    // not exist.
    if (path.section() < 0 || path.section() >= qsizetype(sections_.size()))
        return QRectF();
    const Section& section = sections_[size_t(path.section())];
    if (path.row() < 0 || path.row() >= section.rows)
        return QRectF();
    const qreal top = section.rowTops[size_t(path.row())];
    // Row heights are not stored: a row ends where the next one begins, and the last one at the
    // height of all rows. With tops 0, 44, 88 and a rows height of 132, row 2 runs from 88 to 132.
    const qreal bottom = path.row() + 1 < section.rows ? section.rowTops[size_t(path.row()) + 1] : section.rowsHeight;
    return QRectF(0, section.y + section.headerHeight + top, bounds().width(), bottom - top);
}

std::pair<IndexPath, IndexPath> TableView::visibleRange(const QRectF& rect) const
{
    IndexPath first, last;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        const qreal start = section.y + section.headerHeight;
        const qreal end = start + section.rowsHeight;
        // Empty sections and those wholly above the rectangle are passed over; the first one that
        // starts below it ends the search, as sections are in order from top to bottom.
        if (section.rows == 0 || end <= rect.top())
            continue;
        if (start >= rect.bottom())
            break;
        const auto& tops = section.rowTops;
        // The first row is the last one whose top is at or above the rectangle's top. With rows of
        // 44 starting at 10 and a rectangle from 100 to 200, the search is for 90, finds 132 as
        // the next top and steps back to row 2.
        auto upper = std::upper_bound(tops.begin(), tops.end(), rect.top() - start);
        const qsizetype a = std::max<qsizetype>(0, qsizetype(upper - tops.begin()) - 1);
        // The last row is the last one whose top lies strictly above the bottom edge. In the same
        // example the search is for 190, finds 220 at index 5 and steps back to row 4, which is
        // partly visible. A row that starts exactly on the bottom edge is left out.
        auto lower = std::lower_bound(tops.begin(), tops.end(), rect.bottom() - start);
        const qsizetype b = std::max<qsizetype>(a, qsizetype(lower - tops.begin()) - 1);
        if (!first.isValid())
            first = IndexPath(a, qsizetype(s));
        last = IndexPath(std::min(b, section.rows - 1), qsizetype(s));
    }
    return {first, last};
}

QList<IndexPath> TableView::indexPathsForRowsInRect(const QRectF& rect)
{
    ensureLoaded();
    QList<IndexPath> paths;
    const auto range = visibleRange(rect);
    const IndexPath first = range.first, last = range.second;
    if (!first.isValid())
        return paths;
    // Sections between the first and the last are taken whole. An empty one among them has an
    // upper bound of -1 and adds nothing.
    for (qsizetype s = first.section(); s <= last.section(); ++s) {
        const qsizetype from = s == first.section() ? first.row() : 0;
        const qsizetype to = s == last.section() ? last.row() : sections_[size_t(s)].rows - 1;
        for (qsizetype r = from; r <= to; ++r)
            paths.append(IndexPath(r, s));
    }
    return paths;
}

qsizetype TableView::numberOfSections() const
{
    // Counts are loaded on first need even through a const call, so a caller may ask before the
    // first layout.
    const_cast<TableView*>(this)->ensureLoaded();
    return qsizetype(sections_.size());
}

qsizetype TableView::numberOfRowsInSection(qsizetype section) const
{
    const_cast<TableView*>(this)->ensureLoaded();
    if (section < 0 || section >= qsizetype(sections_.size()))
        return 0;
    return sections_[size_t(section)].rows;
}

QRectF TableView::rectForSection(qsizetype section)
{
    ensureLoaded();
    if (section < 0 || section >= qsizetype(sections_.size()))
        return QRectF();
    const Section& s = sections_[size_t(section)];
    return QRectF(0, s.y, bounds().width(), s.headerHeight + s.rowsHeight + s.footerHeight);
}

QRectF TableView::rectForHeaderInSection(qsizetype section)
{
    ensureLoaded();
    if (section < 0 || section >= qsizetype(sections_.size()))
        return QRectF();
    const Section& s = sections_[size_t(section)];
    return QRectF(0, s.y, bounds().width(), s.headerHeight);
}

QRectF TableView::rectForFooterInSection(qsizetype section)
{
    ensureLoaded();
    if (section < 0 || section >= qsizetype(sections_.size()))
        return QRectF();
    const Section& s = sections_[size_t(section)];
    return QRectF(0, s.y + s.headerHeight + s.rowsHeight, bounds().width(), s.footerHeight);
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    ensureLoaded();
    return rowRect(indexPath);
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF& point)
{
    ensureLoaded();
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& section = sections_[s];
        const qreal start = section.y + section.headerHeight;
        // Only the height of the point matters, not its sideways position. Headers, footers and
        // gaps belong to no row and give an invalid path. On the border between two rows the lower
        // one wins: with rows of 44, a point at 44 is in row 1.
        if (point.y() < start || point.y() >= start + section.rowsHeight)
            continue;
        const auto& tops = section.rowTops;
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y() - start);
        const qsizetype row = qsizetype(it - tops.begin()) - 1;
        if (row >= 0 && row < section.rows)
            return IndexPath(row, qsizetype(s));
    }
    return IndexPath();
}

IndexPath TableView::indexPathForCell(const TableViewCell* cell)
{
    // Looks through the rows on screen, so a cell that is queued or animating away has no path.
    // The cell callbacks at the end of the class depend on this to ignore taps from such cells.
    for (const auto& [path, shown] : cells_)
        if (shown == cell)
            return path;
    return IndexPath();
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    // A pending reload or scroll is laid out first, so the answer fits the present data. A row
    // that is off the screen has no cell and gives null.
    layoutIfNeeded();
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

QList<TableViewCell*> TableView::visibleCells()
{
    layoutIfNeeded();
    QList<TableViewCell*> cells;
    for (const auto& [path, cell] : cells_)
        cells.append(cell);
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows()
{
    layoutIfNeeded();
    QList<IndexPath> paths;
    for (const auto& [path, cell] : cells_)
        paths.append(path);
    return paths;
}

View* TableView::headerViewForSection(qsizetype section)
{
    ensureLoaded();
    if (section < 0 || section >= qsizetype(sectionViews_.size()))
        return nullptr;
    return sectionViews_[size_t(section)].header;
}

// Cells ------------------------------------------------------------------------------------------

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    auto it = reuseQueue_.find(identifier);
    if (it == reuseQueue_.end() || it->empty())
        return nullptr;
    // The row being made gets back the cell it had when a reload kept it, or else the cell that
    // stood in its place; other rows take cells that no kept row waits for, while there are any.
    const auto rank = [this](const TableViewCell* cell) {
        // Ranks a queued cell for the row in making: 3 is the very cell this row had before the
        // reload, 2 the cell of the changed row that stood at this path, 1 a free cell and 0 a
        // cell kept for another row. Taking a 0 would end that other row's presses, so it is the
        // last resort.
        for (const KeptRow& row : keptRows_)
            if (row.cell == cell)
                return row.path == makingPath_ ? 3 : 0;
        for (const KeptRow& row : formerRows_)
            if (row.cell == cell && row.path == makingPath_)
                return 2;
        return 1;
    };
    // Starts at the most recently queued cell and walks backwards. Only a strictly better rank
    // replaces the choice, so among equals the newest one is taken, and a rank of 3 ends the
    // search.
    auto place = std::prev(it->end());
    if (!keptRows_.empty() || !formerRows_.empty()) {
        int best = rank(*place);
        for (auto candidate = place; best < 3 && candidate != it->begin();) {
            --candidate;
            if (const int r = rank(*candidate); r > best) {
                best = r;
                place = candidate;
            }
        }
    }
    TableViewCell* cell = *place;
    it->erase(place);
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueueCell(TableViewCell* cell, bool hideNow)
{
    if (!cell)
        return;
    // Queued cells stay subviews of the table, so a highlight, a half-finished fade or visibility
    // left on them would show when they come back.
    if (cell->isHighlighted())
        cell->setHighlighted(false);
    if (hideNow)
        cell->setHidden(true);
    cell->setAlpha(1);
    // Nobody can ask for a cell without an identifier, so it would sit in the queue for good. It
    // is retired and deleted instead.
    if (cell->reuseIdentifier().isEmpty()) {
        retire(cell);
        return;
    }
    auto& queue = reuseQueue_[cell->reuseIdentifier()];
    // One entry per cell: with two, the same cell could be handed out for two rows.
    if (std::find(queue.begin(), queue.end(), cell) == queue.end())
        queue.push_back(cell);
}

void TableView::retire(View* view)
{
    // Deleted on the next turn of the event loop (or with the table), never inside the call
    // that may have come from the view itself.
    if (view->superview() == this)
        view->removeFromSuperview();
    if (auto* cell = dynamic_cast<TableViewCell*>(view))
        cell->setRowIdentity({});
    // A view listed twice would be deleted twice by the purge.
    if (std::find(retired_.begin(), retired_.end(), view) != retired_.end())
        return;
    retired_.push_back(view);
    // One purge is posted when the list gets its first view, and views retired before it runs go
    // with it. Without a running application object nothing is posted, and the views wait for the
    // table's destructor.
    if (retired_.size() == 1 && QCoreApplication::instance()) {
        QPointer<TableView> self(this);
        fnd::dispatchMain([self] {
            if (self)
                self->purgeRetired();
        });
    }
}

void TableView::purgeRetired()
{
    // The list is taken over before anything is deleted, so a view retired during the deletions
    // starts a new list and does not disturb this loop.
    auto retired = std::move(retired_);
    retired_.clear();
    for (View* view : retired) {
        if (view->superview()) // handed back in the meantime
            continue;
        for (auto& queue : reuseQueue_)
            queue.erase(std::remove(queue.begin(), queue.end(), view), queue.end());
        delete view;
    }
}

TableViewCell* TableView::makeCell(const IndexPath& path)
{
    auto ds = dataSource_.lock();
    // The path is set just for the time of this call, because dequeueReusableCellWithIdentifier,
    // which the data source is likely to call inside it, gets no path of its own and needs it for
    // ranking.
    makingPath_ = path;
    TableViewCell* cell = ds ? ds->tableViewCellForRowAtIndexPath(this, path) : nullptr;
    makingPath_ = IndexPath();
    if (!cell) {
        // The row must have some cell, since the callers store and place the result without
        // testing it. This one has no identifier and is deleted when it scrolls away.
        qCWarning(lcQXUI) << "table data source gave no cell for" << path;
        cell = new TableViewCell(TableViewCellStyle::Default, QString());
    }
    // A kept row's presses go on only in the cell that shows it again.
    for (auto kept = keptRows_.begin(); kept != keptRows_.end(); ++kept) {
        if (kept->path != path)
            continue;
        // The pointer is copied out before erase invalidates the entry. If the data source filled
        // a different cell, a press begun in the old one is cancelled; if it gave the same cell,
        // the press goes on undisturbed.
        const QPointer<TableViewCell> before = kept->cell;
        keptRows_.erase(kept);
        if (before && before != cell)
            cancelPressesOnRow(before);
        break;
    }
    // The data source may return a cell it held on to itself, not one it dequeued. It is shown
    // now, so it must neither be purged nor handed out for another row.
    retired_.erase(std::remove(retired_.begin(), retired_.end(), cell), retired_.end());
    for (auto& queue : reuseQueue_)
        queue.erase(std::remove(queue.begin(), queue.end(), cell), queue.end());
    // New cells go in at the bottom, just above the background view if there is one, so that they
    // do not cover the section headers.
    if (cell->superview() != this)
        insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
    cell->setHidden(false);
    cell->setAlpha(1);
    cell->setFrame(rowRect(path));
    configureCell(cell, path);
    cell->setSelected(path == selected_);
    // Brings back the highlight of a press that reloadData found to be still on the same row;
    // queueing the cell had switched it off.
    if (path == highlighted_ && trackingTouch_)
        cell->setHighlightedAnimated(true, false);
    if (auto d = delegate_.lock())
        d->tableViewWillDisplayCellForRowAtIndexPath(this, cell, path);
    // A row its data source does not name is told apart by what it was made to show, as the
    // user tells it, once it is filled (some lists fill it as it is displayed).
    QVariant identity = ds ? ds->tableViewIdentityForRowAtIndexPath(this, path) : QVariant();
    if (!identity.isValid())
        if (QString texts = cell->shownTexts(); !texts.isEmpty())
            identity = std::move(texts);
    notePlaced(cell, path, identity);
    cell->setRowIdentity(identity);
    return cell;
}

unsigned TableView::editStateForRow(const IndexPath& path)
{
    // In editing mode the deletable rows show the edit control, and one of them may have its
    // confirmation open through editControlOpen_. Outside it the swiped row alone shows the
    // confirmation, without the control. The two paths are thus used in different modes.
    if (editing_)
        return rowIsDeletable(path) ? (TableViewCellStateShowingEditControlMask
                                       | (editControlOpen_ == path ? TableViewCellStateShowingDeleteConfirmationMask : 0u))
                                    : TableViewCellStateDefaultMask;
    return swipeEditing_ == path ? TableViewCellStateShowingDeleteConfirmationMask : TableViewCellStateDefaultMask;
}

void TableView::configureCell(TableViewCell* cell, const IndexPath& path)
{
    const qsizetype rows = path.section() < qsizetype(sections_.size()) ? sections_[size_t(path.section())].rows : 1;
    TableViewCell::GroupPosition position = TableViewCell::GroupPosition::Middle;
    // A single row is tested first, because it is both the first and the last of its section. With
    // three rows, row 0 is the top, row 1 the middle and row 2 the bottom.
    if (rows <= 1)
        position = TableViewCell::GroupPosition::Single;
    else if (path.row() == 0)
        position = TableViewCell::GroupPosition::Top;
    else if (path.row() == rows - 1)
        position = TableViewCell::GroupPosition::Bottom;
    cell->setTableAppearance(style_, separatorStyle_, separatorColor_, position);
    auto d = delegate_.lock();
    if (d) {
        cell->setDeleteTitle(d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, path));
        cell->setEditingStyle(d->tableViewEditingStyleForRowAtIndexPath(this, path));
        cell->setShouldIndentWhileEditing(d->tableViewShouldIndentWhileEditingRowAtIndexPath(this, path));
    }
    cell->setEditingAnimated(editing_, false);
    const unsigned state = editStateForRow(path);
    // This method runs often for the same cell, so the cell is told of a transition only when its
    // state really differs.
    if (cell->stateMask_ != state) {
        cell->willTransitionToState(state);
        cell->didTransitionToState(state);
    }
}

Color TableView::defaultBackground(const Appearance& appearance) const
{
    // The appearance is a parameter so that followAppearance can also ask what the default was
    // before the change.
    return style_ == TableViewStyle::Plain ? appearance.tableBackground : appearance.groupedTableBackground;
}

void TableView::followAppearance()
{
    // The old colours are needed for the comparisons below. A part that still has the old default
    // takes the new one; a colour that differs from it was set by a screen and stays. A screen
    // that set exactly the default colour cannot be told apart and follows too.
    const Appearance was = appearance_;
    appearance_ = Appearance::current();
    if (backgroundColor() == defaultBackground(was))
        setBackgroundColor(defaultBackground(appearance_));
    if (separatorColor_ == was.separator)
        setSeparatorColor(appearance_.separator);
    // The rows and section titles on screen change at once; the others when they are shown.
    for (View* child : subviews()) {
        if (auto* cell = dynamic_cast<TableViewCell*>(child)) {
            cell->followAppearance();
            continue;
        }
        if (child->backgroundColor() == was.plainHeaderBackground)
            child->setBackgroundColor(appearance_.plainHeaderBackground);
        for (View* part : child->subviews())
            if (auto* title = dynamic_cast<Label*>(part)) {
                if (title->textColor() == was.groupedHeaderText)
                    title->setTextColor(appearance_.groupedHeaderText);
                if (title->shadowColor() == was.groupedHeaderShadow)
                    title->setShadowColor(appearance_.groupedHeaderShadow);
            }
    }
    setNeedsDisplay();
}

void TableView::layoutSubviews()
{
    ensureLoaded();
    // A change of the table's width, such as a rotation, is taken over here. Row heights are not
    // measured again, so the content keeps its height.
    if (contentSize().width() != bounds().width())
        setContentSize(QSizeF(bounds().width(), contentSize().height()));
    tile();
}

void TableView::willMoveToWindow(Window* newWindow)
{
    ScrollView::willMoveToWindow(newWindow);
    // Where the rows stood in the window they leave is no place in the one they come to.
    shownBefore_.reset();
}

void TableView::tile()
{
    // Data source and delegate are called from inside the loops below, and a call such as
    // visibleCells from them can lead back here through a layout. A nested run would change cells_
    // while it is being walked.
    if (tiling_)
        return;
    tiling_ = true;
    const QRectF visible(contentOffset(), bounds().size());
    const QList<IndexPath> paths = indexPathsForRowsInRect(visible);
    // Rows that left the screen give their cells back first, so the new rows can reuse them.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (!paths.contains(it->first)) {
            enqueueCell(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath& path : paths) {
        auto it = cells_.find(path);
        if (it != cells_.end()) {
            // A cell that stays may still have a new place after a change of heights, so its frame
            // is set anew and the row is checked against what stood there before.
            it->second->setFrame(rowRect(path));
            notePlaced(it->second, path, it->second->rowIdentity());
        } else {
            cells_[path] = makeCell(path);
        }
    }
    // The snapshot has served once the rows are placed. Left standing, it would be compared with
    // the next, unrelated change and would block a fresh one.
    shownBefore_.reset();
    // Kept rows that are no longer on screen: their presses end.
    for (const KeptRow& row : std::exchange(keptRows_, {}))
        if (row.cell)
            cancelPressesOnRow(row.cell);
    formerRows_.clear();
    // After a reload the queue holds cells that are still visible. The rows have now taken what
    // they need, so the remainder is hidden.
    for (const auto& queue : std::as_const(reuseQueue_))
        for (TableViewCell* cell : queue)
            cell->setHidden(true);
    tileSectionViews();
    tiling_ = false;
}

void TableView::tileSectionViews()
{
    const qreal width = bounds().width();
    const QPointF offset = contentOffset();
    // The background moves along with the content offset and so appears to stand still while the
    // rows scroll over it.
    if (backgroundView_)
        backgroundView_->setFrame(QRectF(offset, bounds().size()));
    if (tableHeaderView_)
        tableHeaderView_->setFrame(QRectF(0, 0, width, tableHeaderView_->frame().height()));
    if (tableFooterView_) {
        const qreal h = tableFooterView_->frame().height();
        tableFooterView_->setFrame(QRectF(0, contentHeight() - h, width, h));
    }
    // The inset is added so that a pinned header stops below whatever covers the top of the table,
    // not underneath it.
    const qreal pinTop = offset.y() + contentInset().top;
    for (size_t s = 0; s < sections_.size() && s < sectionViews_.size(); ++s) {
        const Section& section = sections_[s];
        SectionViews& views = sectionViews_[s];
        if (View* header = views.header) {
            qreal y = section.y;
            if (style_ == TableViewStyle::Plain) {
                // A plain table's header stays at the top while its section scrolls under it.
                const qreal sectionEnd = section.y + section.headerHeight + section.rowsHeight;
                // Take a section at 100 with a header of 22 and rows of 440, so that it ends at
                // 562. With the pin at 300 the header sits at 300. With the pin at 550 it is held
                // at 540, so it leaves with its last row and does not run into the next section.
                // Above 100 it rests at its natural place.
                y = std::max(y, std::min(pinTop, sectionEnd - section.headerHeight));
            }
            header->setFrame(QRectF(0, y, width, section.headerHeight));
            header->setHidden(section.headerHeight <= 0);
            // A section view joins the tree here on its first showing. Headers already there are
            // raised again on each pass, since rows slide beneath them and applyUpdates may have
            // brought cells to the front.
            if (header->superview() != this)
                addSubview(header);
            else
                bringSubviewToFront(header);
        }
        if (View* footer = views.footer) {
            footer->setFrame(QRectF(0, section.y + section.headerHeight + section.rowsHeight, width, section.footerHeight));
            footer->setHidden(section.footerHeight <= 0);
            if (footer->superview() != this)
                addSubview(footer);
        }
    }
}

// Updates ----------------------------------------------------------------------------------------

void TableView::beginUpdates()
{
    // Pairs may nest. The insert, delete, reload and move methods open a pair themselves, so a
    // call on its own is applied at once, while calls inside a caller's pair wait for the
    // outermost end.
    ++updateDepth_;
}

void TableView::endUpdates()
{
    // An end without a beginning is ignored; the depth would otherwise fall below zero.
    if (updateDepth_ == 0)
        return;
    if (--updateDepth_ > 0)
        return;
    applyUpdates();
}

void TableView::insertSectionsWithRowAnimation(const fnd::IndexSet& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    // Sections to insert are numbered as they will be after the whole batch. The row in the path
    // is a filler that the section updates do not use.
    for (qsizetype s : sections)
        updates_.push_back(Update{Update::InsertSection, IndexPath(0, s), animation, IndexPath()});
    endUpdates();
}

void TableView::deleteSectionsWithRowAnimation(const fnd::IndexSet& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    // Deleted sections are numbered as they were before the batch, whatever else it contains, and
    // so are reloaded sections.
    for (qsizetype s : sections)
        updates_.push_back(Update{Update::DeleteSection, IndexPath(0, s), animation, IndexPath()});
    endUpdates();
}

void TableView::reloadSectionsWithRowAnimation(const fnd::IndexSet& sections, TableViewRowAnimation animation)
{
    beginUpdates();
    for (qsizetype s : sections)
        updates_.push_back(Update{Update::ReloadSection, IndexPath(0, s), animation, IndexPath()});
    endUpdates();
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& paths, TableViewRowAnimation animation)
{
    beginUpdates();
    // Inserted rows are given by their places after the batch, in the new section numbering. To
    // add two rows at the top, name rows 0 and 1, not row 0 twice.
    for (const IndexPath& p : paths)
        updates_.push_back(Update{Update::InsertRow, p, animation, IndexPath()});
    endUpdates();
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& paths, TableViewRowAnimation animation)
{
    beginUpdates();
    // Deleted rows, like reloaded ones, are given by their places before the batch, so deleting
    // rows 1 and 2 means exactly those two and the order of the calls does not matter.
    for (const IndexPath& p : paths)
        updates_.push_back(Update{Update::DeleteRow, p, animation, IndexPath()});
    endUpdates();
}

void TableView::reloadRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& paths, TableViewRowAnimation animation)
{
    beginUpdates();
    for (const IndexPath& p : paths)
        updates_.push_back(Update{Update::ReloadRow, p, animation, IndexPath()});
    endUpdates();
}

void TableView::moveRowAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to)
{
    beginUpdates();
    // The start is a place before the batch and the target one after it. A move has no animation
    // style of its own: the cell slides from one to the other.
    updates_.push_back(Update{Update::MoveRow, from, TableViewRowAnimation::None, to});
    endUpdates();
}

bool TableView::appendsRowsOnly(const std::vector<Update>& updates, const std::vector<qsizetype>& oldRows,
                                const std::vector<qsizetype>& newRows)
{
    // Decides whether the cheap path in appendRows will do. From 10 rows to 12, inserts at 10 and
    // 11 qualify. An insert at 9 does not, because it pushes the old row 9 down, and neither does
    // the same path named twice.
    if (oldRows.size() != newRows.size())
        return false;
    std::vector<qsizetype> added(oldRows.size(), 0);
    std::set<IndexPath> named;
    for (const Update& u : updates) {
        const qsizetype s = u.path.section();
        if (u.kind != Update::InsertRow || s < 0 || s >= qsizetype(oldRows.size()) || u.path.row() < oldRows[size_t(s)]
            || u.path.row() >= newRows[size_t(s)] || !named.insert(u.path).second)
            return false;
        ++added[size_t(s)];
    }
    // Every new row named once and every old row still there.
    for (size_t s = 0; s < oldRows.size(); ++s)
        if (oldRows[s] + added[s] != newRows[s])
            return false;
    return true;
}

// Rows added after the last ones move no other row: only they are measured, so adding a row
// costs the same under ten rows as under ten thousand.
void TableView::appendRows(const std::vector<Update>& updates, const std::vector<qsizetype>& newRows)
{
    highlighted_ = IndexPath();
    trackingTouch_ = nullptr;
    auto d = delegate_.lock();
    qreal y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (size_t s = 0; s < sections_.size(); ++s) {
        Section& section = sections_[s];
        // Sections after a grown one move down, so their tops are set again, though their rows and
        // their header and footer heights are not measured anew.
        section.y = y;
        const qsizetype rows = newRows[s];
        section.rowTops.resize(size_t(rows));
        for (qsizetype r = section.rows; r < rows; ++r) {
            // The new row starts where the rows ended so far, and its height is then added. After
            // ten rows of 44 the next top is 440 and the rows height becomes 484.
            section.rowTops[size_t(r)] = section.rowsHeight;
            qreal h = d ? d->tableViewHeightForRowAtIndexPath(this, IndexPath(r, qsizetype(s))) : -1;
            if (h < 0)
                h = rowHeight_;
            section.rowsHeight += h;
        }
        section.rows = rows;
        y += section.headerHeight + section.rowsHeight + section.footerHeight;
    }
    if (tableFooterView_)
        y += tableFooterView_->frame().height();
    setContentSize(QSizeF(bounds().width(), y));

    // A row that was last is not any more (grouped tables draw it so).
    for (auto& [path, cell] : cells_)
        configureCell(cell, path);
    // The rows are tiled at once, not at the next layout, because the fade below needs the new
    // cells to be in cells_ already.
    tile();
    QList<TableViewCell*> fading;
    for (const Update& u : updates) {
        const auto shown = cells_.find(u.path);
        if (shown != cells_.end() && u.animation != TableViewRowAnimation::None) {
            // Whatever animation was asked for, an appended row fades in here. Rows below the
            // visible part have no cell and need no animation.
            shown->second->setAlpha(0);
            fading.append(shown->second);
        }
    }
    if (!fading.isEmpty()) {
        // Guarded pointers are copied into the block, so a cell deleted in the meantime is
        // skipped.
        QList<QPointer<TableViewCell>> cells;
        for (TableViewCell* cell : fading)
            cells.append(cell);
        View::animateWithDurationAnimations(updateAnimationDuration, [cells] {
            for (const auto& cell : cells)
                if (cell)
                    cell->setAlpha(1);
        });
    }
    setNeedsLayout();
}

void TableView::applyUpdates()
{
    // The batch is taken out first, so that updates started from a data source or delegate call
    // below go into a batch of their own.
    auto updates = std::move(updates_);
    updates_.clear();
    if (updates.empty())
        return;
    // The snapshot has to be taken before the data source's answers change any geometry, on the
    // append path as well as here.
    rememberShownRows();
    auto ds = dataSource_.lock();
    // With nothing loaded there is no old state to animate from, and without a data source there
    // are no new counts to check against.
    if (!loaded_ || !ds) {
        reloadData();
        return;
    }
    const qsizetype oldCount = qsizetype(sections_.size());
    std::vector<qsizetype> oldRows(static_cast<size_t>(oldCount));
    for (qsizetype s = 0; s < oldCount; ++s)
        oldRows[size_t(s)] = sections_[size_t(s)].rows;
    const qsizetype newCount = std::max<qsizetype>(0, ds->numberOfSectionsInTableView(this));
    std::vector<qsizetype> newRows(static_cast<size_t>(newCount));
    for (qsizetype s = 0; s < newCount; ++s)
        newRows[size_t(s)] = std::max<qsizetype>(0, ds->tableViewNumberOfRowsInSection(this, s));
    if (appendsRowsOnly(updates, oldRows, newRows)) {
        appendRows(updates, newRows);
        return;
    }
    // Rows a reload kept, not laid out yet, may be moved by these updates: their presses end.
    for (const KeptRow& row : std::exchange(keptRows_, {}))
        if (row.cell)
            cancelPressesOnRow(row.cell);
    formerRows_.clear();

    // Deletes, reloads and the starts of moves are keyed by old numbers, inserts and move targets
    // by new ones. Mixing the two up is the easiest way to break the code below.
    std::map<qsizetype, TableViewRowAnimation> deletedSections, insertedSections, reloadedSections;
    std::map<qsizetype, std::map<qsizetype, TableViewRowAnimation>> deletedRows, insertedRows, reloadedRows;
    std::map<qsizetype, std::map<qsizetype, qsizetype>> movedRows; // old section: old row to new row
    std::map<qsizetype, std::set<qsizetype>> moveTargets;         // new section: rows moved rows take
    // One flag gathers the outcome of all checks. Once it is false nothing below indexes by the
    // unchecked numbers, and the method ends in a plain reload instead of an animation.
    bool valid = true;
    for (const Update& u : updates) {
        const qsizetype s = u.path.section();
        const qsizetype r = u.path.row();
        switch (u.kind) {
        case Update::InsertSection:
            valid = valid && s >= 0 && s < newCount;
            insertedSections[s] = u.animation;
            break;
        case Update::DeleteSection:
            valid = valid && s >= 0 && s < oldCount;
            deletedSections[s] = u.animation;
            break;
        case Update::ReloadSection:
            valid = valid && s >= 0 && s < oldCount;
            reloadedSections[s] = u.animation;
            break;
        case Update::InsertRow:
            valid = valid && s >= 0 && s < newCount && r >= 0 && r < newRows[size_t(s)];
            insertedRows[s][r] = u.animation;
            break;
        case Update::DeleteRow:
            valid = valid && s >= 0 && s < oldCount && r >= 0 && r < oldRows[size_t(s)];
            deletedRows[s][r] = u.animation;
            break;
        case Update::ReloadRow:
            valid = valid && s >= 0 && s < oldCount && r >= 0 && r < oldRows[size_t(s)];
            reloadedRows[s][r] = u.animation;
            break;
        case Update::MoveRow: {
            const qsizetype ts = u.to.section();
            valid = valid && s >= 0 && s < oldCount && r >= 0 && r < oldRows[size_t(s)] && ts >= 0 && ts < newCount
                    && u.to.row() >= 0 && u.to.row() < newRows[size_t(ts)];
            // Each row moves once, and to a place of its own.
            valid = valid && movedRows[s].emplace(r, u.to.row()).second && moveTargets[ts].insert(u.to.row()).second;
            break;
        }
        }
    }
    // Sections that stay fill the places no inserted section takes, in order.
    std::vector<qsizetype> sectionMap(static_cast<size_t>(oldCount), -1);
    if (valid) {
        // Old sections that are not deleted are paired in order with the new places that are not
        // inserted. With three sections before and after, deleting 1 and inserting 0 leaves
        // survivors 0 and 2 and places 1 and 2, so 0 becomes 1 and 2 stays 2.
        std::vector<qsizetype> survivors, places;
        for (qsizetype s = 0; s < oldCount; ++s)
            if (!deletedSections.count(s))
                survivors.push_back(s);
        for (qsizetype s = 0; s < newCount; ++s)
            if (!insertedSections.count(s))
                places.push_back(s);
        valid = survivors.size() == places.size();
        for (size_t i = 0; valid && i < survivors.size(); ++i)
            sectionMap[size_t(survivors[i])] = places[i];
    }
    // A row moves inside a section that stays, from a place no other update names to one no
    // inserted row takes.
    for (const auto& [s, moves] : movedRows) {
        const qsizetype ns = valid ? sectionMap[size_t(s)] : -1;
        valid = valid && ns >= 0 && !reloadedSections.count(s);
        for (const auto& [r, to] : moves) {
            if (!valid)
                break;
            valid = moveTargets[ns].count(to) && !deletedRows[s].count(r) && !reloadedRows[s].count(r)
                    && !insertedRows[ns].count(to);
        }
    }
    // Counts the moves made in the section that maps to this one against the places they take
    // here. A single row sent into a different section leaves one target and no move, so the batch
    // becomes a reload.
    for (const auto& [ts, targets] : moveTargets) {
        qsizetype moves = 0;
        for (const auto& [s, rows] : movedRows)
            if (valid && sectionMap[size_t(s)] == ts)
                moves += qsizetype(rows.size());
        valid = valid && moves == qsizetype(targets.size());
    }
    std::vector<std::vector<qsizetype>> rowMaps(static_cast<size_t>(oldCount));
    for (qsizetype s = 0; valid && s < oldCount; ++s) {
        const qsizetype ns = sectionMap[size_t(s)];
        if (ns < 0 || reloadedSections.count(s))
            continue;
        auto& deleted = deletedRows[s];
        auto& inserted = insertedRows[ns];
        const auto& moved = movedRows[s];
        const auto& targets = moveTargets[ns];
        // Old rows less the deleted plus the inserted must give the data source's new count. Five
        // rows with one deleted and one inserted have to be five again. Moves and reloads do not
        // change the number.
        if (oldRows[size_t(s)] - qsizetype(deleted.size()) + qsizetype(inserted.size()) != newRows[size_t(ns)]) {
            valid = false;
            break;
        }
        // Rows that neither go nor move keep their order and fill the places left free. Of five
        // rows, with 1 deleted and 3 inserted, the free places are 0, 1, 2 and 4, so old 0, 2, 3
        // and 4 become 0, 1, 2 and 4, and old 1 stays at -1.
        std::vector<qsizetype> places;
        for (qsizetype r = 0; r < newRows[size_t(ns)]; ++r)
            if (!inserted.count(r) && !targets.count(r))
                places.push_back(r);
        auto& map = rowMaps[size_t(s)];
        map.assign(size_t(oldRows[size_t(s)]), -1);
        size_t next = 0;
        for (qsizetype r = 0; r < oldRows[size_t(s)]; ++r) {
            // A moved row goes straight to its target and the others close up around it. Moving
            // row 0 of four to place 3 leaves places 0 to 2, so old rows 1, 2 and 3 become 0, 1
            // and 2.
            if (const auto move = moved.find(r); move != moved.end())
                map[size_t(r)] = move->second;
            else if (!deleted.count(r))
                map[size_t(r)] = next < places.size() ? places[next++] : -1;
        }
    }
    if (!valid) {
        qCWarning(lcQXUI) << "table updates do not match the data source's counts; reloading the table";
        reloadData();
        return;
    }

    // Turns an old path into its new one, or an invalid path if the row was deleted or its section
    // deleted or reloaded. A row reloaded by itself still maps to its place, so a selection on it
    // survives although its cell is replaced.
    auto mapPath = [&](const IndexPath& p) -> IndexPath {
        if (!p.isValid() || p.section() >= oldCount)
            return IndexPath();
        const qsizetype ns = sectionMap[size_t(p.section())];
        if (ns < 0 || reloadedSections.count(p.section()))
            return IndexPath();
        const auto& map = rowMaps[size_t(p.section())];
        if (p.row() >= qsizetype(map.size()) || map[size_t(p.row())] < 0)
            return IndexPath();
        return IndexPath(map[size_t(p.row())], ns);
    };

    // Cells of rows that go leave with their animation; the others move to their new rows.
    std::vector<std::pair<QPointer<TableViewCell>, TableViewRowAnimation>> outgoing;
    std::map<IndexPath, TableViewCell*> moved;
    QHash<IndexPath, TableViewRowAnimation> incoming;
    for (auto& [path, cell] : cells_) {
        const qsizetype s = path.section();
        TableViewRowAnimation animation = TableViewRowAnimation::Fade;
        bool leaves = false;
        if (deletedSections.count(s)) {
            animation = deletedSections[s];
            leaves = true;
        } else if (reloadedSections.count(s)) {
            animation = reloadedSections[s];
            leaves = true;
        } else if (deletedRows[s].count(path.row())) {
            animation = deletedRows[s][path.row()];
            leaves = true;
        } else if (reloadedRows[s].count(path.row())) {
            animation = reloadedRows[s][path.row()];
            leaves = true;
        }
        if (leaves) {
            outgoing.emplace_back(cell, animation);
            continue;
        }
        moved[mapPath(path)] = cell;
    }
    // A press belongs to the row at its old place. Cells whose row goes or gets another path lose
    // their presses before anything moves.
    for (auto& [path, cell] : cells_)
        if (mapPath(path) != path)
            cancelPressesOnRow(cell);
    // From here on the animations of arriving rows are collected under new paths, so reloaded
    // sections and rows are translated through the maps first.
    for (const auto& [s, animation] : insertedSections)
        for (qsizetype r = 0; r < newRows[size_t(s)]; ++r)
            incoming.insert(IndexPath(r, s), animation);
    for (const auto& [s, animation] : reloadedSections)
        if (const qsizetype ns = sectionMap[size_t(s)]; ns >= 0)
            for (qsizetype r = 0; r < newRows[size_t(ns)]; ++r)
                incoming.insert(IndexPath(r, ns), animation);
    for (const auto& [s, rows] : insertedRows)
        for (const auto& [r, animation] : rows)
            incoming.insert(IndexPath(r, s), animation);
    for (const auto& [s, rows] : reloadedRows)
        for (const auto& [r, animation] : rows) {
            const qsizetype ns = sectionMap[size_t(s)];
            if (ns >= 0 && r < qsizetype(rowMaps[size_t(s)].size()))
                incoming.insert(IndexPath(rowMaps[size_t(s)][size_t(r)], ns), animation);
        }

    // Kept to notice below that the swiped row went away with this batch, in which case the
    // delegate still has to hear that its editing ended.
    const IndexPath endedSwipe = swipeEditing_;
    selected_ = mapPath(selected_);
    highlighted_ = IndexPath();
    trackingTouch_ = nullptr;
    swipeEditing_ = mapPath(swipeEditing_);
    editControlOpen_ = mapPath(editControlOpen_);
    // A moved row made anew (it was off the screen) slides in from where it was.
    QHash<IndexPath, QRectF> comingFrom;
    for (const auto& [s, rows] : movedRows)
        for (const auto& [r, to] : rows)
            comingFrom.insert(IndexPath(to, sectionMap[size_t(s)]), rowRect(IndexPath(r, s)));
    cells_ = std::move(moved);
    // Cells whose row found no new place were stored under the invalid path, which must not remain
    // as if it were a row.
    cells_.erase(IndexPath());
    // Sections and geometry are the new ones after this call. The starting rectangles of moved
    // rows had to be read before it, and the target rectangles are read after it.
    loadSections(true);

    // New rows start from where their animation brings them in.
    const QRectF visible(contentOffset(), bounds().size());
    const QList<IndexPath> shownPaths = indexPathsForRowsInRect(visible);
    const qreal width = bounds().width();
    for (const auto& [path, cell] : cells_)
        if (shownPaths.contains(path))
            notePlaced(cell, path, cell->rowIdentity());
    for (const IndexPath& path : shownPaths) {
        if (cells_.count(path))
            continue;
        TableViewCell* cell = makeCell(path);
        cells_[path] = cell;
        const QRectF target = rowRect(path);
        // A new cell is put at its starting place here and brought to its real one in the
        // animation. With a width of 320, a row that comes from the right starts 320 points
        // further right. From top or bottom it starts one row height away and transparent.
        switch (incoming.value(path, TableViewRowAnimation::None)) {
        case TableViewRowAnimation::Right:
            cell->setFrame(target.translated(width, 0));
            break;
        case TableViewRowAnimation::Left:
            cell->setFrame(target.translated(-width, 0));
            break;
        case TableViewRowAnimation::Top:
            cell->setFrame(target.translated(0, -target.height()));
            cell->setAlpha(0);
            break;
        case TableViewRowAnimation::Bottom:
            cell->setFrame(target.translated(0, target.height()));
            cell->setAlpha(0);
            break;
        case TableViewRowAnimation::None:
            if (const auto from = comingFrom.constFind(path); from != comingFrom.constEnd())
                cell->setFrame(*from);
            break;
        default:
            cell->setAlpha(0);
            break;
        }
    }
    // Leaving cells are no longer rows, yet must not be reused while they are still seen moving.
    // dying_ holds them for that time, and a reload can take them back from there.
    for (auto& [cell, animation] : outgoing)
        if (cell)
            dying_.push_back(cell);
    // A shown row moved off the screen slides there before its cell goes back to the queue.
    std::vector<std::pair<QPointer<TableViewCell>, QRectF>> travelling;
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (!shownPaths.contains(it->first) && comingFrom.contains(it->first)) {
            travelling.emplace_back(it->second, rowRect(it->first));
            dying_.push_back(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }

    // A row that travels far slides over the rows that shift by less on its way, rather than
    // under some and over others as the order the cells were made in would have it; the
    // section views are raised above them all again as they are tiled.
    std::vector<std::pair<qreal, TableViewCell*>> byDistance;
    // The distance is measured from the present frame to the target. If a row of 44 moves down
    // five places, it travels 220 points while the rows it passes shift by 44, so it is raised
    // last and lies on top. Cells that do not move keep their order.
    for (auto& [path, cell] : cells_)
        byDistance.emplace_back(std::abs(rowRect(path).top() - cell->frame().top()), cell);
    for (auto& [cell, target] : travelling)
        if (cell)
            byDistance.emplace_back(std::abs(target.top() - cell->frame().top()), cell.data());
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, cell] : byDistance)
        if (distance > 0)
            bringSubviewToFront(cell);

    QPointer<TableView> self(this);
    // This block uses the method's local variables by reference and so relies on being run within
    // the call. The completion block may run later and carries copies and a guarded pointer to the
    // table.
    View::animateWithDurationAnimationsCompletion(updateAnimationDuration, [&] {
        for (auto& [path, cell] : cells_) {
            cell->setFrame(rowRect(path));
            cell->setAlpha(1);
            configureCell(cell, path);
        }
        for (auto& [cell, animation] : outgoing) {
            if (!cell)
                continue;
            // A leaving row goes off in the direction its animation names, measured from where it
            // stands now, not from a new row's place.
            const QRectF f = cell->frame();
            switch (animation) {
            case TableViewRowAnimation::Right:
                cell->setFrame(f.translated(width, 0));
                break;
            case TableViewRowAnimation::Left:
                cell->setFrame(f.translated(-width, 0));
                break;
            case TableViewRowAnimation::Top:
                cell->setFrame(f.translated(0, -f.height()));
                cell->setAlpha(0);
                break;
            case TableViewRowAnimation::Bottom:
                cell->setFrame(f.translated(0, f.height()));
                cell->setAlpha(0);
                break;
            case TableViewRowAnimation::None:
                cell->setHidden(true);
                break;
            default:
                cell->setAlpha(0);
                break;
            }
        }
        for (auto& [cell, target] : travelling)
            if (cell)
                cell->setFrame(target);
        tileSectionViews();
    }, [self, outgoing, travelling](bool) {
        if (!self)
            return;
        std::vector<QPointer<TableViewCell>> ended;
        for (const auto& [cell, animation] : outgoing)
            ended.push_back(cell);
        for (const auto& [cell, target] : travelling)
            ended.push_back(cell);
        for (const auto& cell : ended) {
            if (!cell)
                continue;
            auto& dying = self->dying_;
            if (std::find(dying.begin(), dying.end(), cell.data()) == dying.end())
                continue; // already recycled by a reload
            dying.erase(std::remove(dying.begin(), dying.end(), cell.data()), dying.end());
            self->enqueueCell(cell);
        }
    });
    if (!self)
        return;
    // Rows pushed off the screen by the change go back to the queue.
    for (auto it = cells_.begin(); it != cells_.end();) {
        // These rows were shown before and pushed out by the change without being moved by name.
        // Their cells are free at once, while named moves travel first and are queued by the
        // completion block.
        if (!shownPaths.contains(it->first)) {
            enqueueCell(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    shownBefore_.reset();
    // The path was valid before the batch and has no new place, so the row or its section is gone.
    // endSwipeEditing would not report this, since there is no open path left.
    if (endedSwipe.isValid() && !swipeEditing_.isValid())
        if (auto d = delegate_.lock())
            d->tableViewDidEndEditingRowAtIndexPath(this, endedSwipe);
    setNeedsLayout();
}

// Selection --------------------------------------------------------------------------------------

void TableView::selectRowByUser(const IndexPath& path)
{
    auto d = delegate_.lock();
    IndexPath target = path;
    if (d) {
        // The delegate can refuse, by no answer or an invalid path, or send the selection to
        // another row, which is then the one highlighted and reported.
        const std::optional<IndexPath> answer = d->tableViewWillSelectRowAtIndexPath(this, path);
        if (!answer || !answer->isValid())
            return;
        target = *answer;
    }
    QPointer<TableView> self(this);
    if (selected_.isValid() && selected_ != target) {
        const IndexPath old = selected_;
        bool deselect = true;
        if (d) {
            const std::optional<IndexPath> answer = d->tableViewWillDeselectRowAtIndexPath(this, old);
            deselect = answer.has_value();
        }
        if (deselect) {
            selected_ = IndexPath();
            if (auto it = cells_.find(old); it != cells_.end())
                it->second->setSelectedAnimated(false, false);
            if (d)
                d->tableViewDidDeselectRowAtIndexPath(this, old);
            // The delegate may have closed the screen, and the table with it, during the call.
            if (!self)
                return;
        }
    }
    selected_ = target;
    // Tapping the row that is already selected skips the deselection above but is reported again.
    // The delegate's call comes last, so no member is touched after code that may delete the
    // table.
    if (auto it = cells_.find(target); it != cells_.end())
        it->second->setSelectedAnimated(true, false);
    if (d)
        d->tableViewDidSelectRowAtIndexPath(this, target);
}

void TableView::selectRowAtIndexPathAnimatedScrollPosition(const IndexPath& path, bool animated, TableViewScrollPosition position)
{
    ensureLoaded();
    // Selection from code does not go through the delegate's will and did calls, unlike
    // selectRowByUser.
    if (selected_.isValid() && selected_ != path)
        if (auto it = cells_.find(selected_); it != cells_.end())
            it->second->setSelectedAnimated(false, animated);
    // A path without a row clears the selection instead of storing a path that fits nothing.
    selected_ = rowRect(path).isNull() ? IndexPath() : path;
    if (!selected_.isValid())
        return;
    if (auto it = cells_.find(path); it != cells_.end())
        it->second->setSelectedAnimated(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPathAtScrollPositionAnimated(path, position, animated);
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& path, bool animated)
{
    if (selected_ != path)
        return;
    selected_ = IndexPath();
    if (auto it = cells_.find(path); it != cells_.end())
        it->second->setSelectedAnimated(false, animated);
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& path, TableViewScrollPosition position,
                                                               bool animated)
{
    ensureLoaded();
    const QRectF row = rowRect(path);
    if (row.isNull())
        return;
    const QSizeF size = bounds().size();
    const EdgeInsets insets = contentInset();
    QPointF offset = contentOffset();
    // For a row from 440 to 484 in a table 460 high without insets, Top gives an offset of 440,
    // Middle 462 - 230 = 232 and Bottom 484 - 460 = 24. A top inset of 64 makes the first one 376.
    // None scrolls just as far as needed to show the row.
    switch (position) {
    case TableViewScrollPosition::Top:
        offset.setY(row.top() - insets.top);
        break;
    case TableViewScrollPosition::Middle:
        offset.setY(row.center().y() - size.height() / 2);
        break;
    case TableViewScrollPosition::Bottom:
        offset.setY(row.bottom() - size.height() + insets.bottom);
        break;
    case TableViewScrollPosition::None:
        scrollRectToVisibleAnimated(row, animated);
        return;
    }
    const QPointF min = minimumContentOffset(), max = maximumContentOffset();
    // Near the ends of the content the wished place cannot be reached; the offset stops at the
    // limit so that the table does not come to rest past its edge.
    offset.setY(std::clamp(offset.y(), min.y(), max.y()));
    setContentOffsetAnimated(offset, animated);
}

void TableView::scrollToNearestSelectedRowAtScrollPositionAnimated(TableViewScrollPosition position, bool animated)
{
    if (selected_.isValid())
        scrollToRowAtIndexPathAtScrollPositionAnimated(selected_, position, animated);
}

// Touches ----------------------------------------------------------------------------------------

void TableView::cancelPressesOnRow(TableViewCell* cell)
{
    // What a row's controls and recognisers do at the release is meant for the row pressed
    // (often kept as its index): once the row has left its place, or the cell shows another
    // row, the press is over for them. The table's own pan keeps scrolling.
    Application::sharedApplication().cancelTouchesInView(cell);
}

void TableView::touchesBeganWithEvent(const TouchSet& touches, Event*)
{
    // One touch at a time is followed. Further fingers are ignored until it ends, is cancelled or
    // leaves its row.
    if (trackingTouch_ || touches.empty())
        return;
    Touch* touch = touches.front();
    if (swipeEditing_.isValid()) {
        // A touch anywhere else ends the delete confirmation instead of selecting.
        endSwipeEditing();
        return;
    }
    if (!allowsSelection_ || (editing_ && !allowsSelectionDuringEditing_))
        return;
    const IndexPath path = indexPathForRowAtPoint(touch->locationInView(this));
    if (!path.isValid())
        return;
    trackingTouch_ = touch;
    highlighted_ = path;
    if (auto it = cells_.find(path); it != cells_.end())
        it->second->setHighlightedAnimated(true, false);
}

void TableView::touchesMovedWithEvent(const TouchSet& touches, Event*)
{
    if (!trackingTouch_ || std::find(touches.begin(), touches.end(), trackingTouch_) == touches.end())
        return;
    // Leaving the row ends the press for good: as the touch is forgotten, coming back to the row
    // neither highlights nor selects it.
    if (!rowRect(highlighted_).contains(trackingTouch_->locationInView(this))) {
        if (auto it = cells_.find(highlighted_); it != cells_.end())
            it->second->setHighlightedAnimated(false, false);
        highlighted_ = IndexPath();
        trackingTouch_ = nullptr;
    }
}

void TableView::touchesEndedWithEvent(const TouchSet& touches, Event*)
{
    if (!trackingTouch_ || std::find(touches.begin(), touches.end(), trackingTouch_) == touches.end())
        return;
    const IndexPath path = highlighted_;
    // The test needs the touch and the row, so it is made before both are cleared. They are
    // cleared before the selection because the delegate may reload or delete the table in answer
    // to it.
    const bool inside = rowRect(path).contains(trackingTouch_->locationInView(this));
    trackingTouch_ = nullptr;
    highlighted_ = IndexPath();
    if (auto it = cells_.find(path); it != cells_.end())
        it->second->setHighlightedAnimated(false, false);
    if (inside)
        selectRowByUser(path);
}

void TableView::touchesCancelledWithEvent(const TouchSet& touches, Event*)
{
    if (!trackingTouch_ || std::find(touches.begin(), touches.end(), trackingTouch_) == touches.end())
        return;
    if (auto it = cells_.find(highlighted_); it != cells_.end())
        it->second->setHighlightedAnimated(false, false);
    highlighted_ = IndexPath();
    trackingTouch_ = nullptr;
}

// Editing ----------------------------------------------------------------------------------------

bool TableView::rowIsDeletable(const IndexPath& path)
{
    auto ds = dataSource_.lock();
    // The data source has to allow editing and the delegate has to give the delete style. Without
    // a delegate the style is taken to be delete.
    if (!ds || !ds->tableViewCanEditRowAtIndexPath(this, path))
        return false;
    auto d = delegate_.lock();
    const TableViewCellEditingStyle style = d ? d->tableViewEditingStyleForRowAtIndexPath(this, path)
                                              : TableViewCellEditingStyle::Delete;
    return style == TableViewCellEditingStyle::Delete;
}

void TableView::setEditingAnimated(bool editing, bool animated)
{
    if (editing == editing_)
        return;
    // An open swipe confirmation is closed while the old mode still holds, so its cell goes back
    // to normal and the delegate hears the end before the mode changes.
    endSwipeEditing();
    editing_ = editing;
    editControlOpen_ = IndexPath();
    // In editing mode rows are deleted through their edit controls, so the swipe is switched off
    // for that time.
    swipe_->setEnabled(!editing);
    auto apply = [this] {
        for (auto& [path, cell] : cells_)
            configureCell(cell, path);
    };
    if (animated)
        View::animateWithDurationAnimations(updateAnimationDuration, apply);
    else
        apply();
}

void TableView::handleSwipe()
{
    const IndexPath path = indexPathForRowAtPoint(swipe_->locationInView(this));
    if (!path.isValid() || editing_ || !rowIsDeletable(path))
        return;
    if (swipeEditing_ == path) {
        endSwipeEditing();
        return;
    }
    showDeleteConfirmation(path, true);
}

void TableView::showDeleteConfirmation(const IndexPath& path, bool)
{
    // At most one row shows a swipe confirmation. Closing the former one first also gives the
    // delegate the end of one row before the beginning of the next.
    endSwipeEditing();
    if (auto d = delegate_.lock())
        d->tableViewWillBeginEditingRowAtIndexPath(this, path);
    swipeEditing_ = path;
    if (auto it = cells_.find(path); it != cells_.end())
        configureCell(it->second, path);
}

void TableView::endSwipeEditing()
{
    if (!swipeEditing_.isValid())
        return;
    const IndexPath path = swipeEditing_;
    // The path is cleared before the cell is configured, since editStateForRow reads it to decide
    // whether the confirmation shows. A call back into this method from the delegate then finds
    // nothing open.
    swipeEditing_ = IndexPath();
    if (auto it = cells_.find(path); it != cells_.end())
        configureCell(it->second, path);
    if (auto d = delegate_.lock())
        d->tableViewDidEndEditingRowAtIndexPath(this, path);
}

void TableView::cellEditControlTapped(TableViewCell* cell)
{
    const IndexPath path = indexPathForCell(cell);
    if (!path.isValid() || !editing_)
        return;
    const IndexPath previous = editControlOpen_;
    // A second tap on the same control closes the confirmation; a tap on another row's control
    // moves it there. Both rows are configured anew, and an invalid former path simply finds no
    // cell.
    editControlOpen_ = previous == path ? IndexPath() : path;
    for (const IndexPath& p : {previous, path})
        if (auto it = cells_.find(p); it != cells_.end())
            configureCell(it->second, p);
}

void TableView::cellDeleteConfirmed(TableViewCell* cell)
{
    const IndexPath path = indexPathForCell(cell);
    auto ds = dataSource_.lock();
    if (!path.isValid() || !ds)
        return;
    // The data source usually removes the row inside this call, and the screen may even go with
    // it, hence the guard. If the row is deleted through the table, applyUpdates has cleared the
    // open path, so the tests below do not mistake the row that moved up for the deleted one.
    QPointer<TableView> self(this);
    ds->tableViewCommitEditingStyleForRowAtIndexPath(this, TableViewCellEditingStyle::Delete, path);
    if (!self)
        return;
    // A data source that kept the row still ends the confirmation.
    if (swipeEditing_ == path)
        endSwipeEditing();
    if (editControlOpen_ == path) {
        editControlOpen_ = IndexPath();
        if (auto it = cells_.find(path); it != cells_.end())
            configureCell(it->second, path);
    }
}

void TableView::cellAccessoryTapped(TableViewCell* cell)
{
    const IndexPath path = indexPathForCell(cell);
    // A cell that is on its way out has no path, so a late tap on its accessory is dropped.
    if (!path.isValid())
        return;
    if (auto d = delegate_.lock())
        d->tableViewAccessoryButtonTappedForRowWithIndexPath(this, path);
}

} // namespace ui

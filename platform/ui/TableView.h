#pragma once

#include "platform/foundation/IndexSet.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewTypes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class SwipeGestureRecognizer;
class TableViewCell;

// A scrolling list of rows in sections, plain (floating section headers, separator lines) or
// grouped (rounded boxes). Only the rows on screen have cells: cells scrolled away go to a
// reuse queue by identifier. Rows and sections are inserted, deleted and reloaded inside
// beginUpdates / endUpdates with an animation; counts that do not add up make the table
// reload everything (and log) instead of failing. Rows are selected by a tap; editable rows
// are deleted by a sideways swipe or in edit mode.
class TableView : public ScrollView {
public:
    explicit TableView(const QRectF& frame = QRectF(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::weak_ptr<TableViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::weak_ptr<TableViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    qreal rowHeight() const { return rowHeight_; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(qreal height) { sectionHeaderHeight_ = height; }
    qreal sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(qreal height) { sectionFooterHeight_ = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);

    // The table owns these views; setting another deletes the one before.
    View* backgroundView() const { return backgroundView_; }
    void setBackgroundView(View* view);
    View* tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(View* view);
    View* tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(View* view);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    bool isEditing() const { return editing_; }
    // A finger is down on a row that it may still select.
    bool isTrackingRowTouch() const { return trackingTouch_ != nullptr; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    void setEditingAnimated(bool editing, bool animated);

    void reloadData();
    qsizetype numberOfSections() const;
    qsizetype numberOfRowsInSection(qsizetype section) const;

    QRectF rectForSection(qsizetype section);
    QRectF rectForHeaderInSection(qsizetype section);
    QRectF rectForFooterInSection(qsizetype section);
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath);
    // An invalid IndexPath when there is no row there.
    IndexPath indexPathForRowAtPoint(const QPointF& point);
    IndexPath indexPathForCell(const TableViewCell* cell);
    QList<IndexPath> indexPathsForRowsInRect(const QRectF& rect);
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath);
    QList<TableViewCell*> visibleCells();
    QList<IndexPath> indexPathsForVisibleRows();
    View* headerViewForSection(qsizetype section);
    void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath, TableViewScrollPosition position,
                                                        bool animated);
    void scrollToNearestSelectedRowAtScrollPositionAnimated(TableViewScrollPosition position, bool animated);

    void beginUpdates();
    void endUpdates();
    void insertSectionsWithRowAnimation(const fnd::IndexSet& sections, TableViewRowAnimation animation);
    void deleteSectionsWithRowAnimation(const fnd::IndexSet& sections, TableViewRowAnimation animation);
    void reloadSectionsWithRowAnimation(const fnd::IndexSet& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& indexPaths, TableViewRowAnimation animation);
    // The row at `from` goes to `to` (numbered as after the updates, in the same section) with
    // its cell, which slides there: the row is not made again and nothing fades. Rows that no
    // update names fill the other places in their order.
    void moveRowAtIndexPathToIndexPath(const IndexPath& from, const IndexPath& to);

    IndexPath indexPathForSelectedRow() const { return selected_; }
    void selectRowAtIndexPathAnimatedScrollPosition(const IndexPath& indexPath, bool animated,
                                                    TableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);

    // A cell waiting in the reuse queue for `identifier` (after prepareForReuse), or null.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);

    void layoutSubviews() override;
    void willMoveToWindow(Window* newWindow) override;
    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;

    // Called by the cells' editing controls.
    void cellDeleteConfirmed(TableViewCell* cell);
    void cellEditControlTapped(TableViewCell* cell);
    void cellAccessoryTapped(TableViewCell* cell);

    static constexpr double updateAnimationDuration = 0.3;

private:
    class SwipeDelegate;
    Color defaultBackground(const Appearance& appearance) const;
    void followAppearance();
    struct Section {
        qreal y = 0;              // top of the header
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        std::vector<qreal> rowTops; // relative to the first row
        qreal rowsHeight = 0;
        qsizetype rows = 0;
    };
    struct SectionViews {
        View* header = nullptr;
        View* footer = nullptr;
        bool headerOwned = false; // made by the table from the section title
        bool footerOwned = false;
    };
    struct Update {
        enum Kind { InsertSection, DeleteSection, ReloadSection, InsertRow, DeleteRow, ReloadRow, MoveRow } kind;
        IndexPath path;
        TableViewRowAnimation animation;
        IndexPath to; // where a moved row goes
    };

    void ensureLoaded();
    void loadSections(bool keepViews);
    void computeGeometry();
    // New row heights or a new table header: the rows below it move.
    void recomputeRowPlaces();
    // Takes down what the rows show where, as a change of their places begins.
    void rememberShownRows();
    // The cell is laid out at `path` showing the row of `identity`: a row come where another
    // stood is new there, whichever change brought it, as if it had slid there by itself.
    void notePlaced(TableViewCell* cell, const IndexPath& path, const QVariant& identity);
    View* makeSectionView(qsizetype section, bool header, bool& owned);
    void tile();
    void tileSectionViews();
    TableViewCell* makeCell(const IndexPath& indexPath);
    void configureCell(TableViewCell* cell, const IndexPath& indexPath);
    // Hidden at once, or (a reload's cells, which may be made again where they stand) by the
    // next tiling unless taken back by then.
    void enqueueCell(TableViewCell* cell, bool hideNow = true);
    void cancelPressesOnRow(TableViewCell* cell);
    void retire(View* view);
    void purgeRetired();
    std::pair<IndexPath, IndexPath> visibleRange(const QRectF& rect) const;
    QRectF rowRect(const IndexPath& indexPath) const;
    qreal contentHeight() const;
    void applyUpdates();
    // Whether the updates only add rows after the last row of their sections.
    static bool appendsRowsOnly(const std::vector<Update>& updates, const std::vector<qsizetype>& oldRows,
                                const std::vector<qsizetype>& newRows);
    // Such updates: only the new rows are measured, and shown when they are on screen.
    void appendRows(const std::vector<Update>& updates, const std::vector<qsizetype>& newRows);
    void selectRowByUser(const IndexPath& indexPath);
    void endSwipeEditing();
    void showDeleteConfirmation(const IndexPath& indexPath, bool fromSwipe);
    bool rowIsDeletable(const IndexPath& indexPath);
    unsigned editStateForRow(const IndexPath& indexPath);
    void handleSwipe();

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    qreal rowHeight_ = 44;
    qreal sectionHeaderHeight_;
    qreal sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_;
    // The application's table appearance this table shows, followed while its colours are
    // still the standard ones.
    Appearance appearance_;
    fnd::ObserverRegistration appearanceObservation_;
    View* backgroundView_ = nullptr;
    View* tableHeaderView_ = nullptr;
    View* tableFooterView_ = nullptr;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;

    bool loaded_ = false;
    std::vector<Section> sections_;
    std::vector<SectionViews> sectionViews_;
    std::map<IndexPath, TableViewCell*> cells_;
    // The rows a reload found unchanged in content and place (each cell knows the identity of the
    // row it was made to show): their cells are made for them again, so the presses on them go
    // on, while those of every other row end.
    struct KeptRow {
        IndexPath path;
        QRectF rect;
        QVariant identity;
        QPointer<TableViewCell> cell;
    };
    std::vector<KeptRow> keptRows_;
    // The rows a reload did not keep, with the cells that showed them: a row made again in the
    // same place takes the same cell, so a list reloaded with what it showed moves nothing under
    // the pointer.
    std::vector<KeptRow> formerRows_;
    // The rows shown, and where on the screen, as a change of their places began (a reload, an
    // update, new heights), until the change is laid out: the user saw none of the steps between.
    struct ShownRow {
        QVariant identity;
        QRectF shownAt;
        bool noted = false; // taken down as gone from its place
    };
    std::optional<std::vector<ShownRow>> shownBefore_;
    IndexPath makingPath_;
    QHash<QString, std::vector<TableViewCell*>> reuseQueue_;
    std::vector<View*> retired_;
    std::vector<TableViewCell*> dying_;

    int updateDepth_ = 0;
    std::vector<Update> updates_;

    IndexPath selected_;
    IndexPath highlighted_;
    Touch* trackingTouch_ = nullptr;
    IndexPath swipeEditing_;       // the row showing a delete button after a swipe
    IndexPath editControlOpen_;    // the row whose edit control opened its delete button
    std::shared_ptr<SwipeDelegate> swipeDelegate_;
    std::shared_ptr<SwipeGestureRecognizer> swipe_;
    bool tiling_ = false;
};

} // namespace ui

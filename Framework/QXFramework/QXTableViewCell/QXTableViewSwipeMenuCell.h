#pragma once

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeCell.h"

class QXTableViewSwipeMenuView;

// A swipe cell whose swipe reveals a menu of buttons over the row. Unless multipleMenus is set,
// a swipe first closes every open menu of the table, so at most one is open at a time. A touch
// that ends without a swipe takes the menu out through its hint path. Taps on the menu's
// buttons go to the table's delegate (QXTableViewSwipeMenuDelegate).
class QXTableViewSwipeMenuCell : public QXTableViewSwipeCell {
public:
    QXTableViewSwipeMenuCell(ui::TableViewCellStyle style, const QString& reuseIdentifier,
                             QXTableViewCellMainView* mainView = nullptr);
    ~QXTableViewSwipeMenuCell() override;

    QXTableViewSwipeMenuView* swipeMenuView() const { return swipeMenuView_; }
    bool multipleMenus() const { return multipleMenus_; }
    void setMultipleMenus(bool multiple) { multipleMenus_ = multiple; }
    // While set, a swipe is still recognised (and reported) but moves no menu.
    bool shouldIgnoreSwipeGesture() const { return shouldIgnoreSwipeGesture_; }
    void setShouldIgnoreSwipeGesture(bool ignore) { shouldIgnoreSwipeGesture_ = ignore; }

    void buttonTappedAtIndex(int index);

    void didRecognizeSwipe() override;
    void didNotRecognizeSwipe() override;
    void prepareForReuse() override;
    void setFrame(const QRectF& frame) override;
    void layoutSubviews() override;

private:
    QXTableViewSwipeMenuView* swipeMenuView_ = nullptr;
    bool multipleMenus_ = false;
    bool shouldIgnoreSwipeGesture_ = false;
};

#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

#include <QPointer>

#include <memory>

class QXTableViewSwipeDelegate;
class QXThemeManager;
namespace ui {
class Button;
}

// A cell that recognises a sideways swipe: a touch that moves 30 points or more horizontally
// from where it began (vertical movement plays no part). A recognised swipe cancels the
// touch for the table (no selection), flashes the row and ends the table's scroll tracking.
// The cell also carries a favourite (star) button that subclasses place and show. It stays
// interactive and single-touch whatever a caller sets.
class QXTableViewSwipeCell : public QXTableViewCell {
public:
    static constexpr qreal kSwipeDistance = 30;

    QXTableViewSwipeCell(ui::TableViewCellStyle style, const QString& reuseIdentifier,
                         QXTableViewCellMainView* mainView = nullptr);
    ~QXTableViewSwipeCell() override;

    ui::Button* favouriteButton() const { return favouriteButton_; }
    // The cell takes the button (and deletes the one before).
    void setFavouriteButton(ui::Button* button);
    // Shows the star of the button's selected flag at once.
    void updateFavouriteButtonHighlightedImage();

    // The containing table's delegate, when it listens to swipes.
    std::shared_ptr<QXTableViewSwipeDelegate> swipeDelegate() const;
    std::shared_ptr<QXThemeManager> themeManager() const;
    // Fetches the star images again (after a theme change).
    virtual void updateTheme();

    // Recognition hooks; subclasses call the base first.
    virtual void willBeginSwipeRecognition();
    virtual void didRecognizeSwipe();
    virtual void didNotRecognizeSwipe();

    void setUserInteractionEnabled(bool enabled) override;
    void setMultipleTouchEnabled(bool enabled) override;

    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

    // The touch being followed (null when none) and where it began, in the cell.
    ui::Touch* trackedTouch() const { return touch_; }
    QPointF touchBeginPos() const { return touchBeginPos_; }

private:
    bool tracks(const ui::TouchSet& touches) const;
    void forgetTouch();

    ui::Button* favouriteButton_ = nullptr;
    ui::Touch* touch_ = nullptr;
    QPointF touchBeginPos_;
    QXThemeChangeObserver themeObserver_;
};

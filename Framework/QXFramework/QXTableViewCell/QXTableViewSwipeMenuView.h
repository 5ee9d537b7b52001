#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/Target.h"
#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace ui {
class Button;
class ImageView;
}

// The strip of action buttons that a swipe reveals over a table row. It keeps the frame of the
// row's main view and moves only by its transform: moved out (hidden, shifted right by the
// cell's width), hint shown (its first 40 points showing at the cell's right edge, with the hint
// view centred in them) or moved in (over the whole row, the buttons growing in one after
// another). Touches on it away from its buttons never reach the row underneath.
class QXTableViewSwipeMenuView : public ui::View {
public:
    enum State : unsigned { MovedOut = 0, HintShown = 1, MovedIn = 2 };
    // Receives the tapped button's index.
    using ButtonsAction = std::function<void(int index)>;

    static constexpr double kDefaultDuration = 0.2;
    static constexpr qreal kHintWidth = 40;

    // The target is only watched: the action is not sent once it is gone.
    QXTableViewSwipeMenuView(const QRectF& frame, ui::Target buttonsTarget, ButtonsAction buttonsAction);
    ~QXTableViewSwipeMenuView() override;

    unsigned state() const { return state_; }
    bool isMovedIn() const { return state_ == MovedIn; }

    // Replaces the buttons: one per image, numbered from 0, darkened while pressed.
    void setButtonsWithImages(const std::vector<ui::Image>& images);
    const std::vector<ui::Button*>& buttons() const { return buttons_; }
    // An index at or beyond the number of buttons is ignored (and answers false).
    void setButtonAtIndexEnabled(qsizetype index, bool enabled);
    bool isButtonAtIndexEnabled(qsizetype index) const;

    // The menu owns its hint view; setting another deletes the one before. It is shown only
    // when there is a background filler.
    ui::View* hintView() const { return hintView_; }
    void setHintView(ui::View* hintView);
    ui::ImageView* backgroundFiller() const { return backgroundFiller_; }
    // The image stretched over the menu's width behind the buttons; a null image removes it.
    void setBackgroundFiller(const ui::Image& image);

    void moveInAnimated(bool animated);
    void moveOutAnimated(bool animated);
    void moveHintInAnimated(bool animated);
    void moveHintOutAnimated(bool animated);
    void showButtonsAnimated(bool animated);
    void hideButtonsAnimated(bool animated);

    void buttonTapped(ui::Button* button);

    void setFrame(const QRectF& frame) override;
    void layoutSubviews() override;
    void touchesBeganWithEvent(const ui::TouchSet&, ui::Event*) override {}
    void touchesMovedWithEvent(const ui::TouchSet&, ui::Event*) override {}
    void touchesEndedWithEvent(const ui::TouchSet&, ui::Event*) override {}
    void touchesCancelledWithEvent(const ui::TouchSet&, ui::Event*) override {}

private:
    qreal hostWidth() const;
    void hideWhenStillOut();
    void settle();
    void beginMenuAnimation(double duration, ui::AnimationCurve curve);

    unsigned state_ = MovedOut;
    ui::View* hintView_ = nullptr;
    ui::ImageView* backgroundFiller_ = nullptr;
    std::vector<ui::Button*> buttons_;
    ui::Target buttonsTarget_;
    ButtonsAction buttonsAction_;
};

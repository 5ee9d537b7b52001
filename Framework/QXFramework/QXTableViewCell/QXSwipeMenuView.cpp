/*
 * Owns a row of image buttons and replaces the whole set when new images arrive, leaving their
 * positions to the layout pass. Tags, indexes and vector order agree because one loop assigns
 * them.
 */
#include "Framework/QXFramework/QXTableViewCell/QXSwipeMenuView.h"

#include "Framework/QXFramework/QXTableViewCell/QXSwipeMenuLayout.h"

#include "platform/ui/Button.h"

QXSwipeMenuView::QXSwipeMenuView(const QRectF& frame) : ui::View(frame)
{
}

void QXSwipeMenuView::setButtonsWithImagesTargetAndAction(const std::vector<ui::Image>& images, ui::Target target,
                                                          ButtonAction action)
{
    // The view owns its buttons, so pointers obtained earlier through buttons() are invalid after
    // this.
    for (ui::Button* button : buttons_) {
        button->removeFromSuperview();
        delete button;
    }
    buttons_.clear();
    int index = 0;
    for (const ui::Image& image : images) {
        auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // The layout reads each button's width from its frame, so the image size must be set here;
        // the origin is provisional.
        button->setFrame(QRectF(QPointF(0, 0), image.size()));
        button->setTag(index++);
        button->setEnabled(false);
        button->setImageForState(image, ui::ControlStateFlag::Normal);
        // An empty action is not registered, since calling an empty std::function throws.
        if (action)
            button->addTargetActionForControlEvents(
                target, [action](ui::Control* sender, ui::Event*) { action(static_cast<ui::Button*>(sender)); },
                ui::ControlEvent::TouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    // Until the layout pass runs, the new buttons all lie on top of one another at (0, 0).
    setNeedsLayout();
}

void QXSwipeMenuView::setButtonAtIndexEnabled(qsizetype index, bool enabled)
{
    if (index >= 0 && index < qsizetype(buttons_.size()))
        buttons_[size_t(index)]->setEnabled(enabled);
}

bool QXSwipeMenuView::isButtonAtIndexEnabled(qsizetype index) const
{
    // The range tests come first, so a negative index never reaches the cast to size_t.
    return index >= 0 && index < qsizetype(buttons_.size()) && buttons_[size_t(index)]->isEnabled();
}

void QXSwipeMenuView::layoutSubviews()
{
    ui::View::layoutSubviews();
    qxLayoutSwipeMenuButtons(buttons_, bounds().width(), bounds().height());
}

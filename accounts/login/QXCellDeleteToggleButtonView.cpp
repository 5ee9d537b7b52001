/*
 * Stacks a shadow, the button and a gloss, and passes target registrations on to the button, the
 * one layer that turns.
 */
#include "accounts/login/QXCellDeleteToggleButtonView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

#include <QTransform>

QXCellDeleteToggleButtonView::QXCellDeleteToggleButtonView(const QRectF& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    auto* shadow = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("remove_icon_shadow")));
    addSubview(shadow);

    button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button_->setFrame(shadow->frame());
    button_->setImageForState(ui::Image::imageNamed(QStringLiteral("remove_icon_content")), ui::ControlStateFlag::Normal);
    button_->setAdjustsImageWhenHighlighted(false);
    addSubview(button_);

    auto* gloss = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("remove_icon_gloss")));
    // The gloss is added last and lies over the button, so with interaction on it would catch the
    // taps meant for it.
    gloss->setUserInteractionEnabled(false);
    addSubview(gloss);

    // Called although state_ already starts at 0, because the quarter turn is applied only in
    // setState.
    setState(0);
}

void QXCellDeleteToggleButtonView::setState(int state)
{
    state_ = state;
    // The transform is replaced, not added to, so setting the same state twice does not turn the
    // button further.
    button_->setTransform(state == 0 ? QTransform().rotate(90) : QTransform());
}

void QXCellDeleteToggleButtonView::addTargetActionForControlEvents(ui::Target target, ui::Control::Action action,
                                                                    ui::ControlEvents events)
{
    button_->addTargetActionForControlEvents(std::move(target), std::move(action), events);
}

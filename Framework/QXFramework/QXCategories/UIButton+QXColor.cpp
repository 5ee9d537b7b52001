/*
 * Makes a custom button with a background image for each of two states and styles its title label
 * directly.
 */
#include "Framework/QXFramework/QXCategories/UIButton+QXColor.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

ui::Button* buttonWithImageForNormalStateAndImageForHighlightedState(const ui::Image& normal,
                                                                     const ui::Image& highlighted)
{
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setBackgroundImageForState(normal, ui::ControlStateFlag::Normal);
    button->setBackgroundImageForState(highlighted, ui::ControlStateFlag::Highlighted);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateFlag::Normal);
    // The negative height lifts the shadow above the letters; a positive one would drop it below
    // them.
    button->titleLabel()->setShadowOffset(QSizeF(0, -0.7));
    button->titleLabel()->setShadowColor(ui::Color::colorWithWhiteAlpha(0, 0.65));
    button->titleLabel()->setFont(ui::Font::boldSystemFontOfSize(ui::Font::systemFontSize()));
    return button;
}

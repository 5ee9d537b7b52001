/*
 * Builds a text button sized to its title and, if asked, adds separator lines as subviews just
 * outside its frame. The frame has to be set before the lines are added, as they take their height
 * and the right one its place from it.
 */
#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

namespace {

void barButtonAddLine(ui::Button* button, qreal x, ui::View::Autoresizing margin)
{
    auto* line = new ui::View(QRectF(x, 0, 1, button->frame().height()));
    line->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.8));
    // The flexible margin is the one on the far side, so the line keeps its distance to its own
    // edge when the button is resized.
    line->setAutoresizingMask(margin | ui::View::FlexibleHeight);
    button->addSubview(line);
}

} // namespace

ui::Button* qxBarButtonWithTitleAndCrook(const QString& title, int crook)
{
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const ui::Font font = ui::Font::boldSystemFontOfSize(12);
    button->setTitleForState(title, ui::ControlStateFlag::Normal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateFlag::Highlighted);
    button->setTitleColorForState(ui::Color::colorWithWhiteAlpha(200.0 / 255.0, 1), ui::ControlStateFlag::Normal);
    button->titleLabel()->setFont(font);
    button->titleLabel()->setShadowColor(ui::Color::colorWithWhiteAlpha(100.0 / 255.0, 1));
    button->titleLabel()->setShadowOffset(QSizeF(0, 1));
    button->setFrame(QRectF(0, 0, ui::sizeWithFont(title, font).width() + 10, 44));
    // The line is 1 wide, so starting at -6 it ends at -5 and leaves the gap free.
    if (crook == 1 || crook == 3)
        barButtonAddLine(button, -kQXBarButtonGap - 1, ui::View::FlexibleRightMargin);
    // For a title 40 wide the frame is 50, and the line stands at 55.
    if (crook == 2 || crook == 3)
        barButtonAddLine(button, button->frame().width() + kQXBarButtonGap, ui::View::FlexibleLeftMargin);
    return button;
}

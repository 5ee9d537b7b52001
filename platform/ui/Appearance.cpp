/*
 * Keeps the one set of colours that holds for the whole application, together with a counter that
 * readers compare to notice a change. Both live in function-local statics, built on first use, and
 * start with the light colours and generation 1. setCurrent replaces the colours, raises the
 * counter and posts the notification last, so an observer that reads current() or generation() in
 * its handler already gets the new values.
 */
#include "platform/ui/Appearance.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

namespace {

Appearance& currentAppearance()
{
    static Appearance appearance = Appearance::light();
    return appearance;
}

std::uint64_t& currentGeneration()
{
    static std::uint64_t generation = 1;
    return generation;
}

} // namespace

Appearance Appearance::light()
{
    Appearance a;
    a.tableBackground = Color::whiteColor();
    a.groupedTableBackground = Color::groupTableViewBackgroundColor();
    a.cellBackground = Color::whiteColor();
    a.groupedCellFill = Color::whiteColor();
    a.groupedCellBorder = Color::rgb255(171, 171, 171);
    a.separator = Color::rgb255(224, 224, 224);
    a.text = Color::blackColor();
    a.detailText = Color::grayColor();
    a.plainHeaderBackground = Color::rgb255(152, 166, 178, 0.9);
    a.groupedHeaderText = Color::rgb255(76, 86, 108);
    a.groupedHeaderShadow = Color::whiteColor();
    a.valueText = Color::rgb255(56, 84, 135);
    a.controlFace = Color::rgb255(240, 240, 240);
    a.controlText = Color::blackColor();
    a.controlBorder = Color::rgb255(140, 140, 140);
    a.knobTop = Color::whiteColor();
    a.knobBottom = Color::rgb255(210, 210, 210);
    a.fieldBackground = Color::whiteColor();
    a.accent = Color::rgb255(0, 127, 234);
    return a;
}

Appearance Appearance::dark()
{
    Appearance a;
    a.tableBackground = Color::rgb255(22, 22, 24);
    a.groupedTableBackground = Color::rgb255(22, 22, 24);
    a.cellBackground = Color::rgb255(34, 34, 37);
    a.groupedCellFill = Color::rgb255(34, 34, 37);
    a.groupedCellBorder = Color::rgb255(58, 58, 62);
    a.separator = Color::rgb255(50, 50, 54);
    a.text = Color::rgb255(232, 232, 235);
    a.detailText = Color::rgb255(150, 150, 155);
    a.plainHeaderBackground = Color::rgb255(58, 64, 74, 0.95);
    a.groupedHeaderText = Color::rgb255(170, 175, 190);
    a.groupedHeaderShadow = Color::colorWithWhiteAlpha(0, 0.6);
    a.valueText = Color::rgb255(120, 170, 230);
    a.controlFace = Color::rgb255(58, 58, 62);
    a.controlText = Color::rgb255(232, 232, 235);
    a.controlBorder = Color::rgb255(14, 14, 16);
    a.knobTop = Color::rgb255(120, 120, 125);
    a.knobBottom = Color::rgb255(84, 84, 88);
    a.fieldBackground = Color::rgb255(34, 34, 37);
    a.accent = Color::rgb255(24, 96, 176);
    return a;
}

// The reference is to the shared object itself: after setCurrent it shows the new colours, so a
// caller that needs the old ones must copy them first.
const Appearance& Appearance::current()
{
    return currentAppearance();
}

void Appearance::setCurrent(const Appearance& appearance)
{
    // Setting equal colours again neither raises the generation nor posts, so tables and views do
    // not redraw for nothing.
    if (appearance == currentAppearance())
        return;
    currentAppearance() = appearance;
    ++currentGeneration();
    fnd::NotificationCenter::defaultCenter().post(kChangedNotification);
}

// Counting starts at 1, so a view may keep 0 to mean that it has not shown any appearance yet.
std::uint64_t Appearance::generation()
{
    return currentGeneration();
}

} // namespace ui

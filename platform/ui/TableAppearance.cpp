/*
 * Holds the one set of table colours in use and announces its replacement. setCurrent stores the
 * new set and raises the generation before it posts, so observers already read the new colours and
 * number. Code that keeps something derived from the colours can compare generation() with the
 * number it saw last. light() and dark() build new values and leave the current set alone.
 */
#include "platform/ui/TableAppearance.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

namespace {

// A static inside a function is built on first use, so callers do not depend on the order in which
// static objects are initialised.
TableAppearance& currentAppearance()
{
    static TableAppearance appearance = TableAppearance::light();
    return appearance;
}

std::uint64_t& currentGeneration()
{
    static std::uint64_t generation = 1;
    return generation;
}

} // namespace

TableAppearance TableAppearance::light()
{
    TableAppearance a;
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
    return a;
}

TableAppearance TableAppearance::dark()
{
    TableAppearance a;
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
    return a;
}

// The reference is to the live set, which setCurrent overwrites in place; copy it to keep the old
// colours.
const TableAppearance& TableAppearance::current()
{
    return currentAppearance();
}

void TableAppearance::setCurrent(const TableAppearance& appearance)
{
    // An equal set neither raises the generation nor posts.
    if (appearance == currentAppearance())
        return;
    currentAppearance() = appearance;
    ++currentGeneration();
    fnd::NotificationCenter::defaultCenter().post(kChangedNotification);
}

std::uint64_t TableAppearance::generation()
{
    return currentGeneration();
}

} // namespace ui

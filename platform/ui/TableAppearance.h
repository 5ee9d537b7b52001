#pragma once

#include "platform/ui/Color.h"

#include <QString>

#include <cstdint>

namespace ui {

// The colours of the standard table look: plain and grouped rows, their standard labels and
// the tables' own backgrounds, wherever a screen leaves them at their defaults. As the phone's
// light and dark appearance, one of them holds for the whole application: rows made earlier
// take the new colours the next time their table shows them, and a table on screen redraws its
// rows at once (a colour a screen set itself is never touched).
struct TableAppearance {
    Color tableBackground;
    Color groupedTableBackground;
    Color cellBackground;
    Color groupedCellFill;
    Color groupedCellBorder;
    Color separator;
    Color text;
    Color detailText;
    // The band behind a plain table's section titles (white text).
    Color plainHeaderBackground;
    // The titles a grouped table gives its sections, and their shadow.
    Color groupedHeaderText;
    Color groupedHeaderShadow;
    // The blue-grey of a value row's value and of the small labels of the two-column rows.
    Color valueText;

    static TableAppearance light();
    static TableAppearance dark();

    static const TableAppearance& current();
    // Announces the change (kChangedNotification on the default centre) when the colours differ.
    static void setCurrent(const TableAppearance& appearance);
    // Grows with every change, so that a view can tell whether it still shows the current one.
    static std::uint64_t generation();

    bool operator==(const TableAppearance& other) const = default;

    static inline const QString kChangedNotification = QStringLiteral("ui.TableAppearanceChanged");
};

} // namespace ui

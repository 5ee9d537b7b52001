#pragma once

#include "platform/ui/Color.h"

#include <QString>

#include <cstdint>

namespace ui {

// The colours of the platform's standard views wherever a screen leaves them at their defaults:
// plain and grouped rows, their standard labels and the tables' own backgrounds, the action
// sheets' buttons, the switches and the toolkit's own dialogs. As the phone's light and dark
// appearance, one of them holds for the whole application: rows made earlier take the new
// colours the next time their table shows them, a table on screen redraws its rows at once (a
// colour a screen set itself is never touched), and the controls draw with the appearance that
// holds when they draw.
struct Appearance {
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
    // The face of a standard control: an action sheet's plain buttons, a switch's track while
    // it is off, a dialog's window and buttons; with its text and its outline.
    Color controlFace;
    Color controlText;
    Color controlBorder;
    // A switch's knob, lit from above: its top and bottom colours.
    Color knobTop;
    Color knobBottom;
    // What the user fills in or picks from: the lists and fields of a dialog.
    Color fieldBackground;
    // A switch that is on, a chosen file.
    Color accent;

    static Appearance light();
    static Appearance dark();

    static const Appearance& current();
    // Announces the change (kChangedNotification on the default centre) when the colours differ.
    static void setCurrent(const Appearance& appearance);
    // Grows with every change, so that a view can tell whether it still shows the current one.
    static std::uint64_t generation();

    bool operator==(const Appearance& other) const = default;

    static inline const QString kChangedNotification = QStringLiteral("ui.AppearanceChanged");
};

} // namespace ui

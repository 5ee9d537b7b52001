#pragma once

#include <QtGlobal>

namespace ui {

// A run of UTF-16 code units in a text: where it starts and how many units it covers.
// Text-input delegates receive the range a keystroke or paste replaces.
struct Range {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const Range& other) const = default;
};

inline Range makeRange(qsizetype location, qsizetype length)
{
    return Range{location, length};
}

} // namespace ui

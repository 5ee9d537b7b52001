#pragma once

#include "platform/ui/Range.h"

#include <QString>

class QKeyEvent;

namespace ui {

// What a key press would do to a text: replace `range` (UTF-16 units) by `replacement`.
// `isEdit` is false for keys that do not change the text (moves, shortcuts, return).
struct TextEdit {
    bool isEdit = false;
    Range range;
    QString replacement;
};

// `text` is the current text, `cursor` the insertion point, `selection` the selected range
// (length 0 when none); `multiline` lets return insert a line break.
TextEdit textEditForKey(const QKeyEvent* event, const QString& text, qsizetype cursor, const Range& selection,
                        bool multiline);

} // namespace ui

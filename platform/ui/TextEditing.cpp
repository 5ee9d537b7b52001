/*
 * Turns one key press into the edit it asks for without touching the text itself: the caller gets
 * a range and a replacement, or isEdit false when nothing is to change. Paste and cut are matched
 * first, then the deleting and return keys, and whatever is left counts as typing if it is
 * printable.
 */
#include "platform/ui/TextEditing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace ui {

TextEdit textEditForKey(const QKeyEvent* event, const QString& text, qsizetype cursor, const Range& selection,
                        bool multiline)
{
    TextEdit edit;
    const Range target = selection.length > 0 ? selection : Range{cursor, 0};
    if (event->matches(QKeySequence::Paste)) {
        const QString pasted = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
        // A one-line text takes no line breaks, so each becomes a blank: "a\nb" is pasted as "a
        // b".
        edit = {true, target, multiline ? pasted : QString(pasted).replace(QLatin1Char('\n'), QLatin1Char(' '))};
        return edit;
    }
    if (event->matches(QKeySequence::Cut)) {
        if (selection.length > 0)
            edit = {true, selection, QString()};
        return edit;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (selection.length > 0) {
            edit = {true, selection, QString()};
        } else if (cursor > 0) {
            // A character outside the basic plane is two UTF-16 units.
            const qsizetype length = cursor > 1 && text.at(cursor - 1).isLowSurrogate() && text.at(cursor - 2).isHighSurrogate() ? 2 : 1;
            edit = {true, Range{cursor - length, length}, QString()};
        }
        return edit;
    case Qt::Key_Delete:
        if (selection.length > 0) {
            edit = {true, selection, QString()};
        } else if (cursor < text.size()) {
            // For "a" followed by an emoji of two units, the cursor at 1 gives the range {1, 2},
            // so no half of the pair stays behind.
            const qsizetype length = cursor + 1 < text.size() && text.at(cursor).isHighSurrogate() ? 2 : 1;
            edit = {true, Range{cursor, length}, QString()};
        }
        return edit;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (multiline)
            edit = {true, target, QStringLiteral("\n")};
        return edit;
    default:
        break;
    }
    // Control characters and combinations with Ctrl or Meta must not end up in the text, but a tab
    // may.
    const QString typed = event->text();
    if (typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return edit;
    for (QChar c : typed)
        if (!c.isPrint() && c != QLatin1Char('\t'))
            return edit;
    edit = {true, target, typed};
    return edit;
}

} // namespace ui

/*
 * Puts a frameless line edit in charge of a text field's typing while the owning TextField decides
 * what is allowed. Keys and committed input method text are turned into a range and a replacement,
 * put to the owner, applied, and then reported back. Escape and return go to the owner as events
 * of their own. Once the owner is gone, plain QLineEdit behaviour is left.
 */
#include "platform/ui/TextFieldEditor.h"

#include "platform/ui/TextEditing.h"
#include "platform/ui/TextField.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace ui {

TextFieldEditor::TextFieldEditor(TextField* owner) : owner_(owner)
{
    setFrame(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px; }"));
    setTextMargins(0, 0, 0, 0);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void TextFieldEditor::keyPressEvent(QKeyEvent* event)
{
    if (!owner_) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        QPointer<TextField> owner = owner_;
        owner->escapeKeyPressed();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPointer<TextField> owner = owner_;
        owner->returnKeyPressed();
        event->accept();
        return;
    }
    Range selection;
    if (hasSelectedText())
        selection = Range{selectionStart(), selectedText().size()};
    const TextEdit edit = textEditForKey(event, text(), cursorPosition(), selection, false);
    // Keys that edit nothing, such as cursor movement, fall through to QLineEdit at the end.
    if (edit.isEdit) {
        if (!owner_->shouldChangeCharacters(edit.range, edit.replacement)) {
            event->accept();
            return;
        }
        // Applied by hand so that exactly the change the delegate approved is made.
        QString updated = text();
        updated.replace(edit.range.location, edit.range.length, edit.replacement);
        // A change that would pass the maximum length is dropped whole, not cut to fit.
        if (maxLength() > 0 && updated.size() > maxLength())
            return;
        setText(updated);
        // setText leaves the cursor at the end, so it is placed afterwards: "ab" put in at 2
        // leaves it at 4.
        setCursorPosition(int(edit.range.location + edit.replacement.size()));
        owner_->textDidChangeByUser();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextFieldEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Text still being composed has no commit string and needs no approval.
    if (!owner_ || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    Range range{cursorPosition(), 0};
    if (hasSelectedText())
        range = Range{selectionStart(), selectedText().size()};
    if (!owner_->shouldChangeCharacters(range, event->commitString())) {
        event->accept();
        return;
    }
    // QLineEdit may cut or refuse the commit, so only a real difference is reported.
    const QString before = text();
    QLineEdit::inputMethodEvent(event);
    if (text() != before)
        owner_->textDidChangeByUser();
}

void TextFieldEditor::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus that returns with the window or after a popup does not start editing.
    if (owner_ && !owner_->isFirstResponder() && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason) {
        QPointer<TextFieldEditor> self(this);
        if (!owner_->becomeFirstResponder() && self)
            clearFocus();
    }
}

} // namespace ui

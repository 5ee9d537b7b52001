/*
 * Connects a Qt text browser to the TextView that owns it, so that user edits need the view's
 * approval. A key press or committed input method text becomes a range and a replacement; the view
 * may refuse it, and is told once the document has changed. Read-only views skip this path and
 * keep the browser's own handling. Gaining focus asks an editable view to become first responder,
 * and focus is given up if it declines.
 */
#include "platform/ui/TextViewEditor.h"

#include "platform/ui/TextEditing.h"
#include "platform/ui/TextView.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace ui {

TextViewEditor::TextViewEditor(TextView* owner) : owner_(owner)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; }"));
    // The browser must not follow links itself; a click still emits anchorClicked, which the view
    // handles.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    document()->setDocumentMargin(8);
}

void TextViewEditor::keyPressEvent(QKeyEvent* event)
{
    if (!owner_ || isReadOnly()) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    const QTextCursor cursor = textCursor();
    Range selection;
    if (cursor.hasSelection())
        selection = Range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    const TextEdit edit = textEditForKey(event, toPlainText(), cursor.position(), selection, true);
    if (!edit.isEdit) {
        QTextBrowser::keyPressEvent(event);
        return;
    }
    // Accepted before asking, so a refused key is used up too and does not travel on to a parent.
    event->accept();
    if (!owner_->shouldChangeText(edit.range, edit.replacement))
        return;
    QTextCursor change = textCursor();
    change.setPosition(int(edit.range.location));
    change.setPosition(int(edit.range.end()), QTextCursor::KeepAnchor);
    // Inserting over the selected range replaces it; an empty replacement just deletes.
    change.insertText(edit.replacement);
    setTextCursor(change);
    owner_->textDidChangeByUser();
}

void TextViewEditor::inputMethodEvent(QInputMethodEvent* event)
{
    // Composition without a commit string is only a preview, so it is not put to the view.
    if (!owner_ || isReadOnly() || event->commitString().isEmpty()) {
        QTextBrowser::inputMethodEvent(event);
        return;
    }
    const QTextCursor cursor = textCursor();
    Range range{cursor.position(), 0};
    if (cursor.hasSelection())
        range = Range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    if (!owner_->shouldChangeText(range, event->commitString())) {
        event->accept();
        return;
    }
    QTextBrowser::inputMethodEvent(event);
    owner_->textDidChangeByUser();
}

void TextViewEditor::focusInEvent(QFocusEvent* event)
{
    QTextBrowser::focusInEvent(event);
    // Focus restored by window activation or a closing popup does not begin editing.
    if (owner_ && owner_->isEditable() && !owner_->isFirstResponder() && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason) {
        QPointer<TextViewEditor> self(this);
        if (!owner_->becomeFirstResponder() && self)
            clearFocus();
    }
}

} // namespace ui

/*
 * Shows and edits multi-line text by embedding a Qt editor in the view through a graphics proxy.
 * The view keeps its own copy of the text and look, and the setters push them into the editor
 * through one refresh. User edits go the other way: the editor asks for approval, changes its
 * document, and reports back so that the copy is renewed. Gaining or losing first responder status
 * moves Qt's focus, informs the keyboard, then tells the delegate and posts a notification.
 */
#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextViewEditor.h"
#include "platform/ui/Touch.h"

#include <QAbstractTextDocumentLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

namespace ui {

TextView::TextView(const QRectF& frame) : View(frame)
{
    setBackgroundColor(Color::whiteColor());
    editor_ = new TextViewEditor(this);
    proxy_ = new QGraphicsProxyWidget(layer());
    proxy_->setWidget(editor_);
    // Keeps the editor beneath sibling items that have the default z value of 0.
    proxy_->setZValue(-0.5);
    QPointer<TextView> self(this);
    QObject::connect(editor_, &QTextBrowser::anchorClicked, editor_, [self](const QUrl& url) {
        if (self)
            self->linkActivated(url);
    });
    QObject::connect(editor_, &QTextEdit::cursorPositionChanged, editor_, [self] {
        // Only selection changes during editing are passed on; those caused by refreshDocument
        // replacing the content are held back by settingText_.
        if (self && self->editing_ && !self->settingText_)
            if (auto d = self->delegate_.lock())
                d->textViewDidChangeSelection(self);
    });
    refreshDocument();
}

TextView::~TextView()
{
    // The base method is called directly so that the delegate is not asked: a refusal could not
    // stop the destruction.
    if (isFirstResponder())
        Responder::resignFirstResponder();
}

QTextEdit* TextView::textEdit() const
{
    return editor_;
}

QString TextView::text() const
{
    return text_;
}

void TextView::setText(const QString& text)
{
    // Setting the same text again leaves the cursor and the undo history alone.
    if (text == text_)
        return;
    text_ = text;
    refreshDocument();
}

void TextView::setFont(const Font& font)
{
    // A null font selects the 12 point system font, so font_ is never null after this call.
    font_ = font.isNull() ? Font::systemFontOfSize(12) : font;
    refreshDocument();
}

void TextView::setTextColor(const Color& color)
{
    textColor_ = color.isValid() ? color : Color::blackColor();
    refreshDocument();
}

void TextView::setTextAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    refreshDocument();
}

void TextView::setEditable(bool editable)
{
    editable_ = editable;
    if (!editable && isFirstResponder())
        resignFirstResponder();
    refreshDocument();
}

void TextView::setDataDetectorTypes(DataDetectorTypes types)
{
    detectorTypes_ = types;
    refreshDocument();
}

// Escapes the text piece by piece, since escaping the finished string would also destroy the tags
// added here. Plain stretches and links alternate, with last marking the end of what has been
// written.
QString TextView::htmlWithLinks(const QString& text)
{
    static const QRegularExpression url(QStringLiteral(R"((https?://|www\.)[^\s<>"]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString html;
    qsizetype last = 0;
    auto it = url.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString link = match.captured(0);
        // Punctuation that ends a sentence is not part of the address.
        while (!link.isEmpty() && QStringLiteral(".,;:!?)'").contains(link.back()))
            link.chop(1);
        html += text.mid(last, match.capturedStart(0) - last).toHtmlEscaped();
        // An address without a scheme would be taken as a relative link, so one is added to the
        // target but not to the visible text.
        const QString href = link.startsWith(QStringLiteral("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + link : link;
        // Both values go in with one arg call, so a %1 inside an address is not taken for a
        // placeholder.
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), link.toHtmlEscaped());
        // Counts the trimmed link, not the whole match. A match of 12 characters at 4 that ends in
        // a full stop gives a link of 11, so last becomes 15 and the full stop is written with the
        // next plain stretch.
        last = match.capturedStart(0) + link.size();
    }
    html += text.mid(last).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

// Brings the editor in line with the stored text, font, colour, alignment and mode. The setters
// call it after storing their value, and settingText_ stays set until the document is complete.
void TextView::refreshDocument()
{
    settingText_ = true;
    editor_->setReadOnly(!editable_);
    editor_->setFont(font_.qFont());
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Text, textColor_.qColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(palette);
    // Links are shown only in read-only text, because the document then holds HTML made from text_
    // rather than the plain text itself.
    const bool links = !editable_ && detectorTypes_.testFlag(DataDetectorType::Link);
    editor_->setTextInteractionFlags(editable_ ? Qt::TextEditorInteraction
                                               : (links ? Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse
                                                        : Qt::TextSelectableByMouse));
    if (links) {
        // The style sheet must come before setHtml, as it affects only HTML that is set after it.
        editor_->document()->setDefaultStyleSheet(
            QStringLiteral("body { color: %1; } a { color: #2a5db0; }").arg(textColor_.qColor().name()));
        editor_->setHtml(htmlWithLinks(text_));
    } else if (editor_->toPlainText() != text_ || editor_->document()->toPlainText() != text_) {
        editor_->setPlainText(text_);
    }
    QTextOption option = editor_->document()->defaultTextOption();
    option.setAlignment(alignment_ == TextAlignment::Center ? Qt::AlignHCenter
                        : alignment_ == TextAlignment::Right ? Qt::AlignRight
                                                             : Qt::AlignLeft);
    editor_->document()->setDefaultTextOption(option);
    // A block's own alignment wins over the document's default, so the existing blocks are set as
    // well.
    for (QTextBlock block = editor_->document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(option.alignment());
        cursor.setBlockFormat(format);
    }
    settingText_ = false;
    setNeedsLayout();
}

void TextView::linkActivated(const QUrl& url)
{
    Application::sharedApplication().openURL(url);
}

Range TextView::selectedRange() const
{
    const QTextCursor cursor = editor_->textCursor();
    return Range{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::setSelectedRange(const Range& range)
{
    QTextCursor cursor = editor_->textCursor();
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less. For "abc" it is 4 and positions run from 0 to 3; a range from 2 to 7 therefore selects
    // from 2 to 3.
    const int length = int(editor_->document()->characterCount()) - 1;
    cursor.setPosition(std::clamp(int(range.location), 0, length));
    cursor.setPosition(std::clamp(int(range.end()), 0, length), QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
}

void TextView::scrollRangeToVisible(const Range& range)
{
    // Works through the editor's own cursor: it is placed at the start of the range, and the saved
    // cursor is put back with its selection. The length of the range plays no part.
    QTextCursor cursor = editor_->textCursor();
    cursor.setPosition(std::clamp(int(range.location), 0, int(editor_->document()->characterCount()) - 1));
    const QTextCursor keep = editor_->textCursor();
    editor_->setTextCursor(cursor);
    editor_->ensureCursorVisible();
    editor_->setTextCursor(keep);
}

QSizeF TextView::contentSize() const
{
    const QSizeF doc = editor_->document()->documentLayout()->documentSize();
    return QSizeF(bounds().width(), std::ceil(doc.height()));
}

QPointF TextView::contentOffset() const
{
    return QPointF(editor_->horizontalScrollBar()->value(), editor_->verticalScrollBar()->value());
}

void TextView::setContentOffset(const QPointF& offset)
{
    editor_->horizontalScrollBar()->setValue(int(offset.x()));
    editor_->verticalScrollBar()->setValue(int(offset.y()));
}

void TextView::layoutSubviews()
{
    const QRectF b = bounds();
    proxy_->setGeometry(b);
    // Widget sizes are whole numbers, so a width of 100.4 becomes 101 and the editor does not fall
    // short of the view.
    editor_->setFixedSize(int(std::ceil(b.width())), int(std::ceil(b.height())));
}

bool TextView::canBecomeFirstResponder() const
{
    return editable_ && window() != nullptr;
}

bool TextView::becomeFirstResponder()
{
    // An active view answers at once, without asking the delegate a second time.
    if (isFirstResponder())
        return true;
    if (!canBecomeFirstResponder())
        return false;
    if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(this))
        return false;
    // The hand-off is closed whether or not the responder change succeeds.
    Keyboard::shared().beginHandOff();
    const bool became = Responder::becomeFirstResponder();
    Keyboard::shared().endHandOff();
    return became;
}

bool TextView::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    if (auto d = delegate_.lock(); d && !d->textViewShouldEndEditing(this))
        return false;
    return Responder::resignFirstResponder();
}

void TextView::didBecomeFirstResponder()
{
    QPointer<TextView> self(this);
    // Set before focus moves, so that selection changes caused by the focus already count as
    // editing.
    editing_ = true;
    if (QGraphicsScene* scene = layer()->scene())
        scene->setFocusItem(proxy_, Qt::OtherFocusReason);
    editor_->setFocus(Qt::OtherFocusReason);
    Keyboard::shared().inputDidBecomeFirstResponder(this);
    if (auto d = delegate_.lock())
        d->textViewDidBeginEditing(this);
    // The delegate may have deleted the view, so the pointer is checked before the notification is
    // posted.
    if (self)
        fnd::NotificationCenter::defaultCenter().post(TextViewTextDidBeginEditingNotification, this);
}

void TextView::didResignFirstResponder()
{
    QPointer<TextView> self(this);
    editing_ = false;
    // Scene focus is cleared only if the proxy still has it, so an item that has already taken it
    // keeps it.
    if (QGraphicsScene* scene = layer()->scene(); scene && scene->focusItem() == proxy_)
        scene->setFocusItem(nullptr);
    editor_->clearFocus();
    Keyboard::shared().inputDidResignFirstResponder(this);
    if (auto d = delegate_.lock())
        d->textViewDidEndEditing(this);
    if (self)
        fnd::NotificationCenter::defaultCenter().post(TextViewTextDidEndEditingNotification, this);
}

bool TextView::shouldChangeText(const Range& range, const QString& replacement)
{
    // An edit that arrives before editing has begun starts it first; if that is refused, so is the
    // edit.
    if (!editing_ && !becomeFirstResponder())
        return false;
    if (auto d = delegate_.lock())
        return d->textViewShouldChangeTextInRangeReplacementText(this, range, replacement);
    return true;
}

void TextView::textDidChangeByUser()
{
    QPointer<TextView> self(this);
    // The copy is renewed before the delegate hears of the change, so text() gives it the new
    // content.
    text_ = editor_->toPlainText();
    if (auto d = delegate_.lock())
        d->textViewDidChange(this);
    if (self)
        fnd::NotificationCenter::defaultCenter().post(TextViewTextDidChangeNotification, this);
}

void TextView::touchesEndedWithEvent(const TouchSet& touches, Event*)
{
    // Only a touch that ends inside the view starts editing, so sliding off it cancels the tap.
    if (editable_ && !touches.empty() && bounds().contains(touches.front()->locationInView(this)) && !isFirstResponder())
        becomeFirstResponder();
}

} // namespace ui

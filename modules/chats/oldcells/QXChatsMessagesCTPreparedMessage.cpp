/*
 * Turns a raw message into text with inline emoticon pictures and lays it out at a given width.
 * The constructor fixes the text and the picture positions, and markURLs adds the address ranges;
 * both count characters of text(), as the layout does, so they can be compared directly.
 * Measuring, hit testing and drawing each build the layout anew through layoutForWidth, which
 * keeps their line breaks equal for equal width and font.
 */
#include "modules/chats/oldcells/QXChatsMessagesCTPreparedMessage.h"

#include "platform/ui/LinkLabel.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

QXChatsMessagesCTPreparedMessage::QXChatsMessagesCTPreparedMessage(const QString& message,
                                                                   const QRegularExpression& emotsRegex,
                                                                   const QHash<QString, ui::Image>& emotsDict)
{
    origMessage_ = message;
    origMessage_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    origMessage_.remove(QChar(0));
    text_ = origMessage_;
    // A message with an address keeps its codes as plain text, so no code inside the address is
    // replaced. An empty pattern, which prepareMessage of the cell passes, ends here too.
    if (emotsRegex.pattern().isEmpty() || !emotsRegex.isValid() || !ui::LinkLabel::linkRangesInText(text_).isEmpty())
        return;
    QString out;
    qsizetype last = 0;
    bool onlyEmoticons = true;
    auto matches = emotsRegex.globalMatch(origMessage_);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const auto found = emotsDict.constFind(match.captured());
        // A code without a picture leaves `last` where it is, so it is copied as ordinary text
        // with the next piece.
        if (found == emotsDict.cend())
            continue;
        const QString before = origMessage_.mid(last, match.capturedStart() - last);
        onlyEmoticons = onlyEmoticons && before.isEmpty();
        out += before;
        // The key is the position in the new text: in "a :) b :)" the codes start at 2 and 7, but
        // the pictures get the keys 2 and 6.
        runs_.insert(out.size(), std::make_shared<QXChatsMessagesCTRunDelegate>(*found));
        out += kObjectReplacement;
        last = match.capturedEnd();
    }
    const QString rest = origMessage_.mid(last);
    out += rest;
    if (!runs_.isEmpty() && onlyEmoticons && rest.isEmpty())
        out += QLatin1Char(' ');
    text_ = out;
}

void QXChatsMessagesCTPreparedMessage::markURLs()
{
    if (urlsProcessed_)
        return;
    urlRanges_ = ui::LinkLabel::linkRangesInText(text_);
    urlsProcessed_ = true;
}

std::unique_ptr<QTextLayout> QXChatsMessagesCTPreparedMessage::layoutForWidth(qreal width, const ui::Font& font) const
{
    // The layout gives U+FFFC no width of its own, so each emoticon is laid out as a no-break
    // space widened (or narrowed) by letter spacing to its picture's width; positions stay.
    QString laidOut = text_;
    // One character replaces one character, so the keys of runs_ stay valid in the layout.
    laidOut.replace(kObjectReplacement, kEmoticonStandIn);
    auto layout = std::make_unique<QTextLayout>(laidOut, font.qFont());
    const QFontMetricsF metrics(font.qFont());
    QList<QTextLayout::FormatRange> formats;
    for (auto it = runs_.cbegin(); it != runs_.cend(); ++it) {
        QTextLayout::FormatRange format;
        format.start = int(it.key());
        format.length = 1;
        format.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // A picture 20 wide and a blank 4 wide give a spacing of 16.
        format.format.setFontLetterSpacing(it.value()->width() - metrics.horizontalAdvance(kEmoticonStandIn));
        formats.append(format);
    }
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width decides which characters the line holds, so it is set before the line's range
        // and ascent are read.
        line.setLineWidth(width);
        qreal ascent = line.ascent();
        for (auto it = runs_.cbegin(); it != runs_.cend(); ++it)
            if (it.key() >= line.textStart() && it.key() < line.textStart() + line.textLength())
                ascent = std::max(ascent, it.value()->ascent());
        // A tall emoticon pushes its line's baseline down.
        line.setPosition(QPointF(0, height + ascent - line.ascent()));
        // With a text ascent of 12, a descent of 3 and a picture ascent of 20, the line is placed
        // 8 lower and the next one starts 23 below this one's start.
        height += ascent + line.descent();
    }
    layout->endLayout();
    return layout;
}

QSizeF QXChatsMessagesCTPreparedMessage::suggestedSizeForWidth(qreal width, const ui::Font& font) const
{
    const auto layout = layoutForWidth(width, font);
    qreal height = 0;
    if (layout->lineCount() > 0) {
        // The last line's position already includes the room tall emoticons took above it, so its
        // bottom edge is the whole height.
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        height = last.y() + last.height();
    }
    return {width, std::ceil(height)};
}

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
    if (emotsRegex.pattern().isEmpty() || !emotsRegex.isValid() || ui::LinkLabel::addressPattern().match(text_).hasMatch())
        return;
    QString out;
    qsizetype last = 0;
    bool onlyEmoticons = true;
    auto matches = emotsRegex.globalMatch(origMessage_);
    while (matches.hasNext()) {
        const auto match = matches.next();
        const auto found = emotsDict.constFind(match.captured());
        if (found == emotsDict.cend())
            continue;
        const QString before = origMessage_.mid(last, match.capturedStart() - last);
        onlyEmoticons = onlyEmoticons && before.isEmpty();
        out += before;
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

QSizeF QXChatsMessagesCTPreparedMessage::suggestedSizeForWidth(qreal width, const ui::Font& font) const
{
    QTextLayout layout(text_, font.qFont());
    // Each emoticon takes its picture's width: the replacement glyph is widened (or narrowed)
    // by letter spacing to it.
    const QFontMetricsF metrics(font.qFont());
    QList<QTextLayout::FormatRange> formats;
    for (auto it = runs_.cbegin(); it != runs_.cend(); ++it) {
        QTextLayout::FormatRange format;
        format.start = int(it.key());
        format.length = 1;
        format.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.format.setFontLetterSpacing(it.value()->width() - metrics.horizontalAdvance(kObjectReplacement));
        formats.append(format);
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        qreal lineHeight = line.height();
        for (auto it = runs_.cbegin(); it != runs_.cend(); ++it)
            if (it.key() >= line.textStart() && it.key() < line.textStart() + line.textLength())
                lineHeight = std::max(lineHeight, it.value()->ascent() + line.descent());
        height += lineHeight;
    }
    layout.endLayout();
    return {width, std::ceil(height)};
}

// Input: byte 0 picks the width (1 to 511 points, with 320 and 480 among them), byte 1 the
// emoticons preference (its value mod 3) and how the rest is read (bit 2 set: UTF-16, else
// UTF-8); the rest is a chat text. It is refactored with the bundled table and its lines
// measured. Every piece fits the width or is one character, holds no whitespace, and the
// pieces with the emoticon codes, in order, give back the text without its whitespace; the web
// addresses a piece shows lie inside it.
#include "accounts/QXPreferences.h"
#include "fuzz/driver/OffscreenApplication.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXTextMeasure.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The whitespace the matcher knows, found on a copy where lone surrogates stand as
// replacement characters (the matcher refuses them).
QString withoutWhitespace(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s"));
    QString subject = text;
    for (qsizetype i = 0; i < subject.size(); ++i) {
        if (subject[i].isHighSurrogate() && i + 1 < subject.size() && subject[i + 1].isLowSurrogate())
            ++i;
        else if (subject[i].isSurrogate())
            subject[i] = QChar::ReplacementCharacter;
    }
    QString kept;
    qsizetype from = 0;
    QRegularExpressionMatchIterator matches = whitespace.globalMatch(subject);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        kept += text.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
    }
    kept += text.mid(from);
    return kept;
}

bool isOneCharacter(const QString& piece)
{
    return piece.size() == 1 || (piece.size() == 2 && piece[0].isHighSurrogate() && piece[1].isLowSurrogate());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    if (size < 2)
        return 0;

    const qreal width = data[0] == 255 ? 320 : data[0] == 254 ? 480 : 1 + 2 * qreal(data[0]);
    QXPreferences::sharedPreferences()->setEmoticonsType(data[1] % 3);
    const char* bytes = reinterpret_cast<const char*>(data + 2);
    const qsizetype length = qsizetype(size - 2);
    const QString text = (data[1] & 4) ? QString(reinterpret_cast<const QChar*>(bytes), length / 2)
                                       : QString::fromUtf8(bytes, length);

    const auto source = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
    source->clearCaches();
    const auto refactored = source->refactoredTextForWidth(text, width);
    const ui::Font font = QXEmoticonsLabelDataSource::refactoringFont();
    const QXTextMeasure measure(font);
    const qreal fitted = QXEmoticonsLabelDataSource::adjustedWidth(width);

    const QString expected = withoutWhitespace(text);
    qsizetype at = 0;
    qsizetype lines = 1;
    for (const QXRefactoredTextElement& element : *refactored) {
        if (element.isLineBreak()) {
            ++lines;
            continue;
        }
        const QString part = element.isEmoticon() ? element.emoticon->stringRepresentation() : element.text;
        if (part.isEmpty() || at + part.size() > expected.size())
            std::abort();
        const QStringView there = QStringView(expected).mid(at, part.size());
        if (element.isEmoticon() ? there.compare(part, Qt::CaseInsensitive) != 0 : there != part)
            std::abort();
        if (element.isText()) {
            // A piece's web addresses cover characters of the piece that stand in the address.
            for (const QXRefactoredLink& link : element.links) {
                if (link.from < 0 || link.length < 1 || link.from + link.length > part.size()
                    || !link.address.contains(QStringView(part).mid(link.from, link.length)))
                    std::abort();
            }
            if (withoutWhitespace(part) != part)
                std::abort();
            if (measure.widthOf(part) > fitted && !isOneCharacter(part))
                std::abort();
        }
        at += part.size();
    }
    if (at != expected.size())
        std::abort();

    const QList<qreal> heights = source->lineHeightsForRefactoredTextFontWidth(*refactored, font, width);
    if (heights.size() < lines)
        std::abort();
    return 0;
}

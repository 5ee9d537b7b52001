// Input: byte 0 says how the rest is read (bit 0 set: UTF-16, else UTF-8); the rest is a text
// as a chat line or a status description brings it. Its web addresses are found; each lies
// inside the text after the one before, holds no blank, begins with an address's start and
// ends with a character that may end one, and a tap on it opens the scheme written or "http";
// a blank put before the text moves them by one. On
// short texts they are those a reference pattern finds: the same rule written as a regular
// expression whose units are one character each (so it stays within the matcher's limits).
#include "platform/ui/AddressScanner.h"
#include "platform/ui/LinkLabel.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QList<ui::Range> referenceRanges(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("(?:(?:https?|mailto|file|qx):(?:/|\\x{FFFC}/)|www\\d{0,3}[.]|[a-z0-9.\\-]+[.][a-z]{2,4}/)"
                       "(?:[^\\s()<>]|\\((?:[^\\s()<>]|\\([^\\s()<>]+\\))*\\))+"
                       "(?:\\((?:[^\\s()<>]|\\([^\\s()<>]+\\))*\\)|[^\\s`!()\\[\\]{};:'\".,<>?«»“”‘’])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QList<ui::Range> ranges;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        ranges.append({match.capturedStart(), match.capturedLength()});
    }
    return ranges;
}

// Texts the reference reads as the scanner does: whole characters of the basic plane only
// (its digits and blanks are the scanner's) and no letter that folds to an ASCII one (the
// Kelvin sign, the long s).
bool isComparable(const QString& text)
{
    if (text.size() > 400)
        return false;
    for (const QChar c : text) {
        if (c.isSurrogate() || c.unicode() == 0x212A || c.unicode() == 0x017F)
            return false;
    }
    return true;
}

bool isBlank(QChar c)
{
    return c.isSpace() || c.unicode() == 0x180E;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    const QString text = (data[0] & 1) ? QString(reinterpret_cast<const QChar*>(bytes), length / 2)
                                       : QString::fromUtf8(bytes, length);

    const QList<ui::Range> ranges = ui::LinkLabel::linkRangesInText(text);
    static const QString closing = QStringLiteral("`!([]{};:'\".,<>?«»“”‘’");
    qsizetype after = 0;
    for (const ui::Range& range : ranges) {
        if (range.location < after || range.length < 2 || range.end() > text.size())
            std::abort();
        after = range.end();
        const QString address = text.mid(range.location, range.length);
        for (const QChar c : address) {
            if (isBlank(c))
                std::abort();
        }
        const bool www = address.startsWith(QLatin1String("www"), Qt::CaseInsensitive);
        const bool host = address.contains(QLatin1Char('/'));
        if (!ui::AddressScanner::beginsWithScheme(address) && !www && !host)
            std::abort();
        if (closing.contains(address.back()))
            std::abort();
        // A tap opens no scheme but the one written, or "http" for an address without one.
        const QUrl url = ui::LinkLabel::urlForAddress(address);
        const QString written = ui::AddressScanner::beginsWithScheme(address)
                                    ? address.left(address.indexOf(QLatin1Char(':'))).toLower()
                                    : QStringLiteral("http");
        if (url.isValid() && url.scheme() != written)
            std::abort();
    }

    QList<ui::Range> shifted = ui::LinkLabel::linkRangesInText(QLatin1Char(' ') + text);
    for (ui::Range& range : shifted)
        --range.location;
    if (shifted != ranges)
        std::abort();

    if (isComparable(text) && referenceRanges(text) != ranges)
        std::abort();
    return 0;
}

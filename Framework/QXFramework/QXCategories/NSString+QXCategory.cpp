/*
 * Escapes and unescapes text for forms and HTML, reads numbers out of text and computes digests.
 * Both percent functions share one table of form characters, and both digest functions share the
 * upper-case hexadecimal writer. The functions keep no state between calls except md5, which holds
 * a map of earlier results behind a mutex. Failure is told by the return value alone: a null text
 * from the percent decoder, 0 from the number readers.
 */
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include "platform/foundation/Digest.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <array>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <utility>

namespace {

// The characters a form value must never carry bare, with their escapes, in the order they
// are applied.
const std::array<std::pair<QLatin1StringView, QLatin1StringView>, 16> kFormEscapes = {{
    {QLatin1StringView("&"), QLatin1StringView("%26")},
    {QLatin1StringView("+"), QLatin1StringView("%2B")},
    {QLatin1StringView(","), QLatin1StringView("%2C")},
    {QLatin1StringView("/"), QLatin1StringView("%2F")},
    {QLatin1StringView(":"), QLatin1StringView("%3A")},
    {QLatin1StringView(";"), QLatin1StringView("%3B")},
    {QLatin1StringView("="), QLatin1StringView("%3D")},
    {QLatin1StringView("?"), QLatin1StringView("%3F")},
    {QLatin1StringView("@"), QLatin1StringView("%40")},
    {QLatin1StringView(" "), QLatin1StringView("%20")},
    {QLatin1StringView("\t"), QLatin1StringView("%09")},
    {QLatin1StringView("#"), QLatin1StringView("%23")},
    {QLatin1StringView("<"), QLatin1StringView("%3C")},
    {QLatin1StringView(">"), QLatin1StringView("%3E")},
    {QLatin1StringView("\""), QLatin1StringView("%22")},
    {QLatin1StringView("\n"), QLatin1StringView("%0A")},
}};

// Gives -1 for anything but a hexadecimal digit, which lets the percent decoder tell a malformed
// escape from a zero digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString upperHex(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex().toUpper());
}

} // namespace

QString qxStringByAddingPercentEscapes(const QString& text)
{
    // Everything outside the unreserved set and a few harmless marks is escaped, which covers
    // the whole table of form characters.
    QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*")));
    // The escapes consist of "%" and hexadecimal digits, none of which is a table character, so
    // this pass cannot escape anything twice.
    for (const auto& [character, escape] : kFormEscapes)
        escaped.replace(character, escape, Qt::CaseInsensitive);
    return escaped;
}

QString qxStringByReplacingPercentEscapes(const QString& text)
{
    QString partly = text;
    // "%25" is not in the table, so a literal percent sign waits for the byte loop below: "%2526"
    // passes through here unchanged and ends as "%26", not as "&".
    for (const auto& [character, escape] : kFormEscapes)
        partly.replace(escape, character, Qt::CaseInsensitive);

    const QByteArray bytes = partly.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        // Both digits must still be there: "100%" and "%4" make the whole result null.
        if (i + 2 >= bytes.size())
            return {};
        const int high = hexValue(bytes[i + 1]);
        const int low = hexValue(bytes[i + 2]);
        if (high < 0 || low < 0)
            return {};
        // "%C4" gives 12 * 16 + 4 = 196, one byte only. A character may need several escapes, as
        // "%C4%85" does, so the text is decoded after all bytes are collected.
        decoded.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
    // further call.
    QStringDecoder toUtf16(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString result = toUtf16(decoded);
    if (toUtf16.hasError())
        return {};
    // Null means failure to the caller, so an empty text that decoded properly is returned empty
    // but not null.
    if (result.isNull())
        result = QLatin1StringView("");
    return result;
}

QString qxStringByHTMLEscaping(const QString& text)
{
    QString escaped = text;
    // Run after the others, this would escape their entities again: "<" would end as "&amp;lt;".
    escaped.replace(QLatin1Char('&'), QLatin1StringView("&amp;"));
    escaped.replace(QLatin1Char('"'), QLatin1StringView("&quot;"));
    escaped.replace(QLatin1Char('<'), QLatin1StringView("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1StringView("&gt;"));
    return escaped;
}

QString qxStringByHTMLUnescaping(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    plain.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    plain.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    // Run first, this would turn "&amp;lt;" into "&lt;" and the next step into "<", where "&lt;"
    // is the right answer.
    plain.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    return plain;
}

bool isInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // toInt also takes forms that it would not print, so the number is written back and compared:
    // "007" comes back as "7" and fails.
    return ok && QString::number(value) == text;
}

std::uint64_t unsignedLongLongValueWithAutomaticBase(const QString& text)
{
    bool ok = false;
    // Base 0 lets the prefix choose: "0x1F" is 31 and "017" is 15. The whole text must parse, so
    // "12kg" gives 0.
    const std::uint64_t value = text.trimmed().toULongLong(&ok, 0);
    return ok ? value : 0;
}

int intValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Checked after each digit, so value stays far below the 64-bit limit however long the
        // text is. "-2147483648" also leaves here, with the exact result.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

std::uint64_t unsignedLongLongValue(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The byte array ends in a NUL, which stops the scans below without a length check.
    const QByteArray utf8 = text.toUtf8();
    const char* start = utf8.constData();
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    if (*start == '+')
        ++start;
    // A minus sign would wrap round to a huge number: a negative text holds no count.
    if (*start < '0' || *start > '9')
        return 0;
    return std::strtoull(start, nullptr, 10);
}

QString md5(const QString& text)
{
    if (text.isNull())
        return QString::fromLatin1("");

    // Guards the map only. It is released while the digest is computed, so two threads may work
    // out the same text; the second insert then stores an equal value.
    static std::mutex mutex;
    static QHash<QString, QString> digests;
    {
        std::lock_guard lock(mutex);
        const auto found = digests.constFind(text);
        if (found != digests.constEnd())
            return *found;
    }
    QByteArray utf8 = text.toUtf8();
    // Only the bytes before a NUL are hashed, while the map is keyed by the full text. sha256
    // hashes all bytes.
    const qsizetype nul = utf8.indexOf('\0');
    if (nul >= 0)
        utf8.truncate(nul);
    const QString digest = upperHex(fnd::md5(utf8));
    std::lock_guard lock(mutex);
    digests.insert(text, digest);
    return digest;
}

QString sha256(const QString& text)
{
    if (text.isNull())
        return QString::fromLatin1("");
    return upperHex(fnd::sha256(text.toUtf8()));
}

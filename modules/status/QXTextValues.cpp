/*
 * Reads flags and integers from text by hand, stopping at the first character that does not fit,
 * so whatever follows is ignored. Both readers start from one helper that skips blanks and a sign.
 */
#include "modules/status/QXTextValues.h"

#include <limits>

namespace {

// Answers the index of the first unread character, which is the text's size when nothing is left;
// `negative` may be null.
qsizetype skipBlanksAndSign(QStringView text, bool* negative)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (negative)
        *negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        if (negative)
            *negative = text[i] == u'-';
        ++i;
    }
    return i;
}

} // namespace

bool qxBoolValue(QStringView text)
{
    qsizetype i = skipBlanksAndSign(text, nullptr);
    while (i < text.size() && text[i] == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

qint64 qxIntegerValue(QStringView text)
{
    bool negative = false;
    qsizetype i = skipBlanksAndSign(text, &negative);
    constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const quint64 digit = quint64(text[i].unicode() - u'0');
        // Tested before multiplying, so `value` never passes 2^63: after 922337203685477580 a
        // digit 8 still fits, while a 9 overflows.
        if (value > (limit + 1 - digit) / 10) {
            overflow = true;
            break;
        }
        value = value * 10 + digit;
    }
    if (overflow || value > limit + (negative ? 1 : 0))
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // 2^63 does not fit a positive qint64, so the minimum is returned directly instead of being
    // negated.
    if (negative)
        return value == limit + 1 ? std::numeric_limits<qint64>::min() : -qint64(value);
    return qint64(value);
}

/*
 * Reads loosely typed JSON values into bounded integers and texts. Everything rests on
 * integerValue, which saturates instead of overflowing; the amount readers then narrow its answer
 * to the range of chips.
 */
#include "games/poker/PokerValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PokerValues {

qint64 integerValue(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Out of range stays at the ends rather than wrapping into a plausible amount.
        if (!std::isfinite(number))
            return 0;
        // As a double the largest qint64 rounds up to 2^63, which no longer fits, so equality must
        // be caught before the cast too.
        if (number >= double(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        if (number <= double(std::numeric_limits<qint64>::min()))
            return std::numeric_limits<qint64>::min();
        return qint64(number);
    }
    if (!value.isString())
        return 0;
    // Leading blanks, a sign and digits, as an integer read from text; the rest is ignored.
    const QString text = value.toString();
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 result = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i].unicode() - u'0';
        // Tested before multiplying, as signed overflow is undefined. With 922337203685477580 read
        // so far, a digit 7 still fits exactly, while an 8 returns the limit.
        if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

QString textValue(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(integerValue(value));
    return {};
}

bool isPresent(const QJsonValue& value)
{
    return value.isString() || value.isDouble();
}

qint64 amountValue(const QJsonValue& value)
{
    // "-5" becomes 0 and "2000000000" becomes 1000000000.
    return std::clamp(integerValue(value), qint64(0), kMaxAmount);
}

QString amountText(const QJsonValue& value)
{
    // An absent amount stays an empty text, distinct from a real "0".
    return isPresent(value) ? QString::number(amountValue(value)) : QString();
}

} // namespace PokerValues

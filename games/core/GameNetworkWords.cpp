/*
 * Converts between the protocol's JSON and plain values: one function escapes outgoing text, the
 * others read numbers strictly and give an empty result for what they cannot represent.
 */
#include "games/core/GameNetworkWords.h"

#include <cmath>

namespace GameNetworkWords {

QString jsonStringContent(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QString::asprintf("\\u%04x", unsigned(c.unicode()));
            else
                out += c;
        }
    }
    return out;
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 12 passes; 12.5 and 2^53 itself do not, since from there neighbouring integers share one
    // double.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) >= 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

QString textOrWholeNumber(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // 7 gives "7", while 7.5, true and null give empty text.
    const auto whole = wholeNumber(value);
    return whole ? QString::number(*whole) : QString();
}

} // namespace GameNetworkWords

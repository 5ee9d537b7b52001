#pragma once

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

// How the life feed reads the service's JSON: a value of another JSON type than the one a key
// should hold counts as absent, never as an error.
namespace qx_life {

inline std::optional<QString> stringOf(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The leading decimal integer of a text, as the service's texts read ("12", " 7", "6abc"); 0 when
// there is none. Clamped to 32 bits.
inline qint32 integerOfText(const QString& text)
{
    return intValue(text);
}

// A number, or a text read as an integer; 0 for anything else. Out-of-range numbers are
// clamped, never converted with undefined behaviour.
inline qint32 integerOf(const QJsonValue& value)
{
    if (value.isString())
        return integerOfText(value.toString());
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (std::isnan(number))
        return 0;
    if (number >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (number <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(number);
}

// The entry objects of a list that the service sends either as objects or as one-element
// arrays of an object ([obj] or [[obj], …]); further elements of an inner array are ignored.
template <class Build>
void forEachEntry(const QJsonArray& array, Build build)
{
    for (const QJsonValue& element : array) {
        if (element.isArray()) {
            const QJsonArray inner = element.toArray();
            if (!inner.isEmpty())
                build(inner.first());
        } else {
            build(element);
        }
    }
}

} // namespace qx_life

#pragma once

#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

// A number from a value of an outside dictionary: a number as it is, a text read as a 64-bit
// integer (leading white space and a sign allowed, reading stops at the first non-digit, no
// digits give 0, values beyond the range give the nearest limit), anything else invalid.
QVariant qxNumberWithObject(const QVariant& object);

// The number as a 64-bit integer when it is whole and inside that range, else none. The range
// is tested before converting: converting a double beyond it is undefined.
std::optional<qint64> qxWholeNumber(double number);

namespace qxnumber {

// A number as it was read, before it becomes anything: integers keep every digit.
struct Read {
    enum class Kind { Signed, Unsigned, Real } kind = Kind::Signed;
    qint64 signedValue = 0;
    quint64 unsignedValue = 0;
    double realValue = 0;
    // A decimal text whose whole part needs more than 64 bits: as a double it may round onto
    // the edge of a 64-bit range, so no integer type takes it.
    bool wholePartBeyond64Bits = false;
};

// A number value, or a text that is wholly a decimal number (white space around it allowed);
// none for anything else (a Boolean, a list, a text with more than a number in it).
std::optional<Read> read(const QVariant& value);

} // namespace qxnumber

// Every time and count read from a server, a page or a file goes through here, where it is read:
// the number (or decimal text) as the type T it becomes, when it is finite, inside T's range and
// inside [minimum, maximum]; none otherwise, and the caller refuses it as it refuses any bad value.
// So NaN, the infinities, 1e19 read as a 64-bit integer and a text too long for 64 bits are none,
// never undefined conversions. A fraction read as an integer loses its fractional part.
template <class T>
std::optional<T> qxCheckedNumber(const QVariant& value, T minimum = std::numeric_limits<T>::lowest(),
                                 T maximum = std::numeric_limits<T>::max())
{
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    const std::optional<qxnumber::Read> read = qxnumber::read(value);
    if (!read)
        return std::nullopt;
    using Kind = qxnumber::Read::Kind;
    T number{};
    if constexpr (std::is_floating_point_v<T>) {
        const double real = read->kind == Kind::Real ? read->realValue
            : read->kind == Kind::Signed             ? double(read->signedValue)
                                                     : double(read->unsignedValue);
        if (!std::isfinite(real) || real < double(std::numeric_limits<T>::lowest())
            || real > double(std::numeric_limits<T>::max()))
            return std::nullopt;
        number = T(real);
    } else if (read->kind == Kind::Signed) {
        if (!std::in_range<T>(read->signedValue))
            return std::nullopt;
        number = T(read->signedValue);
    } else if (read->kind == Kind::Unsigned) {
        if (!std::in_range<T>(read->unsignedValue))
            return std::nullopt;
        number = T(read->unsignedValue);
    } else {
        if (read->wholePartBeyond64Bits)
            return std::nullopt;
        // The bounds are powers of two, exact as doubles, so the test itself cannot round.
        const double whole = std::trunc(read->realValue);
        const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
        const double start = std::is_signed_v<T> ? -end : 0.0;
        if (!(whole >= start && whole < end))
            return std::nullopt;
        number = T(whole);
    }
    if (number < minimum || number > maximum)
        return std::nullopt;
    return number;
}

// The same for a JSON value (taken only as itself, so that a text goes to the one above).
template <class T, class Json>
    requires std::same_as<Json, QJsonValue>
std::optional<T> qxCheckedNumber(const Json& value, T minimum = std::numeric_limits<T>::lowest(),
                                 T maximum = std::numeric_limits<T>::max())
{
    return qxCheckedNumber<T>(value.toVariant(), minimum, maximum);
}

// A time as seconds from 1970, taken only if its milliseconds fit a 64-bit count (with room to
// spare): beyond that it is no time.
inline std::optional<double> qxCheckedSecondsSince1970(const QVariant& value)
{
    constexpr double kLatestSeconds = 9.2e15;
    return qxCheckedNumber<double>(value, -kLatestSeconds, kLatestSeconds);
}

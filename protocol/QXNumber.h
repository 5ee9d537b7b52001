#pragma once

#include <QtGlobal>

#include <optional>

// A QX number is an unsigned 32-bit value from 1 to 4294967295; 0 stands for none. Numbers are
// kept as 64-bit values in the stores and models; the wire's 32-bit fields carry the same bits
// in a signed type. Every crossing from 64 to 32 bits goes through qxWireNumber, so a value
// that is no QX number is refused rather than cut.
inline constexpr qint64 kQXNumberMax = 4294967295;

constexpr bool qxIsValidNumber(qint64 number)
{
    return number >= 1 && number <= kQXNumberMax;
}

// The number as the wire's signed 32-bit field holds it; none for a value that is no QX number.
constexpr std::optional<qint32> qxWireNumber(qint64 number)
{
    if (!qxIsValidNumber(number))
        return std::nullopt;
    return qint32(quint32(number));
}

#pragma once

#include <QVariant>

#include <optional>

// A number from a value of an outside dictionary: a number as it is, a text read as a 64-bit
// integer (leading white space and a sign allowed, reading stops at the first non-digit, no
// digits give 0, values beyond the range give the nearest limit), anything else invalid.
QVariant qxNumberWithObject(const QVariant& object);

// The number as a 64-bit integer when it is whole and inside that range, else none. The range
// is tested before converting: converting a double beyond it is undefined.
std::optional<qint64> qxWholeNumber(double number);

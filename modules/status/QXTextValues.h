#pragma once

#include <QStringView>

// How the system reads the numbers and flags it keeps as text (contact attributes, extended
// statuses): leading white space and one sign are skipped first.

// YES when the text then goes on, after any leading zeros, with "Y", "y", "T", "t" or a digit
// from 1 to 9; so "1", "yes", "true", "007" are YES and "0", "no", "", "-0" are NO.
bool qxBoolValue(QStringView text);

// The decimal integer the text begins with; 0 when it begins with none. Values beyond the
// 64-bit range give the nearest end of it.
qint64 qxIntegerValue(QStringView text);

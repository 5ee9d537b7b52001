#pragma once

#include <QDateTime>
#include <QStringView>

// Reads a server date-time "yyyy-MM-ddTHH:mm:ss" followed by "Z" or by a signed "hh:mm"
// offset, the whole text and nothing else (no fractional seconds). The offset is applied, so
// "…T10:00:00+02:00" is 08:00 GMT. Returns an invalid date for any other text. `style` is
// accepted for callers that pass one and is not used.
QDateTime dateFromStringWithStyle(QStringView text, int style = 0);

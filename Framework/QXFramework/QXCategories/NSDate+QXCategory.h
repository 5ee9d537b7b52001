#pragma once

#include <QDateTime>
#include <QTimeZone>

// Calendar-day helpers on dates. "Current calendar" means the Gregorian calendar in the
// device's time zone (qxDefaultTimeZone); "now" comes from fnd::Clock.

// Seconds from `other` to `date`, plus the offset of `zone` from GMT at `date`. Used with
// dateOfEndOfDayAtDateWithTimeZone, whose result lies in the same zone-shifted time base.
double timeIntervalSinceDateWithTimeZone(const QDateTime& date, const QDateTime& other,
                                         const QTimeZone& zone);

// The end of the day of `date` in the zone-shifted time base: the next multiple of 86400
// seconds since 1 January 2001 00:00 GMT above (the date + the zone's offset at it).
QDateTime dateOfEndOfDayAtDateWithTimeZone(const QDateTime& date, const QTimeZone& zone);

// Whether both dates lie within 86400 seconds of each other and share the day of the month.
bool isTheSameDayOfDate(const QDateTime& date, const QDateTime& other);

// Whole years from `birthDate` to today; 0 for an invalid date.
int ageFromBirthDate(const QDateTime& birthDate);

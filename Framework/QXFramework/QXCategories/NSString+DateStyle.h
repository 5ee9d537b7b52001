#pragma once

#include <QDateTime>
#include <QString>

// The date texts of the fixed styles, in the device's time zone:
//   0  "yyyy-MM-dd'T'HH:mm:ss" and the zone suffix ("Z", or "+01:00", "-03:30"), device locale
//   1  "yyyy-MM-dd HH:mm", device locale
//   2  "yyyy-MM-dd HH.mm.ss", device locale
//   3  "d MMMM yyyy HH:mm", Polish month names
// A null QString for any other style or an invalid date.
QString stringWithDateAndStyle(const QDateTime& date, int style);

// The Polish age text: "1 rok", "3 lata", "5 lat" (and "22 lat": only 2 to 4 take "lata").
QString stringWithAge(int age);

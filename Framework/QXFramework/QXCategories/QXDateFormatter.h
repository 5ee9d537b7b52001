#pragma once

#include <QCalendar>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Short Polish texts for past dates in lists: "HH:mm" today, "wczoraj, HH:mm", then dates
// (formattedDateFromDate) or "3 dni temu", "tydzień temu", "rok temu" (formattedTimeInterval).
// Times are shown in the device's time zone; "now" comes from fnd::Clock. Without a calendar
// the Gregorian one is used, without a formatter dateFormatter(): the client writes its dates
// in Polish whatever the device's language.
class QXDateFormatter {
public:
    QXDateFormatter() = delete;

    // The locale every date of the client is written in.
    static QLocale dateFormatter();

    static QString formattedDateFromDate(const QDateTime& date);
    static QString formattedTimeIntervalFromDate(const QDateTime& date);

    static QString formattedDateFromDateWithCalendarAndDateFormatter(
        const QDateTime& date, const std::optional<QCalendar>& calendar,
        const std::optional<QLocale>& dateFormatter);
    static QString formattedTimeIntervalFromDateWithCalendarAndDateFormatter(
        const QDateTime& date, const std::optional<QCalendar>& calendar,
        const std::optional<QLocale>& dateFormatter);
};

/*
 * Words past dates for lists, either as a shortened date or as a rounded "time ago". Both texts
 * start from a DateReckoning, which reads the clock and the zone once and measures the seconds
 * since midnight and since the date. Comparing these two tells today from earlier days; the texts
 * differ only in how they go on from there. An invalid date gives an empty text in both.
 */
#include "Framework/QXFramework/QXCategories/QXDateFormatter.h"

#include "Framework/QXFramework/QXCategories/NSTimeZone+QXDefault.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Language.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr double kFormatterDaySeconds = 86400.0;

QString localizedDateWord(const char* word)
{
    return QCoreApplication::translate("QXDateFormatter", word);
}

double formatterSecondsBetween(const QDateTime& later, const QDateTime& earlier)
{
    return double(later.toMSecsSinceEpoch() - earlier.toMSecsSinceEpoch()) / 1000.0;
}

// The measures both texts are built from, taken once per call.
struct DateReckoning {
    // Members are initialized in the order declared here, and the order matters: now needs zone,
    // midnight needs now and zone, and the two measures need now and, for the first, midnight.
    QTimeZone zone;
    QCalendar calendar;
    QLocale locale;
    QDateTime now;
    QDateTime midnight;   // start of today
    double sinceMidnight; // a: now - midnight
    double ago;           // d: now - date (negative for a future date)

    DateReckoning(const QDateTime& date, const std::optional<QCalendar>& cal,
              const std::optional<QLocale>& formatter)
        : zone(qxDefaultTimeZone()), calendar(cal.value_or(QCalendar())),
          locale(formatter.value_or(QXDateFormatter::dateFormatter())),
          now(fnd::Clock::shared()->now().toTimeZone(zone)),
          midnight(now.date().startOfDay(zone)),
          sinceMidnight(formatterSecondsBetween(now, midnight)),
          ago(formatterSecondsBetween(now, date))
    {
    }

    QString format(const QDateTime& date, const QString& pattern) const
    {
        return locale.toString(date.toTimeZone(zone), pattern, calendar);
    }

    QString time(const QDateTime& date) const { return format(date, QStringLiteral("HH:mm")); }

    QString yesterday(const QDateTime& date) const
    {
        return QStringLiteral("%1, %2").arg(localizedDateWord("wczoraj"), time(date));
    }

    // The year is that of the given calendar, so its first day need not be 1 January of the
    // Gregorian one.
    double sinceYearStart() const
    {
        const int year = calendar.partsFromDate(now.date()).year;
        return formatterSecondsBetween(now, calendar.dateFromParts(year, 1, 1).startOfDay(zone));
    }
};

QString countedAgoText(long long count, const char* words)
{
    return QStringLiteral("%1 %2").arg(count).arg(localizedDateWord(words));
}

} // namespace

QLocale QXDateFormatter::dateFormatter()
{
    return fnd::applicationLocale();
}

QString QXDateFormatter::formattedDateFromDate(const QDateTime& date)
{
    return formattedDateFromDateWithCalendarAndDateFormatter(date, std::nullopt, std::nullopt);
}

QString QXDateFormatter::formattedTimeIntervalFromDate(const QDateTime& date)
{
    return formattedTimeIntervalFromDateWithCalendarAndDateFormatter(date, std::nullopt,
                                                                     std::nullopt);
}

QString QXDateFormatter::formattedDateFromDateWithCalendarAndDateFormatter(
    const QDateTime& date, const std::optional<QCalendar>& calendar,
    const std::optional<QLocale>& dateFormatter)
{
    if (!date.isValid())
        return QStringLiteral("");
    const DateReckoning r(date, calendar, dateFormatter);
    const double a = r.sinceMidnight;
    const double d = r.ago;
    // At 15:00 a is 54000; a date at 09:00 today has d = 21600 and shows "09:00". A future date
    // has a negative d and also shows its time alone.
    if (d < a)
        return r.time(date);
    // At 15:00, 20:00 of the day before has d = 54000 + 14400 = 68400, below 54000 + 86400, and
    // reads "wczoraj, 20:00".
    if (a < d && d < a + kFormatterDaySeconds)
        return r.yesterday(date);
    // The year is left out only for dates in the current calendar year.
    if (a + kFormatterDaySeconds < d && d < r.sinceYearStart())
        return r.format(date, QStringLiteral("dd MMM, HH:mm"));
    return r.format(date, QStringLiteral("dd MMM yyyy, HH:mm"));
}

QString QXDateFormatter::formattedTimeIntervalFromDateWithCalendarAndDateFormatter(
    const QDateTime& date, const std::optional<QCalendar>& calendar,
    const std::optional<QLocale>& dateFormatter)
{
    if (!date.isValid())
        return QStringLiteral("");
    const DateReckoning r(date, calendar, dateFormatter);
    if (r.ago < r.sinceMidnight)
        return r.time(date);

    // Midnights between the date and now: 1 for any time of yesterday.
    const auto days =
        static_cast<long long>(std::ceil((r.ago - r.sinceMidnight) / kFormatterDaySeconds));
    if (days <= 6)
        return days == 1 ? r.yesterday(date) : countedAgoText(days, "dni temu");

    // Whole weeks, rounded down: 13 days are still 1 week and 27 days are 3. At least 7 days are
    // left here, so weeks is never 0.
    const auto weeks = static_cast<long long>(std::floor(double(days) / 7.0));
    if (weeks <= 3)
        return weeks == 1 ? localizedDateWord("tydzień temu") : countedAgoText(weeks, "tygodnie temu");

    // A month is reckoned as four weeks, not by the calendar: 4 weeks make 1 month and 47 weeks
    // make 11.
    const auto months = static_cast<long long>(std::floor(double(weeks) * 0.25));
    if (months <= 11) {
        if (months == 1)
            return localizedDateWord("miesiąc temu");
        // Polish takes one plural form for 2 to 4 and another from 5 on; the years below are split
        // the same way.
        return countedAgoText(months, months <= 4 ? "miesiące temu" : "miesięcy temu");
    }

    // Twelve such months are 48 weeks, so "rok temu" begins at 336 days.
    const auto years = static_cast<long long>(std::floor(double(months) / 12.0));
    if (years == 1)
        return localizedDateWord("rok temu");
    return countedAgoText(years, years <= 4 ? "lata temu" : "lat temu");
}

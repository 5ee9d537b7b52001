/*
 * Writes dates in four fixed layouts and ages in Polish words. A date is moved into the zone from
 * qxDefaultTimeZone() and written with the locale of QXDateFormatter::dateFormatter(), whatever
 * the style. The zone is read once per call, so the clock time and the suffix of style 0 agree.
 */
#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"

#include "Framework/QXFramework/QXCategories/NSTimeZone+QXDefault.h"
#include "Framework/QXFramework/QXCategories/QXDateFormatter.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdlib>

namespace {

// "Z" within a minute of GMT, else the signed hours and the minutes of the offset. The sign
// comes from the offset itself, so half an hour west of GMT reads "-00:30".
QString zoneSuffix(int offsetSeconds)
{
    if (std::abs(offsetSeconds) < 60)
        return QStringLiteral("Z");
    const int magnitude = std::abs(offsetSeconds);
    // 12600 seconds west of GMT give 3 hours and 1800 / 60 = 30 minutes, so "-03:30".
    return QStringLiteral("%1%2:%3")
        .arg(QChar(offsetSeconds < 0 ? u'-' : u'+'))
        .arg(magnitude / 3600, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 3600 / 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString stringWithDateAndStyle(const QDateTime& date, int style)
{
    if (!date.isValid())
        return {};
    const QTimeZone zone = qxDefaultTimeZone();
    const QDateTime local = date.toTimeZone(zone);
    const QLocale polish = QXDateFormatter::dateFormatter();
    switch (style) {
    // The offset is asked for this date, not for today, so summer time counts when the date falls
    // in it.
    case 0:
        return polish.toString(local, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"))
               + zoneSuffix(zone.offsetFromUtc(date));
    case 1:
        return polish.toString(local, QStringLiteral("yyyy-MM-dd HH:mm"));
    case 2:
        return polish.toString(local, QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    case 3:
        return polish.toString(local, QStringLiteral("d MMMM yyyy HH:mm"));
    default:
        return {};
    }
}

QString stringWithAge(int age)
{
    const char* form = "%d lat";
    if (age == 1)
        form = "%d rok";
    else if (age >= 2 && age <= 4)
        form = "%d lata";
    // The number goes in after the lookup, because the translation is keyed by the text with "%d"
    // still in it.
    return QCoreApplication::translate("QXDate", form)
        .replace(QStringLiteral("%d"), QString::number(age));
}

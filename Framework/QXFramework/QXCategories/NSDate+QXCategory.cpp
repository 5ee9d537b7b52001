/*
 * Does day arithmetic and calendar comparisons on dates. The first two functions add the zone's
 * offset to plain seconds and so work in a shifted time base, where a day is exactly 86400
 * seconds. The other two convert to the default time zone and compare calendar fields instead.
 */
#include "Framework/QXFramework/QXCategories/NSDate+QXCategory.h"

#include "Framework/QXFramework/QXCategories/NSTimeZone+QXDefault.h"
#include "platform/foundation/Clock.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kCategorySecondsPerDay = 86400.0;

// 2001-01-01 00:00:00 GMT, the origin of the day arithmetic below.
qint64 referenceDateMSecs()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

double timeIntervalSinceDateWithTimeZone(const QDateTime& date, const QDateTime& other,
                                         const QTimeZone& zone)
{
    const double interval = double(date.toMSecsSinceEpoch() - other.toMSecsSinceEpoch()) / 1000.0;
    return interval + zone.offsetFromUtc(date);
}

QDateTime dateOfEndOfDayAtDateWithTimeZone(const QDateTime& date, const QTimeZone& zone)
{
    const double t = double(date.toMSecsSinceEpoch() - referenceDateMSecs()) / 1000.0
                     + zone.offsetFromUtc(date);
    // floor rounds towards minus infinity, so days before 2001 are found correctly too. A date
    // exactly on a boundary gets the following one: t = 86400 gives 172800.
    const double end =
        std::floor(t / kCategorySecondsPerDay) * kCategorySecondsPerDay + kCategorySecondsPerDay;
    // The offset is not taken out again. The result is labelled UTC but stays in the shifted base,
    // as timeIntervalSinceDateWithTimeZone expects of its first operand's counterpart.
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecs() + qint64(end) * 1000,
                                          Qt::UTC);
}

bool isTheSameDayOfDate(const QDateTime& date, const QDateTime& other)
{
    if (!date.isValid() || !other.isValid())
        return false;
    // This bound is what makes comparing only the day of the month enough: equal day numbers in
    // different months are at least 28 days apart.
    if (std::llabs(date.toMSecsSinceEpoch() - other.toMSecsSinceEpoch()) > 86400LL * 1000)
        return false;
    const QTimeZone zone = qxDefaultTimeZone();
    return date.toTimeZone(zone).date().day() == other.toTimeZone(zone).date().day();
}

int ageFromBirthDate(const QDateTime& birthDate)
{
    if (!birthDate.isValid())
        return 0;
    const QTimeZone zone = qxDefaultTimeZone();
    const QDate today = fnd::Clock::shared()->now().toTimeZone(zone).date();
    const QDate birth = birthDate.toTimeZone(zone).date();
    int age = today.year() - birth.year();
    // The year difference is one too many until the birthday is reached: born 15 June 2000, on 14
    // June 2020 gives 20 - 1 = 19. Someone born on 29 February turns a year older on 1 March in
    // ordinary years.
    if (today.month() < birth.month()
        || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

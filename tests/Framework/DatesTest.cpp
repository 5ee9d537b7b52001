/*
 * Checks the texts made from dates, the reading and writing of date strings, ages, and the
 * division of time into days. The fixture fixes the device zone to Warsaw, sets an English locale
 * and supplies a manual clock, so results do not depend on the machine or the moment. Tests whose
 * result depends on the current time call setNow first. Many rows sit in pairs on either side of a
 * boundary, because the limits are what the code must keep.
 */
#include "Framework/QXFramework/QXCategories/NSDate+DateStyle.h"
#include "Framework/QXFramework/QXCategories/NSDate+QXCategory.h"
#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "Framework/QXFramework/QXCategories/NSTimeZone+QXDefault.h"
#include "Framework/QXFramework/QXCategories/QXDateFormatter.h"
#include "platform/foundation/Clock.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// A fixed "now" and device zone (Warsaw: +01:00 in winter, +02:00 in summer), and an English
// device locale, which the client's dates, all written in Polish, must not follow.
class DatesTest : public ::testing::Test {
protected:
    // The old locale must be read before the default is replaced, or TearDown would put the
    // English one back.
    void SetUp() override
    {
        qxSetDefaultTimeZone(zone);
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The zone and the locale are process-wide settings, so they are undone for the tests that run
    // afterwards.
    void TearDown() override
    {
        qxSetDefaultTimeZone(QTimeZone());
        QLocale::setDefault(previousLocale_);
    }

    // Builds a time on the Warsaw clock, not in the zone of the machine running the test.
    QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) const
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), zone);
    }
    void setNow(const QDateTime& now) { clock->setNow(now); }

    const QTimeZone zone{"Europe/Warsaw"};
    // Each test gets its own fixture and so a fresh clock; a time set in one does not reach the
    // next.
    fnd::ScopedManualClock clock;

private:
    QLocale previousLocale_;
};

TEST_F(DatesTest, TimeIntervalTextsAcrossDayWeekAndYearBoundaries)
{
    struct Case {
        QDateTime now;
        QDateTime date;
        QString expected;
    };
    const QDateTime noon = local(2026, 3, 10, 12, 0);
    // Adding days keeps the local time at noon even across a change to or from summer time, so
    // each step is one calendar day.
    const auto daysAgo = [&](int days) { return noon.addDays(-days); };
    // Days are counted by the midnights between: 8 March 23:30 is under 25 hours before 10 March
    // 00:10, yet two days ago. Longer spans use weeks of 7 days, months of 28 and years of 336,
    // rounded down: 139 / 28 gives 4 months, 140 / 28 gives 5, and 2000 / 336 gives 5 years. The
    // noun changes with the number, as in "4 miesiące" and "5 miesięcy".
    const Case cases[] = {
        // Yesterday across midnight, with "now" just after it.
        {local(2026, 3, 10, 0, 10), local(2026, 3, 9, 23, 30), QStringLiteral("wczoraj, 23:30")},
        {local(2026, 3, 10, 0, 10), local(2026, 3, 8, 23, 30), QStringLiteral("2 dni temu")},
        // Exactly today's midnight counts no midnight between: "0 dni temu".
        {noon, local(2026, 3, 10, 0, 0), QStringLiteral("0 dni temu")},
        {noon, local(2026, 3, 10, 0, 0, 1), QStringLiteral("00:00")},
        // A future date shows its time.
        {noon, local(2026, 3, 12, 18, 45), QStringLiteral("18:45")},
        {noon, daysAgo(6), QStringLiteral("6 dni temu")},
        {noon, daysAgo(7), QStringLiteral("tydzień temu")},
        {noon, daysAgo(10), QStringLiteral("tydzień temu")},
        {noon, daysAgo(13), QStringLiteral("tydzień temu")},
        {noon, daysAgo(14), QStringLiteral("2 tygodnie temu")},
        {noon, daysAgo(20), QStringLiteral("2 tygodnie temu")},
        {noon, daysAgo(27), QStringLiteral("3 tygodnie temu")},
        {noon, daysAgo(28), QStringLiteral("miesiąc temu")},
        {noon, daysAgo(30), QStringLiteral("miesiąc temu")},
        {noon, daysAgo(55), QStringLiteral("miesiąc temu")},
        {noon, daysAgo(56), QStringLiteral("2 miesiące temu")},
        {noon, daysAgo(70), QStringLiteral("2 miesiące temu")},
        {noon, daysAgo(139), QStringLiteral("4 miesiące temu")},
        {noon, daysAgo(140), QStringLiteral("5 miesięcy temu")},
        {noon, daysAgo(200), QStringLiteral("7 miesięcy temu")},
        {noon, daysAgo(335), QStringLiteral("11 miesięcy temu")},
        {noon, daysAgo(336), QStringLiteral("rok temu")},
        {noon, daysAgo(400), QStringLiteral("rok temu")},
        {noon, daysAgo(671), QStringLiteral("rok temu")},
        {noon, daysAgo(672), QStringLiteral("2 lata temu")},
        {noon, daysAgo(800), QStringLiteral("2 lata temu")},
        {noon, daysAgo(2000), QStringLiteral("5 lat temu")},
    };
    for (const Case& c : cases) {
        // The clock has to be set before the call, because the text depends on the distance from
        // the current time.
        setNow(c.now);
        EXPECT_EQ(QXDateFormatter::formattedTimeIntervalFromDate(c.date), c.expected)
            << c.date.toString(Qt::ISODate).toStdString() << " at "
            << c.now.toString(Qt::ISODate).toStdString();
    }
    // An invalid date gives an empty text, not an error or a placeholder.
    EXPECT_EQ(QXDateFormatter::formattedTimeIntervalFromDate(QDateTime()), QString(""));
}

TEST_F(DatesTest, DateTextsAcrossDayAndYearBoundaries)
{
    struct Case {
        QDateTime now;
        QDateTime date;
        QString expected;
    };
    const QDateTime noon = local(2026, 3, 10, 12, 0);
    // Today and later show the time alone, yesterday adds "wczoraj", the rest of this year shows
    // day and month, and earlier years add the year. The day limits are strict, which is why some
    // rows are one second past midnight. Yesterday is tested before the year, as the last row
    // needs.
    const Case cases[] = {
        {noon, local(2026, 3, 10, 8, 5), QStringLiteral("08:05")},
        {noon, local(2026, 3, 11, 9, 0), QStringLiteral("09:00")},
        {local(2026, 3, 10, 0, 10), local(2026, 3, 9, 23, 30), QStringLiteral("wczoraj, 23:30")},
        {noon, local(2026, 3, 9, 0, 0, 1), QStringLiteral("wczoraj, 00:00")},
        // Exactly today's midnight and exactly yesterday's fall through to the full form.
        {noon, local(2026, 3, 10, 0, 0), QStringLiteral("10 mar 2026, 00:00")},
        {noon, local(2026, 3, 9, 0, 0), QStringLiteral("09 mar 2026, 00:00")},
        {noon, local(2026, 2, 3, 7, 15), QStringLiteral("03 lut, 07:15")},
        {noon, local(2026, 1, 1, 0, 0, 1), QStringLiteral("01 sty, 00:00")},
        {noon, local(2025, 12, 31, 23, 59), QStringLiteral("31 gru 2025, 23:59")},
        // Early January: yesterday is still "wczoraj" although it was last year.
        {local(2026, 1, 1, 9, 0), local(2025, 12, 31, 20, 0), QStringLiteral("wczoraj, 20:00")},
    };
    for (const Case& c : cases) {
        setNow(c.now);
        EXPECT_EQ(QXDateFormatter::formattedDateFromDate(c.date), c.expected)
            << c.date.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(QXDateFormatter::formattedDateFromDate(QDateTime()), QString(""));
}

TEST_F(DatesTest, FormatterUsesTheGivenLocale)
{
    setNow(local(2026, 3, 10, 12, 0));
    // The locale is passed in here, so the Polish month name must come from it while the device's
    // default is English.
    EXPECT_EQ(QXDateFormatter::formattedDateFromDateWithCalendarAndDateFormatter(
                  local(2026, 2, 3, 7, 15), std::nullopt, QLocale(QLocale::Polish)),
              QStringLiteral("03 lut, 07:15"));
}

TEST_F(DatesTest, ParsesServerDatesAndAppliesTheirZone)
{
    const QDateTime tenUtc(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
    struct Case {
        const char* text;
        QDateTime expected; // invalid: rejected
    };
    // The offset is taken away to reach UTC: 12:00 at +02:00 and 06:30 at -03:30 are both 10:00.
    // The form is strict: second fractions, a missing zone, an offset without its colon, trailing
    // text and a space for the T are refused. So are dates and times that do not exist, such as 30
    // February or 24:00.
    const Case cases[] = {
        {"2026-05-04T10:00:00Z", tenUtc},
        {"2026-05-04T12:00:00+02:00", tenUtc},
        {"2026-05-04T06:30:00-03:30", tenUtc},
        {"2026-05-04T10:00:00+00:00", tenUtc},
        {"2026-05-04T10:00:00.123Z", {}},
        {"2026-05-04T10:00:00", {}},
        {"2026-05-04T10:00:00|02:00", {}},
        {"2026-05-04T10:00:00+0200", {}},
        {"2026-05-04T10:00:00Zjunk", {}},
        {"2026-05-04 10:00:00Z", {}},
        {"2026-13-04T10:00:00Z", {}},
        {"2026-02-30T10:00:00Z", {}},
        {"2026-05-04T24:00:00Z", {}},
        {"2026-05-04T10:00:00+24:00", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // This 1 does not stand for the form that stringWithDateAndStyle writes for 1, which has
        // neither seconds nor a zone.
        const QDateTime parsed = dateFromStringWithStyle(QString::fromLatin1(c.text), 1);
        EXPECT_EQ(parsed.isValid(), c.expected.isValid()) << c.text;
        // Instants are compared only for accepted rows, since an invalid date has no meaningful
        // one.
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.text;
        }
    }
}

TEST_F(DatesTest, WritesTheFixedStyles)
{
    const QDateTime winter(QDate(2026, 1, 5), QTime(8, 4, 9), Qt::UTC);
    const QDateTime summer(QDate(2026, 7, 5), QTime(8, 4, 9), Qt::UTC);
    // 08:04:09 UTC is written on the device's clock: 09:04:09 in winter and 10:04:09 in summer,
    // each with its own offset.
    EXPECT_EQ(stringWithDateAndStyle(winter, 0), QStringLiteral("2026-01-05T09:04:09+01:00"));
    EXPECT_EQ(stringWithDateAndStyle(summer, 0), QStringLiteral("2026-07-05T10:04:09+02:00"));
    EXPECT_EQ(stringWithDateAndStyle(winter, 1), QStringLiteral("2026-01-05 09:04"));
    EXPECT_EQ(stringWithDateAndStyle(winter, 2), QStringLiteral("2026-01-05 09.04.09"));
    // The month name is Polish although the default locale is English.
    EXPECT_EQ(stringWithDateAndStyle(winter, 3), QStringLiteral("5 stycznia 2026 09:04"));
    // Styles outside 0 to 3 give a null string, on either side of the range.
    EXPECT_TRUE(stringWithDateAndStyle(winter, 4).isNull());
    EXPECT_TRUE(stringWithDateAndStyle(winter, -1).isNull());

    // Zone suffixes: GMT, west of GMT with minutes, and less than an hour west of GMT.
    struct Zone {
        int offset;
        const char* suffix;
    };
    // Offsets are in seconds: -12600 is 3 hours 30 minutes west and 20700 is 5 hours 45 minutes
    // east. At -1800 the hour part is 0 and has no sign, so the minus must be taken from the whole
    // offset.
    for (const Zone& z : {Zone{0, "Z"}, Zone{-12600, "-03:30"}, Zone{-1800, "-00:30"},
                          Zone{20700, "+05:45"}}) {
        // Replaces the fixture's Warsaw zone for the rest of this test; TearDown resets it.
        qxSetDefaultTimeZone(QTimeZone(z.offset));
        EXPECT_TRUE(stringWithDateAndStyle(winter, 0).endsWith(QLatin1String(z.suffix))) << z.suffix;
    }
    // What style 0 writes reads back as the same instant.
    qxSetDefaultTimeZone(QTimeZone(-12600));
    EXPECT_EQ(dateFromStringWithStyle(stringWithDateAndStyle(winter, 0)), winter);
}

TEST_F(DatesTest, AgeTexts)
{
    const std::pair<int, const char*> cases[] = {{0, "0 lat"},   {1, "1 rok"},   {2, "2 lata"},
                                                 {3, "3 lata"},  {4, "4 lata"},  {5, "5 lat"},
                                                 {12, "12 lat"}, {22, "22 lat"}, {24, "24 lat"}};
    for (const auto& [age, text] : cases)
        EXPECT_EQ(stringWithAge(age), QString::fromUtf8(text)) << age;
}

TEST_F(DatesTest, AgeCountsTheBirthdayItself)
{
    const QDateTime birth = local(1990, 6, 15, 0, 0);
    // An hour before the birthday the age is still 35, and half an hour into it 36, so the day
    // counts and not the time passed.
    setNow(local(2026, 6, 14, 23, 0));
    EXPECT_EQ(ageFromBirthDate(birth), 35);
    setNow(local(2026, 6, 15, 0, 30));
    EXPECT_EQ(ageFromBirthDate(birth), 36);
    // The day number 20 is past 15 but the month is earlier, so comparing days alone would wrongly
    // give 36.
    setNow(local(2026, 5, 20, 12, 0));
    EXPECT_EQ(ageFromBirthDate(birth), 35);
}

TEST_F(DatesTest, SameDayNeedsTheSameDayNumberWithinADay)
{
    // Only two hours apart, but midnight lies between them.
    EXPECT_FALSE(isTheSameDayOfDate(local(2026, 3, 9, 23, 0), local(2026, 3, 10, 1, 0)));
    EXPECT_TRUE(isTheSameDayOfDate(local(2026, 3, 10, 1, 0), local(2026, 3, 10, 23, 0)));
    // Both are the 10th, so the day number alone would match; the distance of a month has to rule
    // it out.
    EXPECT_FALSE(isTheSameDayOfDate(local(2026, 3, 10, 12, 0), local(2026, 4, 10, 12, 0)));
    // Midnight in the device's zone, not in GMT, divides the days.
    EXPECT_TRUE(isTheSameDayOfDate(local(2026, 3, 10, 0, 30), local(2026, 3, 10, 2, 0)));
}

TEST_F(DatesTest, DayLabelsFromTheEndOfToday)
{
    // end of day and a message's interval in the same zone-shifted base: > -86400 is today,
    // down to -172800 yesterday.
    const QDateTime now = local(2026, 3, 10, 14, 0);
    const QDateTime end = dateOfEndOfDayAtDateWithTimeZone(now, zone);
    // Counts from the end of today back to the message, so the result is negative for every
    // message used here.
    const auto interval = [&](const QDateTime& message) {
        return timeIntervalSinceDateWithTimeZone(message, end, zone);
    };
    // One minute past midnight is 86340 seconds before the end of the day, just inside today.
    // 23:59 the evening before is 86460 seconds before it and belongs to yesterday.
    EXPECT_GT(interval(local(2026, 3, 10, 0, 1)), -86400);
    EXPECT_GT(interval(local(2026, 3, 10, 23, 59)), -86400);
    EXPECT_LE(interval(local(2026, 3, 9, 23, 59)), -86400);
    EXPECT_GT(interval(local(2026, 3, 9, 0, 1)), -172800);
    EXPECT_LE(interval(local(2026, 3, 8, 23, 59)), -172800);

    // The end of a day lies on a whole day of the shifted base, even for a time already on one.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime midnightUtc(QDate(2026, 3, 10), QTime(0, 0), Qt::UTC);
    const QDateTime nextMidnightUtc(QDate(2026, 3, 11), QTime(0, 0), Qt::UTC);
    // A time exactly at midnight moves on to the next one, so the day it opens still has its full
    // length.
    EXPECT_EQ(dateOfEndOfDayAtDateWithTimeZone(midnightUtc, QTimeZone::utc()), nextMidnightUtc);
    // The zone shift is already in the end time, so its distance from a UTC midnight is a whole
    // number of 86400-second days.
    EXPECT_EQ(reference.secsTo(end) % 86400, 0);
}

} // namespace

// Sequence numbers: seconds since 2001-01-01 UTC for the first, then one more each time,
// unique across threads and clients.
#include "protocol/QXClient.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace client_test {

TEST(ClientSequenceNumbers, SecondsSinceTheReferenceDate)
{
    struct Case {
        QDateTime time;
        qint64 seconds;
    };
    const Case cases[] = {
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), 0},
        {QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 999), Qt::UTC), 1},
        {QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC), 86400},
        // The same instant written in another zone.
        {QDateTime(QDate(2001, 1, 1), QTime(1, 0), QTimeZone(3600)), 0},
        {QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC), 788961600},
        // Before the reference date: truncated towards zero.
        {QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(QXClient::secondsSinceReferenceDate(c.time), c.seconds);
    }
}

TEST(ClientSequenceNumbers, UniqueAndConsecutiveAcrossThreads)
{
    const qint32 first = QXClient::getUniqueID();
    // The counter started from the clock (whichever test drew first, maybe on a test clock).
    EXPECT_LE(first, QXClient::secondsSinceReferenceDate(QDateTime::currentDateTimeUtc().addYears(1)));
    EXPECT_GE(first, QXClient::secondsSinceReferenceDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_EQ(QXClient::getUniqueID(), first + 1);

    constexpr int kThreads = 8, kEach = 5000;
    std::vector<std::vector<qint32>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < kEach; ++i)
                drawn[t].push_back(QXClient::getUniqueID());
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<qint32> all;
    for (const auto& d : drawn) {
        EXPECT_TRUE(std::is_sorted(d.begin(), d.end()));
        all.insert(all.end(), d.begin(), d.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), std::size_t(kThreads * kEach));
    EXPECT_EQ(all.front(), first + 2);
    EXPECT_EQ(all.back(), first + 1 + kThreads * kEach);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

} // namespace client_test

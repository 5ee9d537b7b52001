/*
 * Checks how qxCheckedNumber reads a loosely typed value as a requested number type, giving none
 * instead of a wrapped, clamped or guessed result. Two tests run tables in which each row is read
 * as several types, so that one value's limits show side by side. The last one takes its values
 * from parsed JSON, where the parser decides how a number is held. The tests share only constants
 * and can run in any order.
 */
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
// This end is exactly -2^63 and so exact as a double, while the largest value, 2^63 - 1, rounds up
// to 2^63. A range check made in doubles therefore has to treat the two ends differently.
constexpr qint64 kMin64 = std::numeric_limits<qint64>::min();

// Times and counts from outside: what each reads as, as a 64-bit integer, a 32-bit integer and a
// double, or none (nullopt) where the value is no number or does not fit.
TEST(CheckedNumbersTest, ReadsOnlyFiniteNumbersThatFitWhatTheyBecome)
{
    // The three results are independent: 1e19 is a good double but fits neither integer type.
    struct Case {
        const char* name;
        QVariant value;
        std::optional<qint64> as64;
        std::optional<int> as32;
        std::optional<double> asDouble;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions are cut toward zero, so 2.75 reads as 2, and "-9223372036854775808.25" still fits
    // after the cut. 3e9 passes 2147483647 and is none as a 32-bit integer. Infinity is none even
    // as a double, which could hold it, and a Boolean is refused although QVariant could turn it
    // into 1.
    const Case cases[] = {
        {"whole number", QVariant(42.0), 42, 42, 42.0},
        {"fraction", QVariant(2.75), 2, 2, 2.75},
        {"negative", QVariant(-5.0), -5, -5, -5.0},
        {"integer value", QVariant(qint64(7)), 7, 7, 7.0},
        {"NaN", QVariant(nan), std::nullopt, std::nullopt, std::nullopt},
        {"infinity", QVariant(inf), std::nullopt, std::nullopt, std::nullopt},
        {"minus infinity", QVariant(-inf), std::nullopt, std::nullopt, std::nullopt},
        {"1e19", QVariant(1e19), std::nullopt, std::nullopt, 1e19},
        {"-1e19", QVariant(-1e19), std::nullopt, std::nullopt, -1e19},
        {"2^63", QVariant(0x1p63), std::nullopt, std::nullopt, 0x1p63},
        {"-2^63", QVariant(-0x1p63), kMin64, std::nullopt, -0x1p63},
        {"3e9", QVariant(3e9), qint64(3000000000), std::nullopt, 3e9},
        {"text", QVariant(QStringLiteral(" 4000000000 ")), qint64(4000000000), std::nullopt, 4e9},
        {"text fraction", QVariant(QStringLiteral("12.5")), 12, 12, 12.5},
        {"largest text", QVariant(QStringLiteral("9223372036854775807")), kMax64, std::nullopt, double(kMax64)},
        {"smallest text", QVariant(QStringLiteral("-9223372036854775808")), kMin64, std::nullopt, -0x1p63},
        // Beyond the range by one: as a double each rounds onto the range's edge.
        {"text one below the range", QVariant(QStringLiteral("-9223372036854775809")), std::nullopt, std::nullopt,
         -0x1p63},
        {"text one below the range with a fraction", QVariant(QStringLiteral("-9223372036854775809.5")), std::nullopt,
         std::nullopt, -0x1p63},
        {"text one above the unsigned range", QVariant(QStringLiteral("18446744073709551616")), std::nullopt,
         std::nullopt, 0x1p64},
        {"smallest text with a fraction", QVariant(QStringLiteral("-9223372036854775808.25")), kMin64, std::nullopt,
         -0x1p63},
        {"text NaN", QVariant(QStringLiteral("NaN")), std::nullopt, std::nullopt, std::nullopt},
        {"text infinity", QVariant(QStringLiteral("inf")), std::nullopt, std::nullopt, std::nullopt},
        {"text minus infinity", QVariant(QStringLiteral("-inf")), std::nullopt, std::nullopt, std::nullopt},
        {"text 1e19", QVariant(QStringLiteral("1e19")), std::nullopt, std::nullopt, 1e19},
        {"text too long for 64 bits", QVariant(QStringLiteral("123456789012345678901234567890")), std::nullopt,
         std::nullopt, 1.2345678901234568e29},
        {"text with more", QVariant(QStringLiteral("12abc")), std::nullopt, std::nullopt, std::nullopt},
        {"empty text", QVariant(QString()), std::nullopt, std::nullopt, std::nullopt},
        {"Boolean", QVariant(true), std::nullopt, std::nullopt, std::nullopt},
        {"missing", QVariant(), std::nullopt, std::nullopt, std::nullopt},
        {"list", QVariant(QVariantList{1}), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same three checks.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qxCheckedNumber<qint64>(c.value), c.as64);
        EXPECT_EQ(qxCheckedNumber<int>(c.value), c.as32);
        EXPECT_EQ(qxCheckedNumber<double>(c.value), c.asDouble);
    }
}

TEST(CheckedNumbersTest, BoundsAndUnsignedTypesRefuseWhatLiesOutside)
{
    struct Case {
        QVariant value;
        std::optional<quint64> asUnsigned;
        std::optional<qint64> asNonNegative; // within [0, 1000]
    };
    // A negative value must not wrap into a huge unsigned one. The text 18446744073709551615 is
    // 2^64 - 1 and is read exactly, while the double 1.8446744073709552e19 is 2^64, one too many.
    const Case cases[] = {
        {QVariant(-1.0), std::nullopt, std::nullopt},
        {QVariant(QStringLiteral("-1")), std::nullopt, std::nullopt},
        {QVariant(0.0), 0u, 0},
        {QVariant(1000.5), 1000u, 1000},
        {QVariant(1001.0), 1001u, std::nullopt},
        {QVariant(QStringLiteral("18446744073709551615")), std::numeric_limits<quint64>::max(), std::nullopt},
        {QVariant(1.8446744073709552e19), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(qxCheckedNumber<quint64>(c.value), c.asUnsigned);
        // Both bounds are inclusive and apply after the fraction is cut: 1000.5 becomes 1000 and
        // passes, 1001 does not.
        EXPECT_EQ(qxCheckedNumber<qint64>(c.value, 0, 1000), c.asNonNegative);
    }
}

TEST(CheckedNumbersTest, ReadsJsonValuesAsTheyArrive)
{
    const QJsonObject object =
        QJsonDocument::fromJson(R"({"big": 1e19, "id": 9007199254740993, "time": 1.5, "text": "77"})").object();
    EXPECT_EQ(qxCheckedNumber<qint64>(object.value(QStringLiteral("big"))), std::nullopt);
    // The id is 2^53 + 1, which a double cannot hold; it would come back as 9007199254740992. The
    // check passes only if the whole number never goes through a double.
    EXPECT_EQ(qxCheckedNumber<qint64>(object.value(QStringLiteral("id"))), qint64(9007199254740993));
    EXPECT_EQ(qxCheckedNumber<double>(object.value(QStringLiteral("time"))), 1.5);
    EXPECT_EQ(qxCheckedNumber<int>(object.value(QStringLiteral("text"))), 77);
    // An absent key reads as none, so it can be told from a real 0.
    EXPECT_EQ(qxCheckedNumber<int>(object.value(QStringLiteral("missing"))), std::nullopt);
}

} // namespace

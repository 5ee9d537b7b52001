// Notification messages: placeholders filled from event dictionaries, and the look-ups they use.
#include "Framework/QXFramework/QXCategories/NSDictionary+QXCategories.h"
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

#include <gtest/gtest.h>

namespace {

// Runs text templates, key paths and loosely typed values through the dictionary and number
// helpers and compares the answers with fixed tables. The dictionary built here feeds the template
// test and the key path test. It holds a nested dictionary, a plain string where a path may try to
// go deeper, and a key that itself contains a dot. Each caller gets a fresh copy, so the tests do
// not depend on one another.
QVariantMap event()
{
    return {
        {QStringLiteral("sender"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Ala")},
                                               {QStringLiteral("uin"), 12345},
                                               {QStringLiteral("trap"), QStringLiteral("${sender.name}")}}},
        {QStringLiteral("count"), 3},
        {QStringLiteral("text"), QStringLiteral("not a dictionary")},
        {QStringLiteral("a.b"), QStringLiteral("dotted key")},
    };
}

TEST(PlaceholdersTest, ExpandsWhatTheEventHoldsAndKeepsTheRest)
{
    struct Case {
        const char* text;
        const char* expanded;
    };
    // An inserted value is not scanned again, so ${sender.trap} ends as the literal text
    // ${sender.name}. A placeholder that finds nothing or is not closed stays as written. The dot
    // splits a path, so ${a.b} looks for "a" first and misses the key "a.b". In "$${count}}" the
    // outer "$" and "}" are ordinary text.
    const Case cases[] = {
        {"Wiadomość od ${sender.name}", "Wiadomość od Ala"},
        {"${missing.path} i ${sender.name}", "${missing.path} i Ala"},
        {"${sender.name} ma ${count} nowe", "Ala ma 3 nowe"},
        {"bez znaczników", "bez znaczników"},
        {"otwarte ${sender.name", "otwarte ${sender.name"},
        {"${sender.name} i otwarte ${count", "Ala i otwarte ${count"},
        {"${sender.trap}!", "${sender.name}!"},
        {"${text.deeper}", "${text.deeper}"},
        {"${a.b}", "${a.b}"},
        {"${}${", "${}${"},
        {"${${sender.name}}", "${${sender.name}}"},
        {"$${count}}", "$3}"},
        {"", ""},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(qxStringByExpandingPlaceholders(QString::fromUtf8(text), event()), QString::fromUtf8(expanded)) << text;
}

TEST(PlaceholdersTest, KeyPathsAndInsensitiveKeys)
{
    const QVariantMap e = event();
    EXPECT_EQ(objectForKeysPath(e, QStringLiteral("sender.uin")), QVariant(12345));
    EXPECT_EQ(objectForKeysPath(e, QStringLiteral("count")), QVariant(3));
    EXPECT_EQ(objectForKeysPath(e, QStringLiteral("sender")).toMap().size(), 3);
    // A number has no keys, so a path that goes on past it gives an invalid variant and not the
    // 12345 it met on the way.
    EXPECT_FALSE(objectForKeysPath(e, QStringLiteral("sender.uin.more")).isValid());
    EXPECT_FALSE(objectForKeysPath(e, QStringLiteral("")).isValid());
    EXPECT_FALSE(objectForKeysPath({}, QStringLiteral("x")).isValid());

    const QVariantMap headers{{QStringLiteral("Content-Length"), 10}, {QStringLiteral("x-upload-id"), QStringLiteral("u1")}};
    // Letter case may differ on either side, but the whole key has to match: "Content" does not
    // find "Content-Length".
    EXPECT_EQ(objectForInsensitiveKey(headers, QStringLiteral("content-length")), QVariant(10));
    EXPECT_EQ(objectForInsensitiveKey(headers, QStringLiteral("X-Upload-ID")), QVariant(QStringLiteral("u1")));
    EXPECT_FALSE(objectForInsensitiveKey(headers, QStringLiteral("Content")).isValid());
}

TEST(PlaceholdersTest, NumbersFromObjects)
{
    struct Case {
        QVariant object;
        QVariant number;
    };
    // Text is read as optional spaces, a sign and digits up to the first other character, so "
    // -42abc" gives -42 and "abc" gives 0. Values outside 64 bits stop at the nearest limit. A
    // list or an empty variant gives no number at all, which differs from 0.
    const Case cases[] = {
        {QVariant(7), QVariant(7)},
        {QVariant(2.5), QVariant(2.5)},
        {QVariant(QStringLiteral("12345678901")), QVariant(qint64(12345678901))},
        {QVariant(QStringLiteral("  -42abc")), QVariant(qint64(-42))},
        {QVariant(QStringLiteral("abc")), QVariant(qint64(0))},
        {QVariant(QStringLiteral("99999999999999999999")), QVariant(std::numeric_limits<qint64>::max())},
        {QVariant(QStringLiteral("-9223372036854775808")), QVariant(std::numeric_limits<qint64>::min())},
        {QVariant(QStringLiteral("-99999999999999999999")), QVariant(std::numeric_limits<qint64>::min())},
        {QVariant(QVariantList{1}), QVariant()},
        {QVariant(), QVariant()},
    };
    for (const auto& [object, number] : cases) {
        const QVariant answer = qxNumberWithObject(object);
        // Validity is compared on its own so that a failure shows whether a number was missing or
        // merely wrong.
        EXPECT_EQ(answer.isValid(), number.isValid()) << object.toString().toStdString();
        EXPECT_EQ(answer, number) << object.toString().toStdString();
    }
}

} // namespace

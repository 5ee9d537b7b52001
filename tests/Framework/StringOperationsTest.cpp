/*
 * Checks the text helpers with tables of inputs and expected outputs: percent and HTML escaping in
 * both directions, number parsing, digests and unique identifiers. Most cases sit on an edge, such
 * as a truncated escape or a number just past its range. The digest function keeps a table of
 * earlier answers shared by the whole process, so one test calls it from several threads at once
 * and compares what they got.
 */
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXUtils/QXUtils.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

// The plain side holds UTF-8 bytes and the escaped side plain ASCII, which is why the two are
// decoded differently below.
struct EscapeCase {
    const char* plain;
    const char* escaped;
};

// Every character of the form table, some that the platform escaping alone takes care of, and
// the marks that stay bare.
const EscapeCase kEscapeCases[] = {
    {"a b&c=d/\xC3\xA9", "a%20b%26c%3Dd%2F%C3%A9"},
    {"&+,/:;=?@", "%26%2B%2C%2F%3A%3B%3D%3F%40"},
    {" \t#<>\"\n", "%20%09%23%3C%3E%22%0A"},
    {"100%", "100%25"},
    {"-._~!$'()*", "-._~!$'()*"},
    {"[]{}|\\^`", "%5B%5D%7B%7D%7C%5C%5E%60"},
    {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xF0\x9F\x98\x80", "za%C5%BC%C3%B3%C5%82%C4%87%20%F0%9F%98%80"},
    {"", ""},
};

TEST(StringOperations, PercentEscapingRoundTrips)
{
    // Each row is checked both ways. An accented letter shows that bytes are escaped, not
    // characters: \xC3\xA9 is one letter but becomes %C3%A9.
    for (const auto& c : kEscapeCases) {
        const QString plain = QString::fromUtf8(c.plain);
        EXPECT_EQ(qxStringByAddingPercentEscapes(plain), QString::fromLatin1(c.escaped)) << c.plain;
        EXPECT_EQ(qxStringByReplacingPercentEscapes(QString::fromLatin1(c.escaped)), plain) << c.escaped;
    }
}

TEST(StringOperations, PercentUnescapingIgnoresCaseAndRefusesBrokenEscapes)
{
    EXPECT_EQ(qxStringByReplacingPercentEscapes(QStringLiteral("a%2fb%2Fc%2bd%c3%a9")),
              QString::fromUtf8("a/b/c+d\xC3\xA9"));
    // A plus is not a space in these values.
    EXPECT_EQ(qxStringByReplacingPercentEscapes(QStringLiteral("a+b")), QStringLiteral("a+b"));
    // The first two end before both hex digits, the third has no hex digits, and the last two
    // decode to bytes that are not valid UTF-8. Refusal is a null string, which isNull tells apart
    // from an empty result.
    for (const char* broken : {"%", "%2", "abc%zz", "%C3", "%FF%FE"})
        EXPECT_TRUE(qxStringByReplacingPercentEscapes(QString::fromLatin1(broken)).isNull()) << broken;
}

TEST(StringOperations, HtmlEscaping)
{
    // Unescaping must not read its own output again: "&amp;lt;" gives "&lt;" and stops there, not
    // "<".
    const struct {
        const char* plain;
        const char* escaped;
    } cases[] = {
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"&lt;", "&amp;lt;"}, // an entity in the text survives the round trip
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qxStringByHTMLEscaping(QString::fromLatin1(c.plain)), QString::fromLatin1(c.escaped));
        EXPECT_EQ(qxStringByHTMLUnescaping(QString::fromLatin1(c.escaped)), QString::fromLatin1(c.plain));
    }
}

TEST(StringOperations, IsInteger)
{
    // The last two are the ends of the signed 32-bit range.
    for (const char* yes : {"12", "-3", "0", "2147483647", "-2147483648"})
        EXPECT_TRUE(isInteger(QString::fromLatin1(yes))) << yes;
    // Only the form in which a number would be printed counts, so a leading zero, a plus sign,
    // "-0" and blanks are refused; 2147483648 is one past the upper end.
    for (const char* no : {"012", "+5", "1.0", " 7", "7 ", "", "-0", "2147483648", "abc", "1e3"})
        EXPECT_FALSE(isInteger(QString::fromLatin1(no))) << no;
}

TEST(StringOperations, UnsignedLongLongValue)
{
    // Parsing skips leading blanks and stops at the first character that is no digit, so "123abc"
    // gives 123. Too large a number is held at the maximum, a negative one gives 0, and 4294967296
    // would come out as 0 if cut to 32 bits.
    const struct {
        const char* text;
        std::uint64_t value;
    } cases[] = {
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"99999999999999999999", std::numeric_limits<std::uint64_t>::max()},
        {"123abc", 123},
        {"abc", 0},
        {"", 0},
        {"  \t42", 42},
        {"+7", 7},
        {"-1", 0},
        {"007", 7},
        {"4294967296", 4294967296ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unsignedLongLongValue(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(StringOperations, Digests)
{
    EXPECT_EQ(md5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(md5(QStringLiteral("")), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(md5(QString()), QStringLiteral(""));
    // Bytes after a NUL do not take part in the digest.
    EXPECT_EQ(md5(QString::fromLatin1("abc\0def", 7)), md5(QStringLiteral("abc")));
    EXPECT_EQ(md5(QString::fromUtf8("\xC3\xA9")), QStringLiteral("66DDCD97CFDEABB2F6FB8A999B4BC76F"));
    // A repeated text is answered from the table, with the same digest.
    EXPECT_EQ(md5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(sha256(QStringLiteral("abc")),
              QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    EXPECT_EQ(sha256(QString()), QStringLiteral(""));
}

TEST(StringOperations, Md5TableIsSafeAcrossThreads)
{
    // The caches of the main thread and of the archive worker ask at the same time.
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector never moves, and thread t writes only slots t
    // * 200 to t * 200 + 199; the answers need no lock of their own.
    std::vector<QString> answers(4 * 200);
    for (int t = 0; t < 4; ++t) {
        // t is copied because the loop changes it while the thread may still be starting.
        threads.emplace_back([t, &answers] {
            for (int i = 0; i < 200; ++i)
                answers[std::size_t(t * 200 + i)] = md5(QStringLiteral("file-%1").arg(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < 4; ++t)
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(answers[std::size_t(t * 200 + i)], answers[std::size_t(i)]);
    EXPECT_EQ(answers[0], md5(QStringLiteral("file-0")));
}

TEST(StringOperations, UniqueUID)
{
    const QRegularExpression form(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // Equal identifiers would collapse into one entry, so a size of 100 means that no two were the
    // same.
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString uid = QXUtils::uniqueUID();
        EXPECT_TRUE(form.match(uid).hasMatch()) << uid.toStdString();
        seen.insert(uid);
    }
    EXPECT_EQ(seen.size(), 100);
}

} // namespace

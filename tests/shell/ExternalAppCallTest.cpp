// A page's bridge call read from the refused navigation and its reply written as a script: the
// exact prefix, the percent escapes, the size bound, the parameter patterns and the escaping
// that brings the reply to the page unchanged.
#include "shell/webapps/QXExternalAppCall.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace shell_test {
namespace {

// Checks both directions of the bridge text without a web view. A call passes two steps that may
// each give nothing: messageFromURLText takes the text behind kPrefix from a URL, then
// callFromMessage undoes the escapes and parses a JSON object. Numbers are chained the same way,
// from decimalText to isNumberText, while isLinkText judges a text alone. On the way back
// replyScript serializes a map and puts it, escaped like escapedForScriptLiteral does, between
// single quotes.
QString encodedCall(const QByteArray& json)
{
    // toPercentEncoding writes UTF-8 and escapes all but letters, digits and - . _ ~, so "{"
    // becomes %7B and the result is plain ASCII that fromLatin1 takes without loss.
    return QXExternalAppCall::kPrefix + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
}

TEST(ExternalAppCall, TheCallIsTheDecodedJSONObjectAfterTheExactPrefix)
{
    // The three wrong prefixes differ in one part each and carry %7B%7D, a well-formed empty
    // object, so it is the prefix and not the JSON that gets them refused.
    const struct {
        const char* name;
        QString url;
        bool read;
    } cases[] = {
        {"escaped JSON", encodedCall(R"({"method":"welcome","params":{"client_id":"a&b=c"}})"), true},
        {"other scheme", QStringLiteral("qx-webapp-other://?msg=%7B%7D"), false},
        {"no //", QStringLiteral("qx-webapp-msg:?msg=%7B%7D"), false},
        {"other key", QStringLiteral("qx-webapp-msg://?data=%7B%7D"), false},
        {"an array", encodedCall("[1,2]"), false},
        {"a text", encodedCall("\"welcome\""), false},
        {"broken JSON", encodedCall("{\"method\":"), false},
        {"empty", QXExternalAppCall::kPrefix, false},
    };
    for (const auto& c : cases) {
        const auto message = QXExternalAppCall::messageFromURLText(c.url);
        // A URL without the prefix gives no message to parse, so a refusal in either step counts
        // as not read.
        const auto call = message ? QXExternalAppCall::callFromMessage(*message) : std::nullopt;
        EXPECT_EQ(call.has_value(), c.read) << c.name;
    }
    const auto call = QXExternalAppCall::callFromMessage(
        *QXExternalAppCall::messageFromURLText(encodedCall(R"({"method":"welcome","params":{"client_id":"a&b=c ż"}})")));
    // Has to be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(call);
    EXPECT_EQ(call->value(QStringLiteral("params")).toMap().value(QStringLiteral("client_id")).toString(),
              QStringLiteral("a&b=c ż"))
        << "\"&\" and \"=\" inside the JSON survive, and UTF-8 is decoded";
}

TEST(ExternalAppCall, CallsOver64KiBAreDropped)
{
    // Pads a valid call to exactly the given size: the head takes 30 bytes and the tail 2, so
    // 65536 bytes hold 65504 times "x". All of it is ASCII, so characters and bytes agree. Sizes
    // below 32 cannot be met.
    const auto callOfSize = [](qsizetype bytes) {
        const QByteArray head = R"({"method":"updateData","pad":")";
        const QByteArray tail = R"("})";
        return head + QByteArray(bytes - head.size() - tail.size(), 'x') + tail;
    };
    EXPECT_TRUE(QXExternalAppCall::callFromMessage(QString::fromLatin1(callOfSize(QXExternalAppCall::kMaxCallBytes))));
    // The limit itself is still accepted, and one byte more is refused.
    EXPECT_FALSE(QXExternalAppCall::callFromMessage(QString::fromLatin1(callOfSize(QXExternalAppCall::kMaxCallBytes + 1))));
    // Escaped, the bound counts the call's own bytes, not the escapes.
    const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(
        QString::fromLatin1(callOfSize(QXExternalAppCall::kMaxCallBytes)), QByteArray(), QByteArray("x")));
    // Naming "x" as a character to escape turns each pad byte into %78. The text is then almost
    // three times the limit, yet decodes to exactly kMaxCallBytes.
    EXPECT_TRUE(QXExternalAppCall::callFromMessage(escaped));
}

TEST(ExternalAppCall, NumbersAndLinksMatchAsWholeTexts)
{
    // Pins the range: no zero, sign, space or leading zero, and at most eleven digits, so
    // 99999999999 passes and 100000000000 does not. A double counts when it is whole, as 123.0 is.
    const struct {
        QVariant value;
        bool number;
    } numbers[] = {
        {QStringLiteral("123"), true},          {123, true},     {QVariant(qlonglong(99999999999)), true},
        {QVariant(123.0), true},                {QVariant(1.5), false},
        {QStringLiteral("0"), false},           {0, false},      {QStringLiteral("012"), false},
        {QVariant(qlonglong(100000000000)), false},                {QStringLiteral("12a"), false},
        {QStringLiteral(" 12"), false},         {-5, false},     {QVariant(1e300), false},
    };
    for (const auto& n : numbers) {
        const auto text = QXExternalAppCall::decimalText(n.value);
        // Either step may refuse, so a value with no decimal text and a text off the pattern both
        // count as no number.
        EXPECT_EQ(text && QXExternalAppCall::isNumberText(*text), n.number) << n.value.toString().toStdString();
    }
    // A QVariant converts true to 1 on request, so the type has to count here and not only whether
    // a conversion works.
    EXPECT_FALSE(QXExternalAppCall::decimalText(QVariant(true)));
    EXPECT_FALSE(QXExternalAppCall::decimalText(QVariantMap()));
    EXPECT_FALSE(QXExternalAppCall::decimalText(QVariant::fromValue(nullptr)));

    // The whole text must match, so words before the link or a space in it refuse it. A port of
    // four digits passes and one of six does not.
    const struct {
        const char* text;
        bool link;
    } links[] = {
        {"https://qx.pl", true},
        {"http://a-b.example.com:8080/path/to?x=1&y=2#f", true},
        {"ftp://files.example/a", true},
        {"https://żółw.pl/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://qx.pl/a b", false},
        {"https://qx.pl/<script>", false},
        {"see https://qx.pl", false},
        {"https://", false},
        {"https://qx.pl:123456", false},
    };
    for (const auto& l : links)
        EXPECT_EQ(QXExternalAppCall::isLinkText(QString::fromUtf8(l.text)), l.link) << l.text;
    // A long run of slashes before a refused character is refused at once, not after an
    // exponential search.
    EXPECT_FALSE(QXExternalAppCall::isLinkText(QStringLiteral("https://qx.pl") + QString(5000, u'/') + u'<'));
}

TEST(ExternalAppCall, TheReplyIsEscapedAsTheContentOfASingleQuotedLiteral)
{
    // The C++ literals are escaped too: "a\\\\b" stands for two backslashes between the letters.
    // U+2028 and U+2029 may stand raw in JSON, but older script engines end a line at them inside
    // a quoted literal.
    const struct {
        const char* name;
        QString json;
        QString literal;
    } cases[] = {
        {"backslash", QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        {"single quote", QStringLiteral("it's"), QStringLiteral("it\\'s")},
        {"line feed and return", QStringLiteral("a\nb\rc"), QStringLiteral("a\\nb\\rc")},
        {"line and paragraph separators", QStringLiteral("a\u2028b\u2029c"), QStringLiteral("a\\u2028b\\u2029c")},
        {"double quote and letters stay", QStringLiteral("\"ż\""), QStringLiteral("\"ż\"")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXExternalAppCall::escapedForScriptLiteral(c.json), c.literal) << c.name;

    // The id goes through two escapings: JSON doubles its backslash, then the script literal
    // escapes the quote and doubles each backslash again, which leaves four. QVariantMap sorts its
    // keys, so "id" comes before "result".
    const QVariantMap reply{{QStringLiteral("id"), QStringLiteral("q'\\")},
                            {QStringLiteral("result"), QVariantMap{{QStringLiteral("status"), 0}}}};
    EXPECT_EQ(QXExternalAppCall::replyScript(reply),
              QStringLiteral("qxrpc.onReceive('{\"id\":\"q\\'\\\\\\\\\",\"result\":{\"status\":0}}')"));
    // A reply without an id is written without the key, not with an empty one.
    EXPECT_EQ(QXExternalAppCall::replyScript({{QStringLiteral("result"), QVariantMap()}}),
              QStringLiteral("qxrpc.onReceive('{\"result\":{}}')"));
}

} // namespace
} // namespace shell_test

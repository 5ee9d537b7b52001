/*
 * Pins how HTTP header fields behave on a request that is edited step by step and on a response
 * built from ready-made pairs. Both look names up without regard to case. Repeated values differ:
 * the request joins them with a comma, while the response keeps cookie lines apart with a newline.
 */
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <gtest/gtest.h>

namespace http_request_test {

using Fields = QList<std::pair<QString, QString>>;

TEST(HttpRequestTest, HeaderFieldsIgnoreCaseAndKeepOrder)
{
    net::HttpRequest request(QUrl(QStringLiteral("https://example.com/")));
    request.setValueForHTTPHeaderField(QStringLiteral("a"), QStringLiteral("Accept"));
    request.setValueForHTTPHeaderField(QStringLiteral("t"), QStringLiteral("Content-Type"));
    request.setValueForHTTPHeaderField(QStringLiteral("b"), QStringLiteral("accept")); // replaces, keeps place
    // Adding joins onto the value already there, so "b" becomes "b, c" under the first spelling,
    // Accept. A name not there yet, such as X-New, goes in at the end.
    request.addValueForHTTPHeaderField(QStringLiteral("c"), QStringLiteral("ACCEPT"));
    request.addValueForHTTPHeaderField(QStringLiteral("x"), QStringLiteral("X-New"));
    EXPECT_EQ(request.allHTTPHeaderFields(),
              (Fields{{QStringLiteral("Accept"), QStringLiteral("b, c")},
                      {QStringLiteral("Content-Type"), QStringLiteral("t")},
                      {QStringLiteral("X-New"), QStringLiteral("x")}}));
    EXPECT_EQ(request.valueForHTTPHeaderField(QStringLiteral("content-type")), QStringLiteral("t"));
    request.setValueForHTTPHeaderField(QString(), QStringLiteral("content-type")); // removes
    EXPECT_TRUE(request.valueForHTTPHeaderField(QStringLiteral("Content-Type")).isNull());
    EXPECT_EQ(request.allHTTPHeaderFields().size(), 2);
}

TEST(HttpRequestTest, ResponseFieldsAndLength)
{
    struct Case {
        const char* name;
        Fields fields;
        std::int64_t length;
        QString cookies;
    };
    // A length of -1 means no usable length, whether the field is missing, "4x" or "-5"; blanks
    // around a number are allowed, so " 42 " gives 42. The cookie lines need a newline between
    // them because an Expires date holds a comma itself.
    const std::vector<Case> cases = {
        {"length given", {{QStringLiteral("content-length"), QStringLiteral(" 42 ")}}, 42, QString()},
        {"no length", {}, -1, QString()},
        {"length not a number", {{QStringLiteral("Content-Length"), QStringLiteral("4x")}}, -1, QString()},
        {"negative length", {{QStringLiteral("Content-Length"), QStringLiteral("-5")}}, -1, QString()},
        {"cookie lines kept apart",
         {{QStringLiteral("Set-Cookie"), QStringLiteral("a=1; Expires=Wed, 01 Jan 2031 00:00:00 GMT")},
          {QStringLiteral("set-cookie"), QStringLiteral("b=2")}},
         -1, QStringLiteral("a=1; Expires=Wed, 01 Jan 2031 00:00:00 GMT\nb=2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const net::HttpResponse response(QUrl(QStringLiteral("https://example.com/")), 200, c.fields);
        EXPECT_EQ(response.expectedContentLength(), c.length);
        // QString treats null and empty as equal here, so the cases without cookies accept either.
        EXPECT_EQ(response.valueForHTTPHeaderField(QStringLiteral("SET-COOKIE")), c.cookies);
    }
}

} // namespace http_request_test

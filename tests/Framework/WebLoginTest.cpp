/*
 * Drives the blocking web login of QXAPINetwork against a local HTTPS site and checks both the
 * result and the requests that arrived. The login route compares the posted form with the accepted
 * values and answers with a session cookie or without one; the profile route echoes the Cookie
 * header, so a response body shows what the client sent. Client and tests meet in the shared
 * cookie store, which is replaced before each test, and in a context whose login base and
 * credentials a test may change between calls. The site has to be running before the context can
 * be given its address.
 */
#include "Framework/QXFramework/QXAPINetwork/QXAPINetwork.h"
#include "Framework/QXFramework/QXContext/QXContext.h"
#include "Framework/QXFramework/QXErrorHandler/QXErrorHandler.h"
#include "platform/net/CookieStore.h"
#include "platform/net/TrustStore.h"
#include "platform/net/URLError.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace weblogin_test {

// The values are plain public members returned on each call, so a change made after a network
// object is built is seen at its next login. Two tests below rely on that.
class LoginContext : public QXContext {
public:
    QUrl loginBase;
    QString qxId = QStringLiteral("123456");
    // Chosen to break a form that is not escaped: a bare & would end the field after "p", and the
    // = and the space need encoding too.
    QString password = QStringLiteral("p&ss=word 1");
    std::shared_ptr<QXErrorHandler> handler = std::make_shared<QXErrorHandler>();

    QString profileAccessToken() const override { return {}; }
    QString profileQxId() const override { return qxId; }
    QString profileQxPassword() const override { return password; }
    std::shared_ptr<QXErrorHandler> errorHandler() override { return handler; }
    QUrl webLoginBase() const override { return loginBase; }
    QList<QUrl> webServiceBaseURLs() const override { return {}; }
};

// The blocking calls run on a worker while the main thread serves the fixture.
using qxtest::offMainThread;

// The login route captures the fixture and reads the accepted values and setsCookies at each
// request, so a test can change the site's behaviour halfway through.
class WebLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The site's certificate comes from the test authority, so the client has to trust that
        // authority before its first connection.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        // A new, empty store keeps a session from one test from making the next one look logged
        // in.
        net::CookieStore::setSharedHTTPCookieStorage(std::make_shared<net::CookieStore>());
        site = peer::WebServiceFixture::https();
        context = std::make_shared<LoginContext>();
        context->loginBase = site->baseURL();
        site->route(QStringLiteral("POST"), QStringLiteral("/m/login/"), [this](const peer::WebRequest& request) {
            const QUrlQuery form = request.formFields();
            // FullyEncoded keeps the percent escapes, so the accepted password is written in its
            // escaped form. Decoded values would not match it.
            const bool good = form.queryItemValue(QStringLiteral("m_login"), QUrl::FullyEncoded) == acceptedLogin
                              && form.queryItemValue(QStringLiteral("m_password"), QUrl::FullyEncoded)
                                     == acceptedPassword;
            // A refused login also gets status 200 and the same page. The cookie is the one
            // difference, so the client cannot judge success by the status.
            auto reply = peer::WebReply::text(200, "<html>welcome</html>", "text/html");
            if (good && setsCookies)
                reply.withCookie("session", "s3cr3t", "/", "; Secure; HttpOnly");
            return reply;
        });
        site->route(QStringLiteral("GET"), QStringLiteral("/m/profile"), [](const peer::WebRequest& request) {
            return peer::WebReply::text(200, "profile for " + request.header("Cookie"));
        });
    }

    std::unique_ptr<peer::WebServiceFixture> site;
    std::shared_ptr<LoginContext> context;
    QString acceptedLogin = QStringLiteral("123456");
    // The escaped form of "p&ss=word 1": & becomes %26, = becomes %3D and the space becomes %20,
    // not a plus sign.
    QString acceptedPassword = QStringLiteral("p%26ss%3Dword%201");
    bool setsCookies = true;
};

TEST_F(WebLoginTest, LoginPostsTheEscapedFormAndKeepsTheCookies)
{
    QXAPINetwork network(context);
    // An empty result means success; otherwise it holds the error.
    const auto failure = offMainThread([&] {
        return network.authenticateUserWithPass(QStringLiteral("123456"), QStringLiteral("p&ss=word 1"));
    });
    EXPECT_FALSE(failure) << failure.value_or(fnd::Error()).debugDescription().toStdString();
    EXPECT_TRUE(offMainThread([&] { return network.isAuthenticate(); }));

    const auto posts = site->requestsForPath(QStringLiteral("/m/login/"));
    ASSERT_EQ(posts.size(), 1);
    const peer::WebRequest& post = posts[0];
    // Compared byte for byte, which pins the field order and the escaping as well as the values.
    EXPECT_EQ(post.body, QByteArray("m_login=123456&m_password=p%26ss%3Dword%201"));
    EXPECT_EQ(post.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(post.header("Content-Length"), QByteArray::number(post.body.size()));
    EXPECT_EQ(post.header("Referer"), network.webLoginURL().toEncoded());
    EXPECT_EQ(post.header("Accept-Language"), QByteArray("pl,en-us;q=0.7,en;q=0.3"));
    EXPECT_TRUE(post.header("User-Agent").startsWith("Mozilla/5.0"));

    // Requests to the site carry the login cookies; the request's own fields win.
    net::HttpRequest profile(site->url(QStringLiteral("/m/profile")));
    profile.setValueForHTTPHeaderField(QStringLiteral("yes"), QStringLiteral("X-Own"));
    std::optional<net::HttpResponse> response;
    std::optional<fnd::Error> error;
    const auto body = offMainThread([&] { return network.sendSynchronousRequestWithResponseWithErr(profile, &response, &error); });
    ASSERT_TRUE(body);
    EXPECT_FALSE(error);
    EXPECT_EQ(response.value_or(net::HttpResponse()).statusCode(), 200);
    // The route echoes the Cookie header, so this shows that the session cookie was sent and that
    // no other cookie went with it.
    EXPECT_EQ(*body, QByteArray("profile for session=s3cr3t"));
    EXPECT_EQ(site->requestsForPath(QStringLiteral("/m/profile")).value(0).header("X-Own"), QByteArray("yes"));
    EXPECT_EQ(site->requestsForPath(QStringLiteral("/m/login/")).size(), 1); // no second login
}

TEST_F(WebLoginTest, MissingCredentialsAndRefusedLoginsGiveTheirCodes)
{
    QXAPINetwork network(context);
    // The number of posts separates the two kinds of failure: missing credentials give 1001
    // without contacting the site, while a wrong password is posted once and gives 1002.
    const struct {
        const char* what;
        QString user;
        QString password;
        int code;
        QString text;
        int posts;
    } cases[] = {
        {"no login", QString(), QStringLiteral("x"), 1001,
         QString::fromUtf8("Aby się uwierzytelnić należy podać poprawny login i hasło."), 0},
        {"no password", QStringLiteral("123456"), QString(), 1001,
         QString::fromUtf8("Aby się uwierzytelnić należy podać poprawny login i hasło."), 0},
        {"wrong password", QStringLiteral("123456"), QStringLiteral("wrong"), 1002,
         QString::fromUtf8("Błąd uwierzytelnienia użytkownika."), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One site serves all the cases, so its record is emptied to make the count below belong
        // to this case alone.
        site->clearRequests();
        const auto failure = offMainThread([&] { return network.authenticateUserWithPass(c.user, c.password); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->domain, QStringLiteral("QXAPINetworkDomain"));
        EXPECT_EQ(failure->code, c.code);
        EXPECT_EQ(failure->description, c.text);
        EXPECT_EQ(site->requestsForPath(QStringLiteral("/m/login/")).size(), c.posts);
        EXPECT_FALSE(offMainThread([&] { return network.isAuthenticate(); }));
    }
}

TEST_F(WebLoginTest, ANewLoginDropsThePreviousCookies)
{
    QXAPINetwork network(context);
    ASSERT_FALSE(offMainThread([&] {
        return network.authenticateUserWithPass(QStringLiteral("123456"), QStringLiteral("p&ss=word 1"));
    }));
    // The credentials stay correct and the site still answers 200. Withholding the cookie is what
    // turns the second login into a refusal.
    setsCookies = false;
    const auto failure = offMainThread([&] {
        return network.authenticateUserWithPass(QStringLiteral("123456"), QStringLiteral("p&ss=word 1"));
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, 1002);
    // The first login's cookie has to be gone too; if it stayed, the old session would outlive the
    // refused login.
    EXPECT_TRUE(net::CookieStore::sharedHTTPCookieStorage()->cookiesForURL(site->baseURL()).isEmpty());
    EXPECT_FALSE(offMainThread([&] { return network.isAuthenticate(); }));
}

TEST_F(WebLoginTest, RequestsLogInFirstWithTheProfilesNumberAndPassword)
{
    QXAPINetwork network(context);
    std::optional<fnd::Error> error;
    // Nothing has logged in yet, so the request itself has to trigger the login with the context's
    // number and password. The response argument is null here because only the body and error
    // matter.
    auto body = offMainThread([&] {
        return network.sendSynchronousRequestWithResponseWithErr(net::HttpRequest(site->url(QStringLiteral("/m/profile"))),
                                                                 nullptr, &error);
    });
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, QByteArray("profile for session=s3cr3t"));
    // Exactly two requests, login first: the profile request has to wait for the cookie it
    // carries.
    ASSERT_EQ(site->requests().size(), 2);
    EXPECT_EQ(site->requests()[0].path(), QStringLiteral("/m/login/"));

    // A refused login ends the request before it is sent.
    QXAPINetwork refused(context);
    // Set after the network object is built, so the login has to read the password from the
    // context when it runs.
    context->password = QStringLiteral("wrong");
    // The session from the first half is still in the shared store and could let this object skip
    // the login that is meant to be refused.
    net::CookieStore::sharedHTTPCookieStorage()->deleteAllCookies();
    site->clearRequests();
    body = offMainThread([&] {
        return refused.sendSynchronousRequestWithResponseWithErr(net::HttpRequest(site->url(QStringLiteral("/m/profile"))),
                                                                 nullptr, &error);
    });
    EXPECT_FALSE(body);
    EXPECT_EQ(error.value_or(fnd::Error()).code, 1002);
    EXPECT_TRUE(site->requestsForPath(QStringLiteral("/m/profile")).isEmpty());
}

TEST_F(WebLoginTest, PasswordAndCookiesGoOnlyToTheSiteOverHttps)
{
    // The login cookies are not handed to another origin (another host: cookies of one host
    // are shared by all its ports).
    QXAPINetwork network(context);
    ASSERT_FALSE(offMainThread([&] {
        return network.authenticateUserWithPass(QStringLiteral("123456"), QStringLiteral("p&ss=word 1"));
    }));
    auto elsewhere = peer::WebServiceFixture::https();
    elsewhere->route(QStringLiteral("GET"), QStringLiteral("/x"), peer::WebReply::text(200, "x"));
    ASSERT_TRUE(offMainThread([&] {
        // The second server is addressed as localhost so that the host name differs from the login
        // site's; a different port alone would not keep the cookies apart.
        return network.sendSynchronousRequestWithResponseWithErr(net::HttpRequest(elsewhere->baseURLWithHost(QStringLiteral("localhost")).resolved(QUrl(QStringLiteral("/x")))),
                                                                 nullptr, nullptr);
    }));
    ASSERT_EQ(elsewhere->requests().size(), 1);
    EXPECT_FALSE(elsewhere->requests()[0].hasHeader("Cookie"));

    // A web-login base over plain http never receives the password.
    auto plain = peer::WebServiceFixture::http();
    context->loginBase = plain->baseURL();
    QXAPINetwork plainNetwork(context);
    const auto failure = offMainThread([&] {
        return plainNetwork.authenticateUserWithPass(QStringLiteral("123456"), QStringLiteral("p&ss=word 1"));
    });
    ASSERT_TRUE(failure);
    // The transport's domain, not QXAPINetworkDomain, marks this as a failure to connect properly
    // rather than a refused login. The empty request list below shows that it happened before
    // anything was sent.
    EXPECT_EQ(failure->domain, net::URLErrorDomain);
    EXPECT_TRUE(plain->requests().isEmpty());

    // A site whose certificate does not validate gives the transport's error.
    auto untrusted = peer::WebServiceFixture::https(peer::TestCertificateAuthority::untrusted());
    // The network object from the plain http step is reused, so this also depends on the login
    // base being read anew at each login.
    context->loginBase = untrusted->baseURL();
    const auto tlsFailure = offMainThread([&] {
        return plainNetwork.authenticateUserWithPass(QStringLiteral("123456"), QStringLiteral("p&ss=word 1"));
    });
    ASSERT_TRUE(tlsFailure);
    EXPECT_EQ(tlsFailure->domain, net::URLErrorDomain);
    // Certificate checking belongs to the TLS handshake, which comes before any HTTP data, so the
    // form with the password does not reach this site.
    EXPECT_TRUE(untrusted->requests().isEmpty());
}

} // namespace weblogin_test

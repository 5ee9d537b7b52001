#include "platform/foundation/Clock.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/peer/web/WebRequest.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/support/EventLoop.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <gtest/gtest.h>

#include <memory>

namespace app_test {
namespace {

// A demo that runs for hours for a user keeps no request once it is answered: its route still
// reads the body, but the service keeps neither the head nor the body.
TEST(DemoRequestBodiesTest, AnAnsweredRequestIsNotKeptInTheDemo)
{
    fnd::ScopedManualClock clock;
    peer::DemoServer::Settings settings;
    settings.recordRequests = false;
    peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
    const QByteArray body(1 << 20, 'x');
    struct Case {
        const char* name;
        peer::WebServiceFixture& fixture;
    };
    const Case cases[] = {
        {"e-disc", demo.edisc().fixture()},
        {"contact list", demo.contactList().fixture()},
    };
    QNetworkAccessManager network;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qsizetype routed = -1;
        c.fixture.route(QStringLiteral("PUT"), QStringLiteral("/probe"), [&](const peer::WebRequest& request) {
            routed = request.body.size();
            return peer::WebReply::text(200, "ok");
        });
        QNetworkRequest request(c.fixture.url(QStringLiteral("/probe")));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
        request.setSslConfiguration(ssl);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
        std::unique_ptr<QNetworkReply> reply(network.put(request, body));
        ASSERT_TRUE(qxtest::runUntil([&] { return reply->isFinished(); }));
        EXPECT_EQ(reply->error(), QNetworkReply::NoError);
        EXPECT_EQ(routed, body.size());
        EXPECT_TRUE(c.fixture.requests().isEmpty());
    }
}

} // namespace
} // namespace app_test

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

// A demo that runs for hours keeps no upload in memory once it is answered: the request is
// still seen (its path, its headers) and its route still reads the body, but what the service
// keeps of it has none.
TEST(DemoRequestBodiesTest, AnAnsweredRequestKeepsNoBodyInTheDemo)
{
    fnd::ScopedManualClock clock;
    peer::DemoServer demo(peer::TestCertificateAuthority::shared(), {});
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
        const QList<peer::WebRequest> kept = c.fixture.requestsForPath(QStringLiteral("/probe"));
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.front().method, QStringLiteral("PUT"));
        EXPECT_TRUE(kept.front().body.isEmpty()) << kept.front().body.size();
    }
}

} // namespace
} // namespace app_test

// The banners as the screens show them: the contact list's at the bottom of its list.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdViewImpl.h"
#include "modules/ads/QXAdsModule.h"
#include "tests/modules/ads/BannerTestSupport.h"
#include "tests/peer/AdService.h"

#include <QJsonArray>

namespace ads_test {
namespace {

// The contact list with a second service beside it for the ads. The inherited `service` goes on
// answering for the contacts, while `ads` answers only for the banner.
class ContactListBannerTest : public contactlist_test::ContactListTest {
protected:
    void SetUp() override
    {
        contactlist_test::ContactListTest::SetUp();
        // The configurator made here takes the place of the one the base fixture set, so the
        // contacts' address has to be given again next to that of the ads.
        const QJsonObject apis{{QStringLiteral("unicontacter"), contacts_test::apiURL(service.baseURL().toString())}};
        const QJsonObject adsEntries{
            {QStringLiteral("contacts"), QJsonObject{{QStringLiteral("label"), ads.locationURL(peer::AdService::kContacts)}}}};
        auto configurator = std::make_shared<QXConfigurator>();
        configurator->loadFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("revision"), 1},
                         {QStringLiteral("configs"),
                          QJsonArray{QJsonObject{{QStringLiteral("apis"), apis}, {QStringLiteral("ads"), adsEntries}}}}}}});
        configuration->setCurrentConfigurator(configurator);
        QXAdEnvironment environment;
        // The function holds the fixture's `this`, so TearDown must put another environment in its
        // place before the fixture goes.
        environment.context = [this] { return context; };
        environment.appVersion = [] { return QStringLiteral("3.2.1"); };
        QXAdEnvironment::setCurrent(environment);
        qxInstallAds();
        // The manager is shared by the process; resetting it keeps an earlier test's banners out
        // of this one.
        QXAdManagerImpl::defaultAdManager()->reset();
    }
    void TearDown() override
    {
        // The ads are let go first, while the context that their environment hands out still
        // exists.
        QXAdManagerImpl::defaultAdManager()->reset();
        QXAdEnvironment::setCurrent(QXAdEnvironment::ofApplicationDelegate());
        contactlist_test::ContactListTest::TearDown();
        QXAdView::setMaker({});
    }
    peer::AdService ads;
};

TEST_F(ContactListBannerTest, TheBottomBannerSlidesInOverTheListInItsColour)
{
    // Set before the list is shown, because showing it may already send the banner's query;
    // bringBannerIn asks only if none was sent.
    ads.setDescription(peer::AdService::kContacts, ads.description(QStringLiteral("list"), 5, 10, 20, 5));
    ASSERT_NO_FATAL_FAILURE(showList());
    auto* banner = dynamic_cast<QXAdViewImpl*>(screen->adView());
    ASSERT_NO_FATAL_FAILURE(bringBannerIn(banner, ads, peer::AdService::kContacts, [&](double seconds) { advance(seconds); }));
    ui::TestDriver::layout();
    const QImage picture = ui::TestDriver::renderView(window.get());
    // Kept in window coordinates, so the same spot can be looked at again after the banner has
    // gone.
    const QRectF band = banner->convertRectToView(banner->bounds(), window.get());
    EXPECT_NEAR(band.bottom(), screen->view()->convertRectToView(screen->view()->bounds(), window.get()).bottom(), 1)
        << "at the bottom of the list";
    EXPECT_EQ(picture.pixelColor(band.center().toPoint()), QColor(Qt::red));
    // 60 points above the banner's middle is past its upper edge, so the red has to end there.
    EXPECT_NE(picture.pixelColor((band.center() - QPointF(0, 60)).toPoint()), QColor(Qt::red));
    advance(10);
    ui::TestDriver::layout();
    EXPECT_NE(ui::TestDriver::renderView(window.get()).pixelColor(band.center().toPoint()), QColor(Qt::red))
        << "gone after its 10 s";
}

// A list shown to its end goes on showing its last row above the banner that slides in, and
// whatever the banner covers can be scrolled into sight; once it goes the list ends at the
// bottom edge again.
TEST_F(ContactListBannerTest, TheLastRowsStayInSightAboveTheBanner)
{
    // Fifteen contacts, "Kontakt A" to "Kontakt O", so that the list has rows beyond its first
    // screen to scroll to.
    for (int i = 0; i < 15; ++i)
        serverContact(QString::number(600 + i), QStringLiteral("Kontakt %1").arg(QChar(u'A' + i)));
    ASSERT_TRUE(importAndSettle());
    ads.setDescription(peer::AdService::kContacts, ads.description(QStringLiteral("list"), 5, 10, 20, 5));
    ASSERT_NO_FATAL_FAILURE(showList());
    auto* banner = dynamic_cast<QXAdViewImpl*>(screen->adView());
    ASSERT_TRUE(banner);
    ui::TableView* table = screen->tableView();
    // Lays out first, since the rows move with the banner, then gives the last row's lower edge in
    // window coordinates, where it can be compared with the banner's.
    const auto lastRowBottom = [&] {
        ui::TestDriver::layout();
        const qsizetype last = table->numberOfRowsInSection(0) - 1;
        return table->convertRectToView(table->rectForRowAtIndexPath(ui::IndexPath(last, 0)), window.get()).bottom();
    };
    const qreal listBottom = table->convertRectToView(table->bounds(), window.get()).bottom();
    table->setContentOffset(table->maximumContentOffset());
    // The starting point: scrolled to its end, the list has its last row on the bottom edge.
    ASSERT_NEAR(lastRowBottom(), listBottom, 0.5);

    ASSERT_NO_FATAL_FAILURE(bringBannerIn(banner, ads, peer::AdService::kContacts, [&](double seconds) { advance(seconds); }));
    const QRectF band = banner->convertRectToView(banner->bounds(), window.get());
    // The test has not scrolled since the banner came, so the list itself must have moved its rows
    // up.
    EXPECT_NEAR(lastRowBottom(), band.top(), 0.5) << "the last row just above the banner";
    // Going to the top and back shows that the banner's room is part of the list's scroll range
    // and not a single shift.
    table->setContentOffset(table->minimumContentOffset());
    table->setContentOffset(table->maximumContentOffset());
    EXPECT_NEAR(lastRowBottom(), band.top(), 0.5) << "and there again when scrolled to the end";

    advance(10);
    ASSERT_FALSE(banner->isShowed());
    // The room is given back as the banner leaves, again without the test scrolling.
    EXPECT_NEAR(lastRowBottom(), listBottom, 0.5);
}

} // namespace
} // namespace ads_test

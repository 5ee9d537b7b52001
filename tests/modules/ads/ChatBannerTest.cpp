// The chat screen's banner at the top of its content.
#include "tests/modules/chatscreen/ChatPagesTestSupport.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdViewImpl.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/ads/QXAdsModule.h"
#include "platform/ui/Label.h"
#include "shell/QXModuleMainView.h"
#include "tests/modules/ads/BannerTestSupport.h"
#include "tests/peer/AdService.h"

#include <QJsonArray>

namespace ads_test {
namespace {

class ChatBannerTest : public chatpages_test::ChatPagesTest {
protected:
    void SetUp() override
    {
        chatpages_test::ChatPagesTest::SetUp();
        auto configurator = std::make_shared<QXConfigurator>();
        const QJsonObject adsEntries{
            {QStringLiteral("chat"), QJsonObject{{QStringLiteral("label"), ads.locationURL(peer::AdService::kChats)}}}};
        configurator->loadFromJSON(QJsonObject{
            {QStringLiteral("result"),
             QJsonObject{{QStringLiteral("status"), 0},
                         {QStringLiteral("revision"), 1},
                         {QStringLiteral("configs"), QJsonArray{QJsonObject{{QStringLiteral("ads"), adsEntries}}}}}}});
        configuration->setShouldReloadConfigurator(false);
        configuration->setCurrentConfigurator(configurator);
        QXAdEnvironment environment;
        environment.context = [this] { return context; };
        environment.appVersion = [] { return QStringLiteral("3.2.1"); };
        QXAdEnvironment::setCurrent(environment);
        qxInstallAds();
        QXAdManagerImpl::defaultAdManager()->reset();
        ui::View::setAnimationsEnabled(false);
    }
    void TearDown() override
    {
        QXAdManagerImpl::defaultAdManager()->reset();
        chatpages_test::ChatPagesTest::TearDown();
        QXAdEnvironment::setCurrent(QXAdEnvironment::ofApplicationDelegate());
        QXAdView::setMaker({});
        ui::View::setAnimationsEnabled(true);
    }
    // The chat screen opened over the chats made, its banner shown.
    void openScreenWithBanner(QXAdViewImpl*& banner)
    {
        ads.setDescription(peer::AdService::kChats, ads.description(QStringLiteral("chat"), 5, 10, 20, 5));
        openScreen();
        banner = dynamic_cast<QXAdViewImpl*>(screen->adView());
        ASSERT_NO_FATAL_FAILURE(bringBannerIn(banner, ads, peer::AdService::kChats, [&](double seconds) {
            clock->advance(fnd::seconds(seconds));
            qxtest::drainEvents();
        }));
    }
    peer::AdService ads;
};

TEST_F(ChatBannerTest, TheTopBannerSlidesInAboveTheChatInItsColour)
{
    chatWith(100001);
    QXAdViewImpl* banner = nullptr;
    ASSERT_NO_FATAL_FAILURE(openScreenWithBanner(banner));
    ui::TestDriver::layout();
    const QImage picture = ui::TestDriver::renderView(window.get());
    const QRectF band = banner->convertRectToView(banner->bounds(), window.get());
    const QRectF content = screen->view()->convertRectToView(screen->view()->bounds(), window.get());
    EXPECT_NEAR(band.top(), content.top() + QXModuleMainView::kTopAdHeight, 1) << "at the top of the chat's content";
    EXPECT_EQ(picture.pixelColor(band.center().toPoint()), QColor(Qt::red));
    EXPECT_NE(picture.pixelColor((band.center() + QPointF(0, 60)).toPoint()), QColor(Qt::red));
}

// While the banner shows at the top, a chat scrolled to its top shows its first message below
// the banner; a chat at its end stays there as the banner comes and goes.
TEST_F(ChatBannerTest, TheFirstMessagesCanBeScrolledOutFromUnderTheBanner)
{
    fill(chatWith(100001), 30);
    QXAdViewImpl* banner = nullptr;
    ASSERT_NO_FATAL_FAILURE(openScreenWithBanner(banner));
    ui::TestDriver::layout();
    EXPECT_NEAR(distanceToEnd(), 0, 1.0) << "the newest message stays in sight";

    const auto firstRowTop = [&] {
        table()->setContentOffset(table()->minimumContentOffset());
        ui::TestDriver::layout();
        return table()->convertRectToView(table()->rectForRowAtIndexPath(ui::IndexPath(0, 0)), window.get()).top();
    };
    const QRectF band = banner->convertRectToView(banner->bounds(), window.get());
    EXPECT_NEAR(firstRowTop(), band.bottom(), 0.5) << "the first message just below the banner";
    const auto tableTop = [&] { return table()->convertRectToView(table()->bounds(), window.get()).top(); };

    // The keyboard hides the banner in its place: the room goes with it, and comes back with it.
    postKeyboard(ui::KeyboardWillShowNotification);
    ASSERT_TRUE(banner->isHidden());
    EXPECT_NEAR(firstRowTop(), tableTop(), 0.5);
    postKeyboard(ui::KeyboardWillHideNotification);
    ASSERT_FALSE(banner->isHidden());
    EXPECT_NEAR(firstRowTop(), band.bottom(), 0.5);

    clock->advance(fnd::seconds(10.1));
    qxtest::drainEvents();
    ASSERT_FALSE(banner->isShowed());
    EXPECT_NEAR(firstRowTop(), tableTop(), 0.5);
}

// The hint at the top of a short chat that loads earlier messages stays clear of the banner: a
// tap where the hint is drawn, once the banner is in, reaches the hint (not the banner's ad)
// and asks the archive.
TEST_F(ChatBannerTest, TheHintToLoadEarlierMessagesStaysClearOfTheBanner)
{
    fill(chatWith(100001), 2);
    QXAdViewImpl* banner = nullptr;
    ASSERT_NO_FATAL_FAILURE(openScreenWithBanner(banner));
    ui::TestDriver::layout();
    QXChatsActiveChatView* page = screen->currChatView();
    ASSERT_FALSE(page->isContentHigherThenView()) << "a short chat";
    ASSERT_FALSE(page->loadFromAOLView()->isHidden());
    ui::Label* hint = page->loadLabel();
    ASSERT_EQ(hint->text(), QXChatsActiveChatView::kPullText);
    const QRectF band = banner->convertRectToView(banner->bounds(), window.get());
    const QRectF drawn = hint->convertRectToView(hint->bounds(), window.get());
    EXPECT_GE(drawn.top(), band.bottom() - 0.5) << "below the banner";
    const QRectF firstRow = table()->convertRectToView(table()->rectForRowAtIndexPath(ui::IndexPath(0, 0)), window.get());
    EXPECT_LE(page->loadFromAOLView()->convertRectToView(page->loadFromAOLView()->bounds(), window.get()).bottom(),
              firstRow.top() + 0.5)
        << "over no message";

    const QPointF onText(30, hint->bounds().center().y());
    EXPECT_EQ(window->hitTestWithEvent(hint->convertPointToView(onText, window.get()), nullptr), hint)
        << "the banner takes the tap";
    ui::TestDriver::tap(hint, onText);
    EXPECT_TRUE(page->isLoadingFromAOL()) << "the archive is asked";
}

} // namespace
} // namespace ads_test

// The toolbox's web applications ("Gra", "Plansza") as a user opens them on a desktop, by day
// and by night: what stands in the page's place from the tap until the game is there.
#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "shell/QXGamesActionBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebViewController.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "platform/ui/WindowHost.h"

#include <QImage>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

namespace app_test {
namespace {

// The share of a picture's pixels that are white: a page not drawn yet, or a day surface.
double whiteShare(const QImage& picture)
{
    if (picture.isNull())
        return 0;
    int white = 0;
    int all = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4) {
            const QColor c = picture.pixelColor(x, y);
            white += c.red() >= 250 && c.green() >= 250 && c.blue() >= 250;
            ++all;
        }
    return all ? double(white) / all : 0;
}

QWidget* nativePage(QWidget* viewport)
{
    for (QWidget* child : viewport->findChildren<QWidget*>())
        if (child->inherits("QWebEngineView"))
            return child;
    return nullptr;
}

class DemoWebAppPagesTest : public DemoSignedInTest {};

// From the tap until the game's page is on the screen, its place is held in the theme's colour
// as every page is held until it has drawn, never in a white page.
TEST_F(DemoWebAppPagesTest, AToolboxGameHoldsItsPlaceInTheThemeUntilItsPageIsOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ui::WindowHost host;
    host.show();
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    const auto dayAgain = qScopeGuard([&] { themes->setActiveTheme(QXThemeManager::kDefaultTheme); });
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    for (const bool night : {false, true}) {
        themes->setActiveTheme(night ? QXThemeManager::kNightTheme : QXThemeManager::kDefaultTheme);
        for (const char* game : {"Gra", "Plansza"}) {
            SCOPED_TRACE(std::string(game) + (night ? " by night" : " by day"));
            ASSERT_TRUE(tapInToolbox(QString::fromUtf8(game)));
            QXWebViewController* page = nullptr;
            QString heldShares; // the white share of each different picture seen while held
            double whitestHeld = 0;
            const auto pageOnScreen = [&] {
                const auto app = std::dynamic_pointer_cast<QXWebAppController>(root->presentedViewController());
                page = app ? app->webViewController().get() : nullptr;
                if (!page || !page->isViewLoaded() || !page->webView()) {
                    clock->advance(fnd::seconds(0.05)); // the screen comes in
                    return false;
                }
                const QWidget* native = nativePage(host.viewport());
                if (native && native->windowHandle() && native->windowHandle()->isVisible())
                    return true;
                ui::TestDriver::layout();
                const QRectF place = page->webView()->convertRectToView(page->webView()->bounds(), nullptr);
                const double white = whiteShare(ui::TestDriver::renderScreen().copy(place.toAlignedRect()));
                whitestHeld = std::max(whitestHeld, white);
                if (const QString share = QStringLiteral(" %1").arg(white, 0, 'f', 2); !heldShares.endsWith(share))
                    heldShares += share;
                return false;
            };
            ASSERT_TRUE(qxtest::runUntil(pageOnScreen)) << "the page never reached the screen";
            EXPECT_LT(whitestHeld, 0.3) << "white in the page's place while it was held:" << heldShares.toStdString();
            ui::TestDriver::tap(page->actionBar()->backButton());
            ASSERT_TRUE(qxtest::runUntil([&] { return root->presentedViewController() == nullptr; }));
        }
    }
}

} // namespace
} // namespace app_test

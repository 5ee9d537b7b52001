// "Mój profil" of the application menu under `scripts/qx run`: the demo's own Polish page of the
// account, with its name, number and what the demo knows of it, in the colours of the client's
// theme; never the account pages' plain test page.
#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/WebView.h"
#include "shell/QXActionBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/web/QXWebViewController.h"

#include <QScopeGuard>

#include <chrono>

namespace app_test {
namespace {

using DemoAccountPageTest = DemoSignedInTest;

// Opens the profile page from the application menu once per theme and reads the result out of the
// live web view with JavaScript. Each pass sets the theme, taps through the menu, waits for a
// fresh page request and a finished load, then checks the title, background colour, text and
// avatar. It ends by going back, because the next pass starts again from the root's menu button.
// Scripts answer through callbacks, so every read is wrapped in a wait that keeps events running.
TEST_F(DemoAccountPageTest, MyProfileFromTheMenuShowsTheAccountInTheThemesColours)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    ASSERT_TRUE(themes);
    // A failed ASSERT returns from the test early, so the default theme is restored by a guard
    // rather than by a last statement; the shared theme manager would otherwise stay on night.
    const auto dayAgain = qScopeGuard([&] { themes->setActiveTheme(QXThemeManager::kDefaultTheme); });
    const struct {
        const char* name;
        std::int32_t theme;
        // The colours are written just as getComputedStyle reports them, spaces included, because
        // they are compared as plain strings.
        QString background;
    } cases[] = {
        {"day", QXThemeManager::kDefaultTheme, QStringLiteral("rgb(238, 240, 243)")},
        {"night", QXThemeManager::kNightTheme, QStringLiteral("rgb(22, 22, 24)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        themes->setActiveTheme(c.theme);
        // Counted before the tap so that an earlier pass's request can't satisfy the wait: if one
        // request has been made already, the wait needs a second.
        const auto asked = demo->accountPages().pageRequests().size();
        const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
        ASSERT_TRUE(root);
        ui::TestDriver::tap(root->actionBar()->menuButton());
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Mój profil")));
        // A borrowed pointer, looked up again on every poll; it stays null until the controller on
        // show is a web view controller.
        QXWebViewController* page = nullptr;
        ASSERT_TRUE(qxtest::runUntil([&] {
            ui::TestDriver::layout();
            page = dynamic_cast<QXWebViewController*>(delegate->migrationViewController().get());
            return page && page->isViewLoaded() && !page->webView()->isLoading()
                   && demo->accountPages().pageRequests().size() > asked;
        }, std::chrono::milliseconds(60000)));
        // What the page shows, read from it once it is drawn.
        QString shown;
        // A finished load doesn't guarantee the title is there yet, so the script is run again
        // until its answer starts with the expected title.
        ASSERT_TRUE(qxtest::runUntil([&] {
            bool done = false;
            page->webView()->evaluateJavaScript(
                QStringLiteral("document.title + '|' + getComputedStyle(document.body).backgroundColor + '|' + document.body.innerText"),
                [&](const QVariant& value) {
                    shown = value.toString();
                    done = true;
                });
            qxtest::runUntil([&] { return done; }, std::chrono::milliseconds(5000));
            return shown.startsWith(QStringLiteral("Mój profil|"));
        }, std::chrono::milliseconds(60000))) << shown.toStdString();
        const QStringList parts = shown.split(QLatin1Char('|'));
        // The script joins title, colour and body text with bars, giving exactly three parts as
        // long as the page's text holds no bar itself.
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[1], c.background);
        for (const QString& detail : {QStringLiteral("Jan Demo"), demo->settings().number, QStringLiteral("mężczyzna"),
                                      QStringLiteral("34 lata"), QStringLiteral("Warszawa"),
                                      demo->settings().number + QStringLiteral("@qx.pl")})
            EXPECT_TRUE(parts[2].contains(detail)) << detail.toStdString() << " in " << parts[2].toStdString();
        EXPECT_FALSE(parts[2].contains(QStringLiteral("Zmień dane"))) << "not the test page";
        // The picture is the one the avatar server gives, fetched by the page over the demo's
        // certificate: drawn at its full size, not left as a broken image.
        QString avatar;
        // The script gives an empty string while the image is loading, which keeps the wait going.
        // A broken image also counts as complete but has a natural width of 0, so it ends the wait
        // and fails the check for 104 below.
        ASSERT_TRUE(qxtest::runUntil([&] {
            bool done = false;
            page->webView()->evaluateJavaScript(
                QStringLiteral("(function (i) { return i.complete ? i.naturalWidth + ' ' + i.src : ''; })"
                               "(document.querySelector('img.avatar'))"),
                [&](const QVariant& value) {
                    avatar = value.toString();
                    done = true;
                });
            qxtest::runUntil([&] { return done; }, std::chrono::milliseconds(5000));
            return !avatar.isEmpty();
        }, std::chrono::milliseconds(60000)));
        EXPECT_TRUE(avatar.startsWith(QStringLiteral("104 https://"))) << avatar.toStdString();
        EXPECT_TRUE(avatar.endsWith(QStringLiteral("/avatars/%1/s,104x104").arg(demo->settings().number))) << avatar.toStdString();

        ui::TestDriver::tap(page->backButton());
        // Either sign of the page having closed is enough; remaining events are then drained so
        // that they don't run into the next theme's pass.
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->migrationViewController() == nullptr || root->modalViewController() == nullptr; }));
        qxtest::drainEvents();
    }
}

} // namespace
} // namespace app_test

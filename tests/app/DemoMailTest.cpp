// The mail tab of the signed-in demo account, as under `scripts/qx run`: the page is the inbox,
// never the mail's own sign-in, with the other demo services' cookies in the client.
#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "modules/mail/QXMailViewControllerIndex.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/WebView.h"
#include "tests/peer/AppsService.h"

#include <QScopeGuard>

#include <chrono>

namespace app_test {
namespace {

constexpr std::chrono::milliseconds kPageLimit{60000};

class DemoMailTest : public DemoSignedInTest {
protected:
    // The mail module opened from the module bar; its page's title once loaded.
    QString openMailAndReadTitle()
    {
        delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-mail://")), false);
        ui::TestDriver::layout();
        const auto module = delegate->moduleController();
        EXPECT_TRUE(module);
        const auto mail = module ? std::dynamic_pointer_cast<QXMailViewControllerIndex>(module->topViewController()) : nullptr;
        EXPECT_TRUE(mail);
        if (!mail || !mail->webView())
            return QString();
        QString title;
        const bool loaded = qxtest::runUntil(
            [&] {
                if (mail->webView()->isLoading())
                    return false;
                bool done = false;
                mail->webView()->evaluateJavaScript(QStringLiteral("document.title"), [&](const QVariant& value) {
                    title = value.toString();
                    done = true;
                });
                qxtest::runUntil([&] { return done; }, std::chrono::milliseconds(5000));
                return title == QStringLiteral("Odebrane") || title == QStringLiteral("Zaloguj");
            },
            kPageLimit);
        EXPECT_TRUE(loaded) << "the mail page never loaded";
        return title;
    }
    // What the shown mail page answers to `script`.
    QString evaluateInMail(const QString& script)
    {
        const auto module = delegate->moduleController();
        const auto mail = module ? std::dynamic_pointer_cast<QXMailViewControllerIndex>(module->topViewController()) : nullptr;
        if (!mail || !mail->webView())
            return QString();
        QString answer;
        bool done = false;
        mail->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            answer = value.toString();
            done = true;
        });
        qxtest::runUntil([&] { return done; }, std::chrono::milliseconds(5000));
        return answer;
    }
    bool hasAppsCookie()
    {
        for (const auto& cookie : net::CookieStore::sharedHTTPCookieStorage()->cookiesForURL(demo->configurationBase()))
            if (cookie.name() == peer::AppsService::kCookieName)
                return true;
        return false;
    }
};

TEST_F(DemoMailTest, TheMailTabShowsTheInboxBesideTheWebAppsSignIn)
{
    // The web applications' sign-in cookie comes with every sign-in, on the demo's own host.
    ASSERT_TRUE(qxtest::runUntil([&] { return hasAppsCookie(); }));
    EXPECT_EQ(openMailAndReadTitle(), QStringLiteral("Odebrane")) << "the mail asked for its own sign-in";
    // Opened again, with the mail's own cookie now.
    delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-contacts://")), false);
    EXPECT_EQ(openMailAndReadTitle(), QStringLiteral("Odebrane"));
}

// A letter opened from its row is read: its dot goes and the count under "Odebrane" follows,
// also when the mail is opened again.
TEST_F(DemoMailTest, ALetterOpenedIsReadAlsoWhenTheMailIsOpenedAgain)
{
    ASSERT_TRUE(qxtest::runUntil([&] { return hasAppsCookie(); }));
    ASSERT_EQ(openMailAndReadTitle(), QStringLiteral("Odebrane"));
    const auto shown = [&](const QString& script) {
        const auto mail = std::dynamic_pointer_cast<QXMailViewControllerIndex>(delegate->moduleController()->topViewController());
        QString answer;
        bool done = false;
        mail->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            answer = value.toString();
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kPageLimit));
        return answer;
    };
    const QString unread = QStringLiteral("document.querySelectorAll('.row.unread').length + ' ' + "
                                          "document.getElementById('nowe').textContent");
    ASSERT_EQ(shown(unread), QStringLiteral("2 2 nieprzeczytane"));
    shown(QStringLiteral("document.querySelector('.row.unread').click(); ''"));
    EXPECT_EQ(shown(unread), QStringLiteral("1 1 nieprzeczytana"));

    delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-contacts://")), false);
    ASSERT_EQ(openMailAndReadTitle(), QStringLiteral("Odebrane"));
    EXPECT_EQ(shown(unread), QStringLiteral("1 1 nieprzeczytana"));
}

// The inbox is dark by night down to what the engine draws for it: its scroll bar follows the
// colour scheme the page declares, light by day and dark by night.
TEST_F(DemoMailTest, TheInboxDeclaresTheThemesColourSchemeForItsScrollBar)
{
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    const auto dayAgain = qScopeGuard([&] { themes->setActiveTheme(QXThemeManager::kDefaultTheme); });
    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        themes->setActiveTheme(night ? QXThemeManager::kNightTheme : QXThemeManager::kDefaultTheme);
        ASSERT_EQ(openMailAndReadTitle(), QStringLiteral("Odebrane"));
        const QString scheme = night ? QStringLiteral("dark") : QStringLiteral("light");
        QString declared;
        EXPECT_TRUE(qxtest::runUntil([&] {
            declared = evaluateInMail(QStringLiteral("getComputedStyle(document.documentElement).colorScheme"));
            return declared == scheme;
        })) << "the page declares " << declared.toStdString();
        delegate->showModuleForURLAnimated(QUrl(QStringLiteral("qx-contacts://")), false);
    }
}

} // namespace
} // namespace app_test

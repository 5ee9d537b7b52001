// The mail tab of the signed-in demo account, as under `scripts/qx run`: the page is the inbox,
// never the mail's own sign-in, with the other demo services' cookies in the client.
#include "tests/app/DemoTestSupport.h"

#include "modules/mail/QXMailViewControllerIndex.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/WebView.h"
#include "tests/peer/AppsService.h"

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

} // namespace
} // namespace app_test

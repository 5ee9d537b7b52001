// The own-status strip of the contact list as a user meets it after signing in: the status icon
// of the status signed in with, a description on one line, the strip's light grey.
#include "tests/app/AppDelegateTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXStatusCodes.h"
#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/LinkLabel.h"
#include "tests/peer/IMSession.h"
#include "tests/support/TextContrast.h"

#include <QImage>

namespace app_test {
namespace {

class StatusStripTest : public AppDelegateTest {
protected:
    void SetUp() override
    {
        AppDelegateTest::SetUp();
        registerContactsModule();
    }
    void TearDown() override
    {
        AppDelegateTest::TearDown();
        registerStandInModules();
    }
};

TEST_F(StatusStripTest, TheStripShowsTheStatusSignedInWithOnOneLightGreyLine)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->dismissLoginViewController();
    delegate->showModuleForDefaultURLAnimated(false);
    ui::TestDriver::layout();
    const auto contacts = std::dynamic_pointer_cast<QXContactsModuleController>(delegate->moduleController());
    ASSERT_TRUE(contacts);
    QXStatusView* strip = contacts->titleView();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->statusIconView()->statusCode(), QXProfile::kStatusAvail) << "available, as signed in";

    // A description longer than the strip stays on one line, cut at its end, inside the strip.
    profile()->setStatusDescription(QStringLiteral("Krótki opis, który jednak nie mieści się w jednej linii paska statusu"));
    ASSERT_TRUE(qxtest::runUntil([&] { return strip->statusDescriptionLabel()->text().startsWith(QStringLiteral("Krótki")); }));
    clock->advance(fnd::seconds(1));
    qxtest::drainEvents();
    ui::TestDriver::layout();
    ui::LinkLabel* description = strip->statusDescriptionLabel();
    EXPECT_EQ(description->numberOfLines(), 1);
    EXPECT_LE(description->frame().bottom(), contacts->viewBar()->bounds().height());
    const QImage drawn = ui::TestDriver::renderView(contacts->viewBar());
    const QRectF below = description->convertRectToView(description->bounds(), contacts->viewBar());
    // Nothing of the text is drawn under its one line: the strip's own grey shows there.
    const QColor under = drawn.pixelColor(int(below.center().x()), std::min(drawn.height() - 1, int(below.bottom()) + 2));
    EXPECT_EQ(under, QColor(223, 223, 223));
    const QColor right = drawn.pixelColor(drawn.width() - 60, 3);
    EXPECT_EQ(right, QColor(223, 223, 223)) << "the strip is light grey";

    // The link lost: the strip shows the profile as not available.
    server.setReachable(false);
    for (peer::IMSession* session : server.sessions())
        session->close();
    ASSERT_TRUE(qxtest::runUntil([&] { return !profile()->client()->isLoggedIn(); }));
    EXPECT_TRUE(QXStatusCodeIsUnavailable(strip->statusIconView()->statusCode()));
}

// The strip follows the theme as the rest of the list does: dark under the night theme with
// its name and description readable on it, and light again with the day theme, the theme
// changed while the strip is on screen.
TEST_F(StatusStripTest, TheStripFollowsTheThemeAndKeepsItsTextReadable)
{
    launch();
    ASSERT_TRUE(signIn());
    delegate->dismissLoginViewController();
    delegate->showModuleForDefaultURLAnimated(false);
    profile()->setStatusDescription(QStringLiteral("na obiedzie"));
    const auto contacts = std::dynamic_pointer_cast<QXContactsModuleController>(delegate->moduleController());
    ASSERT_TRUE(contacts);
    QXStatusView* strip = contacts->titleView();
    ASSERT_TRUE(strip);
    ASSERT_TRUE(qxtest::runUntil([&] { return strip->statusDescriptionLabel()->text() == QStringLiteral("na obiedzie"); }));
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    ASSERT_TRUE(theme);
    struct Day {
        std::shared_ptr<QXThemeManager> theme;
        ~Day() { theme->setActiveTheme(QXThemeManager::kDefaultTheme); }
    } day{theme};
    struct Case {
        std::int32_t theme;
        bool dark;
    };
    for (const Case& c : {Case{QXThemeManager::kNightTheme, true}, Case{QXThemeManager::kDefaultTheme, false}}) {
        SCOPED_TRACE(c.theme);
        theme->setActiveTheme(c.theme);
        clock->advance(fnd::seconds(1));
        qxtest::drainEvents();
        ui::TestDriver::layout();
        ui::View* bar = contacts->viewBar();
        const QImage drawn = ui::TestDriver::renderView(bar);
        const QColor right = drawn.pixelColor(drawn.width() - 60, int(bar->bounds().height() / 2));
        EXPECT_EQ(qGray(right.rgb()) < 128, c.dark) << right.name().toStdString();
        EXPECT_EQ(qxtest::describe(qxtest::faintTexts(bar)), QString());
    }
}

} // namespace
} // namespace app_test

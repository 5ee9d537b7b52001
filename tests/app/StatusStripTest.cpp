// The own-status strip of the contact list as a user meets it after signing in: the status icon
// of the status signed in with, a description on one line, the strip's light grey.
#include "tests/app/AppDelegateTestSupport.h"

#include "accounts/QXStatusCodes.h"
#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/list/QXStatusView.h"
#include "platform/ui/LinkLabel.h"
#include "tests/peer/IMSession.h"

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

} // namespace
} // namespace app_test

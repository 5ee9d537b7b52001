// The own avatar set from the profile's screen in the demo: the upload is taken, the new
// version comes back from the server, and a failure is told once, by the screen on top.
#include "tests/app/DemoTestSupport.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "modules/contacts/status/QXStatusScreens.h"
#include "platform/ui/AlertView.h"

namespace app_test {
namespace {

using DemoAvatarUploadTest = DemoSignedInTest;

TEST_F(DemoAvatarUploadTest, TheUploadIsTakenAndAFailureIsToldOnceByTheScreenOnTop)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto screen = qxPresentMyStatus(context(), delegate->rootViewController().get());
    ASSERT_NE(screen, nullptr);
    qxtest::drainEvents();
    const auto avatars = QXAvatarManagerInterface::shared();
    ASSERT_NE(avatars, nullptr);

    avatars->notificationCenter().post(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification);
    ASSERT_NE(ui::TestDriver::visibleAlertView(), nullptr);
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(),
              QStringLiteral("Nie udało się ustawić nowego awatara, spróbuj jeszcze raz."));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "told a second time";

    int finished = 0;
    auto& center = avatars->notificationCenter();
    const fnd::ObserverRegistration observation(
        center, center.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFinishedNotification, nullptr,
                                   [&](const fnd::Notification&) { ++finished; }));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    avatars->uploadAvatar(ui::Image(picture));
    ASSERT_TRUE(qxtest::runUntil([&] { return finished == 1; }));
    EXPECT_TRUE(qxtest::runUntil([&] { return profile()->avatarVersion() == 1; })) << "the server announces the new version";
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
}

} // namespace
} // namespace app_test

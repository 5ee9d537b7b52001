// The own avatar set from the profile's screen in the demo: the upload is taken, the new
// version comes back from the server, and a failure is told once, by the screen on top.
#include "tests/app/DemoTestSupport.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "modules/contacts/status/QXMyStatusViewController.h"
#include "modules/contacts/status/QXStatusScreens.h"
#include "modules/status/QXAvatarManager.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "shell/QXPicturePickerFiles.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/web/ImageService.h"
#include "tests/support/ClockedWait.h"

#include <QTemporaryDir>

namespace app_test {
namespace {

using DemoAvatarUploadTest = DemoSignedInTest;

// Sets the own avatar and checks what the user gets to see of the result. The first test posts a
// failure by hand and then uploads through the manager; the second picks files on the profile's
// screen while the demo's image service is told how to answer. Both count the notifications of the
// shared avatar manager and compare them with the visible alert and the profile's avatar version.
// The version arrives from the server apart from the upload's own answer, so it is waited for or
// compared separately.
TEST_F(DemoAvatarUploadTest, TheUploadIsTakenAndAFailureIsToldOnceByTheScreenOnTop)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto screen = qxPresentMyStatus(context(), delegate->rootViewController().get());
    ASSERT_NE(screen, nullptr);
    qxtest::drainEvents();
    const auto avatars = QXAvatarManagerInterface::shared();
    ASSERT_NE(avatars, nullptr);

    // Posted without any upload, so only the telling is tested: whoever listens has to turn it
    // into one alert.
    avatars->notificationCenter().post(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification);
    ASSERT_NE(ui::TestDriver::visibleAlertView(), nullptr);
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(),
              QStringLiteral("Nie udało się ustawić nowego awatara, spróbuj jeszcze raz."));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    // Were two screens to answer the same notification, the second alert would be showing once the
    // first is dismissed.
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "told a second time";

    int finished = 0;
    auto& center = avatars->notificationCenter();
    // Declared after the counter its handler captures by reference, so at the end of the scope it
    // is destroyed before the counter.
    const fnd::ObserverRegistration observation(
        center, center.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFinishedNotification, nullptr,
                                   [&](const fnd::Notification&) { ++finished; }));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    avatars->uploadAvatar(ui::Image(picture));
    // Finished speaks for the upload alone; the new version follows from the server and has its
    // own wait below.
    ASSERT_TRUE(qxtest::runUntil([&] { return finished == 1; }));
    EXPECT_TRUE(qxtest::runUntil([&] { return profile()->avatarVersion() == 1; })) << "the server announces the new version";
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
}

// A picture picked on the profile's screen whose upload's connection closes before any answer is
// told as the server's announcement of the own avatar's version shows it: taken, it is the new
// avatar and nothing invites a second upload; not taken, or refused, the screen says it failed.
TEST_F(DemoAvatarUploadTest, AnUploadWhoseAnswerIsLostIsToldAsTheAnnouncedVersionShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(
        qxPresentMyStatus(context(), delegate->rootViewController().get()));
    ASSERT_NE(navigation, nullptr);
    const auto screen = std::dynamic_pointer_cast<QXMyStatusViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    qxtest::drainEvents();
    ui::TestDriver::layout();
    const auto avatars = QXAvatarManagerInterface::shared();
    ASSERT_NE(avatars, nullptr);
    auto& center = avatars->notificationCenter();
    // The counters run on through all the cases, so each case remembers their values and checks
    // the difference.
    int finished = 0;
    int failed = 0;
    const fnd::ObserverRegistration finishedSeen(
        center, center.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFinishedNotification, nullptr,
                                   [&](const fnd::Notification&) { ++finished; }));
    const fnd::ObserverRegistration failedSeen(
        center, center.addObserver(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification, nullptr,
                                   [&](const fnd::Notification&) { ++failed; }));
    // The pictures are read from here when they are picked, so the directory has to live as long
    // as the loop; it is deleted with its files when the test ends.
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    QString picked;
    QXPicturePickerFiles::install();
    // The chooser answers with whatever picked holds at that moment, so a case only has to change
    // the path. It refers to a local variable and therefore has to be taken out before the test
    // ends.
    QXPicturePickerFiles::setFileChooser([&](const QString&) { return picked; });

    using Answer = peer::ImageService::UploadAnswer;
    struct Case {
        const char* name;
        Answer answer;
        bool taken;
    };
    const Case cases[] = {
        {"taken, its answer lost", Answer::Taken, true},
        {"closed before it was taken", Answer::NotTaken, false},
        {"refused", Answer::Status1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is set before anything is picked, so it is in place when the upload arrives.
        demo->images().uploadAnswer = c.answer;
        const int versionBefore = profile()->avatarVersion();
        const int finishedBefore = finished;
        const int failedBefore = failed;
        QImage picture(64, 64, QImage::Format_ARGB32);
        // The position in the table gives the hue: 0, 100 and 200 for the three cases, so each
        // uploads a visibly different picture.
        picture.fill(QColor::fromHsv(int(&c - cases) * 100, 200, 200));
        // The file is named after the case with spaces replaced, as in
        // "taken,_its_answer_lost.png", so no case overwrites the picture of another.
        picked = pictures.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QStringLiteral(".png"));
        ASSERT_TRUE(picture.save(picked));

        // The avatar is a new button each time its picture changes: it is looked for as it is tapped.
        ASSERT_TRUE(ui::TestDriver::tapFound([&]() -> ui::View* { return screen->avatarButton(); }))
            << "no avatar to tap on the profile's screen";
        ASSERT_NE(ui::TestDriver::visibleActionSheet(), nullptr);
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wybierz z galerii")));
        // Past the wait for the server's word, the clock moving as the session goes on.
        ASSERT_TRUE(qxtest::runUntilAdvancing(*clock, fnd::seconds(1), [&] { return finished + failed > finishedBefore + failedBefore; }));
        // Goes five seconds beyond the manager's wait for a lost upload, so a second, late
        // notification would still be counted. Time moves by single seconds with events drained in
        // between, which lets timers and replies take their turns.
        for (int second = 0; second < int(QXAvatarManager::kLostUploadWait) + 5; ++second) {
            clock->advance(fnd::seconds(1));
            qxtest::drainEvents();
        }
        // Exact differences: a taken picture gives 1 finished and 0 failed, the others 0 and 1. An
        // upload told both ways fails.
        EXPECT_EQ(finished - finishedBefore, c.taken ? 1 : 0);
        EXPECT_EQ(failed - failedBefore, c.taken ? 0 : 1);
        if (c.taken) {
            EXPECT_GT(profile()->avatarVersion(), versionBefore) << "the server announces the new version";
            EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "told failed beside the new picture";
        } else {
            EXPECT_EQ(profile()->avatarVersion(), versionBefore);
            ASSERT_NE(ui::TestDriver::visibleAlertView(), nullptr);
            EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(),
                      QStringLiteral("Nie udało się ustawić nowego awatara, spróbuj jeszcze raz."));
            // The alert has to be gone before the next case, which taps the same screen and looks
            // for an alert of its own.
            ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
        }
    }
    // The chooser and the service's answer are settings outside this test's own variables, so both
    // are put back.
    QXPicturePickerFiles::setFileChooser(nullptr);
    demo->images().uploadAnswer = Answer::Status0;
}

} // namespace
} // namespace app_test

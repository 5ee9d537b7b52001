#include "tests/modules/status/StatusScreensTestSupport.h"

#include "Framework/QXFramework/QXAvatarView/QXNewAvatarImageView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScrollView.h"
#include "shell/QXPicturePickerFiles.h"

#include <QFile>

namespace status_test {
namespace {

// Looks among the direct subviews of the avatar button and returns the first avatar view's
// picture, or a null image when there is none. A null image could also pass a check that the name
// is not "add_avatar_big", which is why some tests check isNull() as well.
ui::Image shownAvatar(QXMyStatusViewController& screen)
{
    for (ui::View* child : screen.avatarButton()->subviews())
        if (auto* avatar = dynamic_cast<QXNewAvatarImageView*>(child))
            return avatar->avatarImage();
    return ui::Image();
}

TEST_F(StatusScreensTest, OfflineScreenShowsNotAvailableAndTheLayout)
{
    profile->setName(QStringLiteral("Ala"));
    QXMyStatusViewController& screen = openMyStatus();
    EXPECT_EQ(statusButtonText(), QStringLiteral("Niedostępny"));
    EXPECT_TRUE(QXStatusCodesEqual(screen.freshStatusCode(), 1));
    EXPECT_EQ(screen.profileNameLabel()->text(), QStringLiteral("Ala (12345)"));
    // The frames fit a width of 320 with margins of 10. The status button ends at 95 + 215 = 310
    // and its bottom, 47 + 43 = 90, lines up with the avatar's 10 + 80. The table starts 10 below
    // the field, at 100 + 40 + 10 = 150, and takes the rest of the height.
    EXPECT_EQ(screen.avatarButton()->frame(), QRectF(10, 10, 80, 80));
    EXPECT_EQ(screen.statusChangeButton()->frame(), QRectF(95, 47, 215, 43));
    EXPECT_EQ(screen.statusDescriptionTextField()->frame(), QRectF(10, 100, 300, 40));
    EXPECT_EQ(screen.statusDescriptionTextField()->placeholder(), QStringLiteral("Wpisz opis QX..."));
    EXPECT_EQ(screen.statusDescriptionHistoryTableView()->frame(), QRectF(0, 150, 320, screen.view()->bounds().height() - 150));
    const QString tree = ui::TestDriver::dumpViewTree(window.get());
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Mój profil\""))) << tree.toStdString();
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Ustaw\"")));
    EXPECT_TRUE(tree.contains(QStringLiteral("\"Zamknij\"")));
    EXPECT_TRUE(tree.contains(QStringLiteral("GradientView")));
}

struct AvatarCase {
    const char* name;
    std::optional<quint32> version;
    bool placeholder;
};

class MyStatusAvatar : public StatusScreensTest, public ::testing::WithParamInterface<AvatarCase> {};

// The picture is stored in every case, so the version alone decides between it and the
// placeholder. A screen that went by the presence of a picture would fail the three placeholder
// cases.
TEST_P(MyStatusAvatar, NoAvatarOrAnUnknownOneOffersToAddOne)
{
    QImage pixels(80, 80, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    avatars->pictures.insert(kOwnNumber, ui::Image(pixels));
    if (GetParam().version)
        avatars->versions.insert(kOwnNumber, *GetParam().version);
    QXMyStatusViewController& screen = openMyStatus();
    const ui::Image shown = shownAvatar(screen);
    EXPECT_EQ(shown.name().startsWith(QStringLiteral("add_avatar_big")), GetParam().placeholder);
    EXPECT_FALSE(shown.isNull());
}

// A version of 0, a missing version and 2147483647 must all lead to the placeholder, while 3 shows
// the stored picture. The last argument turns the case name into the test's suffix, so names must
// be unique and hold only characters valid in a gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, MyStatusAvatar,
                         ::testing::Values(AvatarCase{"NoAvatar", 0u, true}, AvatarCase{"NotKnown", std::nullopt, true},
                                           AvatarCase{"NotKnownNumber", 2147483647u, true}, AvatarCase{"Known", 3u, false}),
                         [](const ::testing::TestParamInfo<AvatarCase>& info) { return std::string(info.param.name); });

// An avatar whose version is known but whose picture has not come yet (still being fetched, or
// its fetch failed) still leaves an avatar to tap; the picture takes its place when it comes.
TEST_F(StatusScreensTest, AKnownAvatarNotFetchedYetStillOffersTheAvatarToTap)
{
    // A version with no picture beside it is the state between learning of an avatar and having
    // it.
    avatars->versions.insert(kOwnNumber, 3);
    QXMyStatusViewController& screen = openMyStatus();
    ASSERT_NE(screen.avatarButton(), nullptr);
    EXPECT_EQ(screen.avatarButton()->frame(), QRectF(10, 10, 80, 80));
    EXPECT_TRUE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));

    QImage pixels(80, 80, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    // The picture goes in before the notification, so that it is there to be read when the screen
    // reacts.
    avatars->pictures.insert(kOwnNumber, ui::Image(pixels));
    avatars->post(QXAvatarManagerInterface::avatarDownloadedNotification, kOwnNumber);
    ASSERT_NE(screen.avatarButton(), nullptr);
    EXPECT_FALSE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
    // Rules out the empty image that shownAvatar() gives when no avatar view is found.
    EXPECT_FALSE(shownAvatar(screen).isNull());
}

TEST_F(StatusScreensTest, DescriptionFieldKeepsToTwoHundredEightyUnits)
{
    QXMyStatusViewController& screen = openMyStatus();
    ui::TextField* field = screen.statusDescriptionTextField();
    field->setText(QString(279, QLatin1Char('a')));
    // The two letters count separately: "b" brings the text to 280 and is taken, "c" would make
    // 281 and is dropped. If they were judged as one insertion of two, neither would get in and
    // the field would stay at 279.
    ASSERT_TRUE(ui::TestDriver::typeText(field, QStringLiteral("bc")));
    EXPECT_EQ(field->text().size(), 280);
    EXPECT_TRUE(field->text().endsWith(QLatin1Char('b')));
    // An emoji is two UTF-16 units: it no longer fits.
    field->setText(QString(279, QLatin1Char('a')));
    // Range{279, 0} is an insertion at the end that replaces nothing. The four UTF-8 bytes become
    // one surrogate pair, so the result would be 279 + 2 = 281 units.
    EXPECT_FALSE(field->shouldChangeCharacters(ui::Range{279, 0}, QString::fromUtf8("\xF0\x9F\x98\x80")));
    // A paste that would pass the limit is refused whole; replacing a selection counts what goes.
    field->setText(QStringLiteral("abc"));
    // Here 3 + 278 = 281, one too many. The next check replaces all three letters, so 3 - 3 + 280
    // = 280 just fits.
    EXPECT_FALSE(field->shouldChangeCharacters(ui::Range{3, 0}, QString(278, QLatin1Char('x'))));
    EXPECT_TRUE(field->shouldChangeCharacters(ui::Range{0, 3}, QString(280, QLatin1Char('x'))));
}

TEST_F(StatusScreensTest, BlanksBecomeEmptyAndSetSendsThePlainCodeWithoutHistory)
{
    ASSERT_TRUE(signIn());
    // An older entry makes the last history check meaningful: it must still be the sole entry
    // after an empty description has been set.
    context->historyStatusManager()->saveStatusForUserId(QStringLiteral("stary"), kOwnNumber.toLongLong());
    QXMyStatusViewController& screen = openMyStatus();
    ui::TextField* field = screen.statusDescriptionTextField();
    ASSERT_TRUE(ui::TestDriver::typeText(field, QStringLiteral("   ")));
    // Blanks are accepted while typing; the field is emptied when editing ends, so this call has
    // to come before the text is read.
    field->endEditing(true);
    EXPECT_EQ(field->text(), QString());
    screen.setFreshStatusCode(3);
    // Signing in may already have sent a status, so the test waits for the count to grow past this
    // value instead of expecting a fixed number.
    const auto before = sentStatuses().size();
    screen.setButtonPressed();
    ASSERT_TRUE(qxtest::runUntil([&] { return sentStatuses().size() > before; }));
    // With no description, code 3 goes out as it was set. SetStatusEndToEnd covers the other form,
    // where a text goes along and the code sent is 5.
    EXPECT_EQ(sentStatuses().back(), (std::pair<quint32, QString>{3, QString()}));
    EXPECT_EQ(history(), QStringList{"stary"});
    qxtest::drainEvents();
    // A successful set also closes the screen; nothing may be left presented on the root.
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(StatusScreensTest, PickedStatusIsOnlySentBySet)
{
    ASSERT_TRUE(signInAvailable());
    QXMyStatusViewController& screen = openMyStatus();
    const auto before = sentStatuses().size();
    ui::TestDriver::tap(screen.statusChangeButton());
    qxtest::drainEvents();
    auto* nav = dynamic_cast<ui::NavigationController*>(navigation.get());
    auto selection = std::dynamic_pointer_cast<QXStatusSelectionViewController>(nav->topViewController());
    ASSERT_TRUE(selection);
    ui::TestDriver::layout();
    // The list opens with the current status ticked, which is the available one after
    // signInAvailable().
    EXPECT_EQ(tickedRows(selection->statusTableView()), QStringList{"Dostępny"});
    ui::TestDriver::tap(selection->statusTableView()->cellForRowAtIndexPath(ui::IndexPath(2, 0)));
    qxtest::drainEvents();
    // Picking a row pops back to the very same screen object, with the choice held there and not
    // yet in the profile.
    EXPECT_EQ(nav->topViewController(), myStatus);
    EXPECT_EQ(statusButtonText(), QStringLiteral("Zaraz wracam"));
    screen.closeButtonPressed();
    qxtest::drainEvents();
    // The condition is never true, so this waits the full 100 ms on purpose. A status sent by
    // mistake gets time to arrive before the count is compared; without the wait the check could
    // pass too early.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(sentStatuses().size(), before);
    // The profile still has the 2 it signed in with, although the button already showed the picked
    // status.
    EXPECT_EQ(profile->statusCode(), 2);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(StatusScreensTest, OutsideChangesShowUntilTheUserActs)
{
    ASSERT_TRUE(signIn());
    QXMyStatusViewController& screen = openMyStatus();
    // Another session of the user sets a status: the screen follows, the history records it.
    profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), 5, 0, QStringLiteral("gdzie indziej"), 0);
    EXPECT_EQ(statusButtonText(), QStringLiteral("Zaraz wracam"));
    EXPECT_EQ(screen.statusDescriptionTextField()->text(), QStringLiteral("gdzie indziej"));
    EXPECT_EQ(rowTexts(screen.statusDescriptionHistoryTableView()), QStringList{"gdzie indziej"});

    // Once the user opened the list, outside changes are ignored.
    screen.statusChangeButtonPressed();
    qxtest::drainEvents();
    // Opening the list is enough to clear this flag; no row has to be picked first.
    EXPECT_FALSE(screen.shouldApplyObservedStatusAndDescription());
    profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), 34, 0, QStringLiteral("zajęty"), 0);
    EXPECT_EQ(statusButtonText(), QStringLiteral("Zaraz wracam"));
    EXPECT_EQ(screen.statusDescriptionTextField()->text(), QStringLiteral("gdzie indziej"));
    // Both outside texts are in the history, newest first. Ignoring a change concerns what the
    // screen shows, while recording it goes on regardless.
    EXPECT_EQ(history(), (QStringList{"zajęty", "gdzie indziej"}));
}

// Saves go straight to the history manager, and the same table is reloaded after them, so row
// additions, moves and removals are exercised on one live table. Starting from C, B, A, saving "D"
// gives D, C, B, A and saving "B" again gives B, D, C, A without a duplicate.
TEST_F(StatusScreensTest, HistoryRowsRefreshInPlace)
{
    const qint64 own = kOwnNumber.toLongLong();
    auto manager = context->historyStatusManager();
    for (const char* text : {"A", "B", "C"})
        manager->saveStatusForUserId(QString::fromUtf8(text), own);
    QXMyStatusViewController& screen = openMyStatus();
    ui::TableView* table = screen.statusDescriptionHistoryTableView();
    EXPECT_EQ(rowTexts(table), (QStringList{"C", "B", "A"}));

    struct Step {
        QString saved;
        QStringList rows;
    };
    QStringList ten;
    for (int i = 1; i <= 7; ++i)
        ten << QStringLiteral("n%1").arg(i);
    // A new text adds a row; a repeat moves up; a new text past ten pushes the oldest out.
    std::vector<Step> steps{{QStringLiteral("D"), {"D", "C", "B", "A"}}, {QStringLiteral("B"), {"B", "D", "C", "A"}}};
    for (const Step& step : steps) {
        manager->saveStatusForUserId(step.saved, own);
        screen.reloadStatusHistoryTableViewData();
        EXPECT_EQ(rowTexts(table), step.rows) << step.saved.toStdString();
        EXPECT_EQ(screen.historyRows(), step.rows);
    }
    // Seven texts on top of four rows make eleven, one past the limit, so "A" falls out in a
    // single reload that also adds rows. "ostatni" then pushes out "C", leaving itself, n7 to n1,
    // "B" and "D": 1 + 7 + 2 = 10.
    for (const QString& text : ten)
        manager->saveStatusForUserId(text, own);
    screen.reloadStatusHistoryTableViewData();
    manager->saveStatusForUserId(QStringLiteral("ostatni"), own);
    screen.reloadStatusHistoryTableViewData();
    // The oldest went: ten rows, the on-screen ones showing the history's first texts.
    EXPECT_EQ(table->numberOfRowsInSection(0), 10);
    EXPECT_EQ(screen.historyRows(), history());
    // The table may show fewer rows than it has, so the visible texts are compared with an equally
    // long start of the history. The assert keeps an empty list from matching trivially and
    // protects first() below.
    const QStringList visible = rowTexts(table);
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible, history().mid(0, visible.size()));
    EXPECT_EQ(visible.first(), QStringLiteral("ostatni"));
}

TEST_F(StatusScreensTest, PickingAHistoryRowFillsTheFieldAndStopsFollowing)
{
    context->historyStatusManager()->saveStatusForUserId(QStringLiteral("na spacerze"), kOwnNumber.toLongLong());
    QXMyStatusViewController& screen = openMyStatus();
    ui::TableView* table = screen.statusDescriptionHistoryTableView();
    ui::TestDriver::tap(table->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
    qxtest::drainEvents();
    EXPECT_EQ(screen.statusDescriptionTextField()->text(), QStringLiteral("na spacerze"));
    // A pick counts as the user acting, just like opening the status list: later outside changes
    // must not overwrite the chosen text.
    EXPECT_FALSE(screen.shouldApplyObservedStatusAndDescription());
    // The row does not stay selected after the pick.
    EXPECT_FALSE(table->indexPathForSelectedRow().isValid());
    // The old field and the flying label are gone: one field is left.
    int fields = 0;
    // Counts the text fields directly inside the scroll view; a leftover from the pick's animation
    // would make it two.
    for (ui::View* child : screen.containerScrollView()->subviews())
        fields += dynamic_cast<ui::TextField*>(child) ? 1 : 0;
    EXPECT_EQ(fields, 1);
}

TEST_F(StatusScreensTest, FailedUploadAlertsOnlyOnScreen)
{
    QXMyStatusViewController& screen = openMyStatus();
    const QString failed = QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification;
    // Behind another screen: no alert.
    auto cover = std::make_shared<ui::ViewController>();
    screen.presentModalViewControllerAnimated(cover, false);
    qxtest::drainEvents();
    // The same notification is posted twice, covered and then seen, so the difference in outcome
    // can come only from whether the screen is visible.
    avatars->post(failed, kOwnNumber);
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    screen.dismissModalViewControllerAnimated(false);
    qxtest::drainEvents();
    // The failure that came while covered is not replayed on return; this second post is what
    // brings up the alert.
    avatars->post(failed, kOwnNumber);
    EXPECT_EQ(alertText(), QStringLiteral("|Nie udało się ustawić nowego awatara, spróbuj jeszcze raz."));
    // The alert is closed so that it does not remain up after the test.
    closeAlert();
}

// A picture whose upload failed is not left standing as the avatar, whether the screen is seen
// at that moment or covered by another.
TEST_F(StatusScreensTest, AFailedUploadTakesThePickedPictureAwayCoveredOrNot)
{
    // Version 0 means there is no earlier avatar to fall back to, so the placeholder is the right
    // picture after a failure.
    avatars->versions.insert(kOwnNumber, 0);
    QXMyStatusViewController& screen = openMyStatus();
    QImage pixels(80, 80, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    // Both rounds use one screen, so the first must end back at the placeholder for the second to
    // start from the same state.
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "seen");
        screen.picturePickerPickedImage(nullptr, ui::Image(pixels));
        avatars->post(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadStartedNotification);
        // Makes sure the picked picture was really showing; otherwise the final check would pass
        // without anything having been taken away.
        ASSERT_FALSE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
        auto cover = std::make_shared<ui::ViewController>();
        if (covered) {
            screen.presentModalViewControllerAnimated(cover, false);
            qxtest::drainEvents();
        }
        avatars->post(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadFailedNotification);
        if (covered) {
            screen.dismissModalViewControllerAnimated(false);
            qxtest::drainEvents();
        } else {
            // The visible screen puts up an alert that has to go before the next round. The
            // covered branch has none to close, as FailedUploadAlertsOnlyOnScreen checks.
            closeAlert();
        }
        EXPECT_TRUE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
    }
}

TEST_F(StatusScreensTest, AvatarNotificationsOfTheOwnNumberChangeThePicture)
{
    avatars->versions.insert(kOwnNumber, 0);
    QXMyStatusViewController& screen = openMyStatus();
    QImage pixels(80, 80, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    avatars->pictures.insert(kOwnNumber, ui::Image(pixels));
    // The own picture is already stored, so a screen that reacted to any number would show it now
    // and fail the next check.
    avatars->post(QXAvatarManagerInterface::avatarDownloadedNotification, QStringLiteral("999"));
    EXPECT_TRUE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
    avatars->post(QXAvatarManagerInterface::avatarDownloadedNotification, kOwnNumber);
    EXPECT_EQ(shownAvatar(screen).size(), QSizeF(80, 80));
    EXPECT_FALSE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
    // The stored picture is left in place, so the placeholder must come from the removal itself
    // and not from a failed lookup.
    avatars->post(QXAvatarManagerInterface::avatarRemovedNotification, kOwnNumber);
    EXPECT_TRUE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
    // A picked picture goes to the upload and shows while it is uploaded.
    screen.picturePickerPickedImage(nullptr, ui::Image(pixels));
    ASSERT_EQ(avatars->uploads.size(), 1);
    avatars->post(QXAvatarManagerInterface::kQXAvatarManagerAvatarUploadStartedNotification);
    EXPECT_FALSE(shownAvatar(screen).name().startsWith(QStringLiteral("add_avatar_big")));
}

// The user's whole way: "Zaraz wracam", a description, "Ustaw"; the IM server hears status 5
// with the text, and the screen opened again lists the text first.
TEST_F(StatusScreensTest, SetStatusEndToEnd)
{
    ASSERT_TRUE(signIn());
    context->historyStatusManager()->saveStatusForUserId(QStringLiteral("wcześniej"), kOwnNumber.toLongLong());
    QXMyStatusViewController& screen = openMyStatus();
    ui::TestDriver::tap(screen.statusChangeButton());
    qxtest::drainEvents();
    auto* nav = dynamic_cast<ui::NavigationController*>(navigation.get());
    auto selection = std::dynamic_pointer_cast<QXStatusSelectionViewController>(nav->topViewController());
    ASSERT_TRUE(selection);
    ui::TestDriver::tap(selection->statusTableView()->cellForRowAtIndexPath(ui::IndexPath(2, 0)));
    qxtest::drainEvents();
    lastTyped = QStringLiteral("zaraz będę");
    // The newline plays the Return key. It is not part of the description: the pair checked below
    // holds lastTyped without it.
    ASSERT_TRUE(ui::TestDriver::typeText(myStatus->statusDescriptionTextField(), lastTyped + QStringLiteral("\n")));
    const auto before = sentStatuses().size();
    ui::TestDriver::tap(myStatus->setButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return sentStatuses().size() > before; }));
    EXPECT_EQ(sentStatuses().back(), (std::pair<quint32, QString>{5, lastTyped}));
    qxtest::drainEvents();
    EXPECT_FALSE(root->presentedViewController());

    // Drops the old controllers so that openMyStatus() builds a new screen from stored state. The
    // reference taken at the start of the test must not be used after this; the new one is
    // "again".
    myStatus.reset();
    navigation.reset();
    QXMyStatusViewController& again = openMyStatus();
    EXPECT_EQ(rowTexts(again.statusDescriptionHistoryTableView()), (QStringList{"zaraz będę", "wcześniej"}));
    EXPECT_EQ(again.statusDescriptionTextField()->text(), lastTyped);
    EXPECT_EQ(statusButtonText(), QStringLiteral("Zaraz wracam"));
}

} // namespace
} // namespace status_test

namespace status_test {
namespace {

// On the desktop the avatar comes from a picture file: the sheet offers the files, the chosen
// picture is scaled to fit 200 points and goes to the upload; giving up or a file that is no
// picture uploads nothing.
TEST_F(StatusScreensTest, AvatarButtonUploadsAChosenPictureFile)
{
    // The chooser set below stands in for the file dialog and answers in order: an empty path for
    // giving up, a file that is no picture, then a real one. It is asked once per attempt, so the
    // list needs exactly as many answers as the loop has rounds.
    QXPicturePickerFiles::install();
    QImage big(400, 300, QImage::Format_ARGB32);
    big.fill(Qt::green);
    const QString picturePath = dataRoot.filePath(QStringLiteral("big.png"));
    ASSERT_TRUE(big.save(picturePath));
    // The name ends in .png although the content is plain text, so the refusal has to come from
    // reading the file and not from its extension.
    const QString notPicture = dataRoot.filePath(QStringLiteral("notes.png"));
    QFile text(notPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the text to disk before the picker reads the file.
    text.close();
    QStringList answers{QString(), notPicture, picturePath};
    QStringList titles;
    QXPicturePickerFiles::setFileChooser([&](const QString& title) {
        titles << title;
        return answers.takeFirst();
    });

    QXMyStatusViewController& screen = openMyStatus();
    for (int attempt = 0; attempt < 3; ++attempt) {
        ui::TestDriver::tap(screen.avatarButton());
        ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title(), QStringLiteral("Zmień awatar"));
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wybierz z galerii")));
        qxtest::drainEvents();
        // The file that is no picture is refused in words.
        if (attempt == 1) {
            ui::AlertView* told = ui::TestDriver::visibleAlertView();
            ASSERT_TRUE(told);
            EXPECT_EQ(told->message(), QStringLiteral("Tego obrazka nie można wysłać."));
            told->dismissWithClickedButtonIndexAnimated(told->cancelButtonIndex(), false);
        }
    }
    EXPECT_EQ(titles, (QStringList{"Zmień awatar", "Zmień awatar", "Zmień awatar"}));
    ASSERT_EQ(avatars->uploads.size(), 1);
    // The longer side decides: 400 becomes 200, a factor of 0.5, so 300 becomes 150. The single
    // upload also shows that the first two attempts sent nothing.
    EXPECT_EQ(avatars->uploads.first().size(), QSizeF(200, 150));
    // The chooser and the maker are static and would outlast the test. The chooser also refers to
    // the local lists above, so it must be gone before they are.
    QXPicturePickerFiles::setFileChooser(nullptr);
    QXPicturePicker::setMaker(nullptr);
}

} // namespace
} // namespace status_test

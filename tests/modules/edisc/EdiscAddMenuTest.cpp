// The e-disc file list's add menu against the loopback service: what the status bar's add button
// offers where, new folders and pastes chosen from it, uploads of a picked picture or video and
// their refusals; and the list through rotation and a theme change.
#include "tests/modules/edisc/EdiscScreenTestSupport.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TextField.h"
#include "modules/edisc/QXEdiscPreviewViewController.h"
#include "shell/QXPicturePickerFiles.h"

#include <QImage>
#include <QUrl>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace edisc_test {
namespace {

const QString kDiskFull = QStringLiteral("QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki.");

class EdiscAddMenuTest : public EdiscScreenTest {
protected:
    void SetUp() override
    {
        EdiscScreenTest::SetUp();
        QXPicturePickerFiles::install();
        QXPicturePickerFiles::setFileChooser([this](const QString&) { return files.isEmpty() ? QString() : files.takeFirst(); });
        QImage bitmap(64, 48, QImage::Format_RGB32);
        bitmap.fill(Qt::green);
        picture = folder.filePath(QStringLiteral("zdjecie.png"));
        ASSERT_TRUE(bitmap.save(picture));
        movie = folder.filePath(QStringLiteral("film.mov"));
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("moov");
    }
    void TearDown() override
    {
        QXPicturePickerFiles::setFileChooser(nullptr);
        QXPicturePicker::setMaker(nullptr);
        EdiscScreenTest::TearDown();
    }
    // Taps the add button; the titles of the sheet it opens.
    QStringList addMenu()
    {
        // The stand-in root keeps the bar without showing it; a tap needs it on screen, where
        // it would cover the first rows afterwards.
        window->addSubview(screen->statusBar());
        ui::TestDriver::layout();
        ui::TestDriver::tap(screen->statusBarAddButton());
        screen->statusBar()->removeFromSuperview();
        auto* sheet = ui::TestDriver::visibleActionSheet();
        QStringList titles;
        for (qsizetype i = 0; sheet && i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        return titles;
    }
    // The add menu as the screen would build it where the add button is hidden.
    QStringList addMenuByCall()
    {
        screen->uploadFile();
        auto* sheet = ui::TestDriver::visibleActionSheet();
        QStringList titles;
        for (qsizetype i = 0; sheet && i < sheet->numberOfButtons(); ++i)
            titles << sheet->buttonTitleAtIndex(i);
        closeSheet();
        return titles;
    }
    void closeSheet()
    {
        if (auto* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    }
    bool alerted(const QString& message)
    {
        return qxtest::runUntil([&] {
            auto* alert = ui::TestDriver::visibleAlertView();
            return alert && alert->message() == message;
        });
    }
    void dismissAlert()
    {
        if (auto* alert = ui::TestDriver::visibleAlertView())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
    void goUpTo(const QString& name)
    {
        module->back();
        ASSERT_TRUE(qxtest::runUntil([&] { return !screen->waitingFolderData() && title() == name; })) << name.toStdString();
    }
    // Uploads the file through the add menu's gallery entry. `menuUp` runs once the menu is up:
    // the taps that open it may wait moments for what they touch to settle, and a picture's name
    // comes from the time it is chosen.
    void uploadByMenu(const QString& file, const std::function<void()>& menuUp = {})
    {
        files << file;
        addMenu();
        if (menuUp)
            menuUp();
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wgraj z galerii")));
    }
    QStringList uploadedNames(const QString& suffix) const
    {
        QStringList names;
        for (const QString& key : service.nodes().keys())
            if (key.startsWith(QStringLiteral("/me/file/user/")) && key.endsWith(suffix))
                names << key;
        return names;
    }

    fnd::ScopedManualClock clock_;
    QTemporaryDir folder;
    QString picture;
    QString movie;
    QStringList files;
};

TEST_F(EdiscAddMenuTest, PasteIsOfferedOnlyWhereTheClipboardCanGo)
{
    service.addFolder(QStringLiteral("/me/file/user/A"));
    service.addFolder(QStringLiteral("/me/file/user/A/B"));
    service.addFolder(QStringLiteral("/me/file/user/C"));
    service.addFile(QStringLiteral("/me/file/inbox/7%2Cin.jpg"), "i");
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    const QStringList plain{QStringLiteral("Wgraj z galerii"), QStringLiteral("Utwórz folder"), QStringLiteral("Anuluj")};
    const QStringList withPaste{QStringLiteral("Wgraj z galerii"), QStringLiteral("Utwórz folder"), QStringLiteral("Wklej"),
                                QStringLiteral("Anuluj")};
    EXPECT_EQ(addMenu(), plain) << "nothing cut or copied yet; no camera on this machine";
    closeSheet();

    // "A" is cut: it may go beside itself or elsewhere, never into itself or below.
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("A")));
    manager->cutFile(manager->folder().value());
    EXPECT_EQ(addMenu(), plain) << "the clipboard's own folder";
    closeSheet();
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("B")));
    EXPECT_EQ(addMenu(), plain) << "below the clipboard";
    closeSheet();
    ASSERT_NO_FATAL_FAILURE(goUpTo(QStringLiteral("A")));
    ASSERT_NO_FATAL_FAILURE(goUpTo(QStringLiteral("Moje pliki")));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("C")));
    EXPECT_EQ(addMenu(), withPaste) << "cut elsewhere";

    // "Wklej" moves it here; the list shows it.
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wklej")));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows() == QStringList{QStringLiteral("A")}; }));
    EXPECT_TRUE(service.nodes().contains(QStringLiteral("/me/file/user/C/A/B")));
    EXPECT_FALSE(service.nodes().contains(QStringLiteral("/me/file/user/A")));

    // Never in the inbox, the outbox or a friend's folder, whatever the clipboard holds.
    manager->setClipboard(QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("me"), QStringLiteral("user"), QStringLiteral("/C/A")));
    ASSERT_NO_FATAL_FAILURE(goUpTo(QStringLiteral("Moje pliki")));
    ASSERT_NO_FATAL_FAILURE(goUpTo(QStringLiteral("Dysk")));
    for (const QString& name : {QStringLiteral("Odebrane"), QStringLiteral("Wysłane"), QStringLiteral("Pliki znajomych")}) {
        ASSERT_NO_FATAL_FAILURE(openByTap(name));
        EXPECT_FALSE(addMenuByCall().contains(QStringLiteral("Wklej"))) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(goUpTo(QStringLiteral("Dysk")));
    }
}

TEST_F(EdiscAddMenuTest, NewFolderFromTheMenu)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    addMenu();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Utwórz folder")));
    auto* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Tworzenie folderu"));
    auto* field = dynamic_cast<ui::TextField*>(alert->viewWithTag(QXEdiscViewControllerIndex::kTextEntryFieldTag));
    ASSERT_TRUE(field);
    ASSERT_TRUE(ui::TestDriver::typeText(field, QStringLiteral("Wakacje")));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows().contains(QStringLiteral("Wakacje")); }));
}

TEST_F(EdiscAddMenuTest, PickedPictureIsUploadedAsJpegAndShownASecondLater)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    // The answer is held back, so the upload is still running when its view is due.
    peer::EdiscService::Fault held;
    held.stallAfter = 0;
    service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/user/Obrazek_"), held);
    ASSERT_NO_FATAL_FAILURE(uploadByMenu(picture));
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
    const QStringList uploaded = uploadedNames(QStringLiteral(".jpg"));
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_TRUE(uploaded.front().startsWith(QStringLiteral("/me/file/user/Obrazek_")));
    EXPECT_TRUE(service.nodes().value(uploaded.front()).content.startsWith("\xFF\xD8\xFF")) << "a JPEG";

    clock_->advance(std::chrono::milliseconds(999));
    qxtest::drainEvents();
    EXPECT_FALSE(manager->uploadPreviewController()) << "not before a second has passed";
    clock_->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(qxtest::runUntil([&] { return manager->uploadPreviewController() != nullptr; }));

    service.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return rows().size() == 1 && !manager->uploadPreviewController(); }));
    EXPECT_TRUE(rows().front().startsWith(QStringLiteral("Obrazek_")));
}

// An upload that ends as its screen comes (the screen is presented a second after the pick and
// slides in for 0.3 s; a large video's upload may end at any moment of that slide) leaves the
// list drawn, with the file in it: never a black window. Each moment of the slide, on the clock.
TEST_F(EdiscAddMenuTest, AnUploadThatEndsAsItsScreenComesLeavesTheListDrawn)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    window->setBackgroundColor(ui::Color::clearColor()); // what nothing covers is drawn black
    const auto drawnInTheList = [] {
        ui::TestDriver::layout();
        return ui::TestDriver::renderScreen(1).pixelColor(160, 400);
    };
    const QColor listColour = drawnInTheList();
    ASSERT_GT(qGray(listColour.rgb()), 100) << listColour.name().toStdString();
    qsizetype uploads = 0;
    for (const int endsAfterMs : {0, 16, 100, 200, 290, 300, 350}) {
        SCOPED_TRACE(endsAfterMs);
        peer::EdiscService::Fault held;
        held.stallAfter = 0;
        service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/user/Film_"), held);
        ASSERT_NO_FATAL_FAILURE(uploadByMenu(movie));
        ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
        ++uploads;
        // The screen is due a second after the pick, and slides in.
        ui::View::setAnimationsEnabled(true);
        clock_->advance(std::chrono::milliseconds(1000));
        ASSERT_TRUE(qxtest::runUntil([&] { return manager->uploadPreviewController() != nullptr; }));
        const auto upload = manager->uploadPreviewController();
        clock_->advance(std::chrono::milliseconds(endsAfterMs));
        // The upload ends now.
        service.fixture().releaseStalled();
        ASSERT_TRUE(qxtest::runUntil([&] { return !manager->uploadPreviewController(); }));
        for (int frame = 0; frame < 60; ++frame)
            clock_->advance(std::chrono::milliseconds(20));
        ASSERT_TRUE(qxtest::runUntil([&] { return rows().size() == uploads; })) << rows().join(',').toStdString();
        ui::View::setAnimationsEnabled(false);

        EXPECT_FALSE(upload->isViewLoaded() && upload->view()->window()) << "the upload's screen is still in the window";
        EXPECT_FALSE(module->view()->isHidden()) << "the list's screen is hidden";
        EXPECT_EQ(module->view()->window(), window.get());
        const QColor drawn = drawnInTheList();
        EXPECT_GT(qGray(drawn.rgb()), 100) << "the window is black where the list is: " << drawn.name().toStdString();
        EXPECT_EQ(title(), QStringLiteral("Moje pliki"));
    }
}

TEST_F(EdiscAddMenuTest, PickedVideoIsUploadedFromItsFile)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    ASSERT_NO_FATAL_FAILURE(uploadByMenu(movie));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows().size() == 1; }));
    EXPECT_TRUE(rows().front().startsWith(QStringLiteral("Film_")) && rows().front().endsWith(QStringLiteral(".mov")))
        << rows().front().toStdString();
    const QStringList uploaded = uploadedNames(QStringLiteral(".mov"));
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(service.nodes().value(uploaded.front()).content, QByteArray("moov"));
}

TEST_F(EdiscAddMenuTest, RefusedUploadsAlertByCause)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));

    // The disc is all but full: the service answers 507 and nothing is kept.
    service.setQuota(1000, 0, 1010);
    ASSERT_NO_FATAL_FAILURE(uploadByMenu(picture));
    EXPECT_TRUE(alerted(kDiskFull));
    dismissAlert();
    EXPECT_TRUE(uploadedNames(QStringLiteral(".jpg")).isEmpty());

    // Any other refusal.
    service.setQuota(0, 0, 2000000000);
    peer::EdiscService::Fault broken;
    broken.status = 500;
    service.injectFault(QStringLiteral("PUT"), QStringLiteral("/me/file/user/"), broken);
    ASSERT_NO_FATAL_FAILURE(uploadByMenu(picture));
    EXPECT_TRUE(alerted(QStringLiteral("Nie udało się wgrać pliku.")));
    dismissAlert();
    // The service kept that one before its answer was spoilt; the user's next try is a new file.
    for (const QString& kept : uploadedNames(QStringLiteral(".jpg")))
        service.removeNode(kept);

    // With room again it goes through and the list reloads.
    ASSERT_NO_FATAL_FAILURE(uploadByMenu(picture));
    ASSERT_TRUE(qxtest::runUntil([&] { return rows().size() == 1; }));
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
}

// A picture whose upload loses its answer with its connection is told as the service shows it:
// found at its path with the size sent, it is listed and nothing is said (a second try would make
// a second copy); not found, or found only as another file of its name that refused it, it failed.
// A file of its name and size listed when it was sent is told from the upload by its node: still
// there, it refused the upload; gone before the upload came (another device deleted it), the entry
// found is the upload's. A refusal the service answers is told at once, with no question.
TEST_F(EdiscAddMenuTest, AnUploadWhoseAnswerIsLostIsToldAsTheServiceShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    const QString failed = QStringLiteral("Nie udało się wgrać pliku.");
    struct Case {
        const char* name;
        bool dropped;  // the connection closes before any answer
        bool untaken;  // ... and before the service takes the upload
        bool namesake; // another file of the name is there before (the service refuses the upload)
        bool sameSize; // ... of the picture's size, listed on screen when the upload is sent
        bool goneBeforeUpload; // ... and deleted elsewhere before the upload reaches the service
        bool done;
    };
    const Case cases[] = {
        {"taken, its answer lost", true, false, false, false, false, true},
        {"closed before the service took it", true, true, false, false, false, false},
        {"refused for a file of its name, the refusal lost", true, false, true, false, false, false},
        {"refused for a file of its name", false, false, true, false, false, false},
        {"refused for a listed file of its name and size, the refusal lost", true, false, true, true, false, false},
        {"taken where a listed file of its size was deleted, its answer lost", true, false, true, true, true, true},
    };
    QByteArray uploaded; // the picture as the service keeps it, learnt from the first upload
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each picture has a name of its own, from the time it is taken.
        clock_->advance(std::chrono::minutes(1));
        qxtest::drainEvents();
        QString name = QXEdiscManager::filenameForJpgPhotoTakenOn(fnd::Clock::shared()->now());
        QString path = QStringLiteral("/me/file/user/") + QString::fromUtf8(QUrl::toPercentEncoding(name));
        const QByteArray namesake = c.sameSize ? uploaded : QByteArray("inny plik");
        if (c.sameSize) {
            ASSERT_FALSE(uploaded.isEmpty());
            service.addFile(path, namesake);
            // Another device's change, told over the IM connection, reloads the folder on screen.
            manager->processEventType({{QStringLiteral("id"), QStringLiteral("1")}}, QStringLiteral("edisc/folder_changed"));
            ASSERT_TRUE(qxtest::runUntil([&] { return rows().contains(name); }));
        }
        const qsizetype requests = service.requestLog().size();
        ASSERT_NO_FATAL_FAILURE(uploadByMenu(picture, [&] {
            name = QXEdiscManager::filenameForJpgPhotoTakenOn(fnd::Clock::shared()->now());
            path = QStringLiteral("/me/file/user/") + QString::fromUtf8(QUrl::toPercentEncoding(name));
            if (c.goneBeforeUpload)
                service.removeNode(path);
            else if (c.namesake && !c.sameSize)
                service.addFile(path, namesake);
            if (c.dropped) {
                peer::EdiscService::Fault lost;
                lost.drop = true;
                lost.untaken = c.untaken;
                service.injectFault(QStringLiteral("PUT"), path, lost);
            }
        }));
        const auto asked = [&] {
            const QStringList log = service.requestLog().mid(requests);
            const qsizetype put = log.indexOf(QStringLiteral("PUT ") + path);
            return put >= 0 && std::any_of(log.cbegin() + put + 1, log.cend(), [&](const QString& line) {
                return line.startsWith(QStringLiteral("GET ") + path);
            });
        };
        // The node listed under the name: the namesake's until the list shows what the upload made.
        const auto listedNode = [&] {
            for (const QVariantMap& entry : screen->fileList())
                if (QXEDiscFile::displayName(entry) == name)
                    return entry.value(QXEDiscFile::kInodeKey).toString();
            return QString();
        };
        if (c.done) {
            EXPECT_TRUE(qxtest::runUntil([&] {
                const QString listed = listedNode();
                return !listed.isEmpty() && listed == service.nodes().value(path).entry.value(QStringLiteral("inode")).toString()
                       && asked() == c.dropped;
            })) << rows().join(QLatin1Char(',')).toStdString();
            qxtest::drainEvents();
            EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr) << "told it failed";
        } else {
            EXPECT_TRUE(alerted(failed));
            dismissAlert();
            EXPECT_EQ(rows().contains(name), c.sameSize) << "only the file that refused it is listed";
        }
        EXPECT_EQ(asked(), c.dropped) << "a refusal answered is told without a question: "
                                      << service.requestLog().mid(requests).join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(service.nodes().contains(path), c.done || c.namesake);
        if (c.namesake && !c.goneBeforeUpload) {
            EXPECT_EQ(service.nodes().value(path).content, namesake);
        }
        if (uploaded.isEmpty() && c.done)
            uploaded = service.nodes().value(path).content;
        EXPECT_FALSE(manager->uploadPreviewController()) << "the upload's view closes at its end";
    }
}

// Signed out while the service is asked about an upload whose answer was lost: the question
// ends with the session, and its answer, released after the sign-out, tells nobody anything.
TEST_F(EdiscAddMenuTest, AnUploadLostAtTheSignOutSaysNothing)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    QString path;
    ASSERT_NO_FATAL_FAILURE(uploadByMenu(picture, [&] {
        const QString name = QXEdiscManager::filenameForJpgPhotoTakenOn(fnd::Clock::shared()->now());
        path = QStringLiteral("/me/file/user/") + QString::fromUtf8(QUrl::toPercentEncoding(name));
        peer::EdiscService::Fault lost;
        lost.drop = true;
        service.injectFault(QStringLiteral("PUT"), path, lost);
        service.injectFault(QStringLiteral("GET"), path, {.stallBeforeHead = true});
    }));
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }))
        << service.requestLog().join(QLatin1Char(' ')).toStdString();
    const QStringList before = rows();

    profile->logout();
    service.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 0; }));
    qxtest::drainEvents();
    for (auto* alert : ui::AlertView::visibleAlertViews())
        ADD_FAILURE() << "alert: " << alert->message().toStdString();
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(service.nodes().contains(path));
}

TEST_F(EdiscAddMenuTest, ListKeepsItsRowsThroughRotationAndThemeChange)
{
    service.addManyFiles(QStringLiteral("/me/file/user/duzy"), 40);
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("duzy")));
    ASSERT_EQ(rows().size(), 40);
    screen->viewDidAppear(false);

    // Landscape hides the navigation bar; back in portrait it returns as it was.
    screen->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::LandscapeLeft, 0);
    EXPECT_FALSE(root->barVisible);
    screen->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::Portrait, 0);
    EXPECT_TRUE(root->barVisible);
    // A header tap that hides the bar keeps it hidden after the next turn back.
    EXPECT_FALSE(screen->shouldIgnoreHeaderTap());
    root->barVisible = false;
    screen->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::LandscapeRight, 0);
    screen->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::Portrait, 0);
    EXPECT_FALSE(root->barVisible);
    EXPECT_EQ(rows().size(), 40);

    // The night theme repaints the list and the bar in place.
    const auto theme = appDelegate->themeManager();
    const ui::Color dayBackground = screen->tableView()->backgroundColor();
    const ui::Color dayTitle = screen->statusBarLabel()->textColor();
    theme->setActiveTheme(QXThemeManager::kNightTheme);
    qxtest::drainEvents();
    EXPECT_EQ(screen->tableView()->backgroundColor(), theme->colorNamed(QStringLiteral("kQXThemeEdiscBackgroundColor")));
    EXPECT_NE(screen->tableView()->backgroundColor(), dayBackground);
    EXPECT_EQ(screen->footerView()->backgroundColor(), screen->tableView()->backgroundColor());
    EXPECT_NE(screen->statusBarLabel()->textColor(), dayTitle);
    EXPECT_EQ(rows().size(), 40);
    EXPECT_EQ(title(), QStringLiteral("duzy"));
    ui::TestDriver::layout();
    EXPECT_FALSE(screen->tableView()->visibleCells().isEmpty()) << "rows are drawn again";
    theme->setActiveTheme(QXThemeManager::kDefaultTheme);
}

} // namespace
} // namespace edisc_test

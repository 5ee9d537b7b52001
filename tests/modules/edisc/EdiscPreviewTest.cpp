// The e-disc file preview screen, offscreen: its spinner, its bars and taps, the action button
// (which never hands the file to another program), and closing while it is still being presented.
#include "tests/platform/ui/UiTestSupport.h"

#include "modules/edisc/QXEdiscPreviewViewController.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "tests/support/FileSizeLimit.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using ui::TestDriver;

// Keeps the callbacks in the order they arrive, so a test can compare the whole sequence and also
// notices a callback that is missing or comes twice.
class DelegateLog final : public QXEdiscPreviewControllerDelegate {
public:
    void previewPresented() override { log << QStringLiteral("presented"); }
    void previewDismissed() override { log << QStringLiteral("dismissed"); }
    QStringList log;
};

// Stands for the desktop's handler of local files: every file handed to the desktop lands here
// (and counts as taken), whichever way it was handed.
class DesktopFileHandler final : public QObject {
    Q_OBJECT
public:
    QStringList handed;
public slots:
    // QDesktopServices calls the handler by its method name through the meta-object system. That
    // is why this is a slot with a single QUrl parameter, and why the class needs Q_OBJECT and the
    // moc include at the end.
    void openFile(const QUrl& url) { handed << url.fileName(); }
};

// Presents the preview from a plain root controller, with both outward routes redirected: "file"
// URLs go to the recording handler, and saved pictures go into a temporary folder.
class EdiscPreviewTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        root = std::make_shared<ui::ViewController>();
        window()->setRootViewController(root);
        preview = std::make_shared<QXEdiscPreviewViewController>();
        preview->setDelegate(delegate);
        preview->setParentName(QStringLiteral("Moje pliki"));
        preview->setFileName(QStringLiteral("a.jpg"));
        // The registration applies to the whole process and refers to a member of this fixture, so
        // TearDown() has to remove it before the fixture is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "openFile");
        // Set to a folder that is not created here, so nothing lies in it until a picture is saved
        // and a test can count its files from zero.
        ui::documents::setPicturesFolderForTesting(folder.filePath(QStringLiteral("Obrazy")));
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        ui::documents::setPicturesFolderForTesting({});
        // Both controllers are released before the base class takes down the user interface they
        // were shown in.
        preview.reset();
        root.reset();
        UiTest::TearDown();
    }
    // The file object closes when the function returns, which flushes the bytes before the caller
    // opens the path. Writing the same name again replaces the old content.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    // The format is passed separately and not derived from the suffix, so a test may pair a real
    // JPEG with whatever name it needs.
    QString writePicture(const QString& name, const char* format) const
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = folder.filePath(name);
        image.save(path, format);
        return path;
    }
    // The preview presented, its download done and the file shown.
    void showFile(const QString& path)
    {
        // Showing the spinner hides the tool bar and hiding it brings the bar back, so this goes
        // through the same steps as a finished download. Later files in a test can then be shown
        // with showPreview() alone.
        root->presentModalViewControllerAnimated(preview, false);
        preview->showSpinnerView();
        preview->hideSpinnerView();
        preview->showPreview(QUrl::fromLocalFile(path));
    }
    // The centre of a 320 by 480 screen, well away from the bars at the top and bottom.
    QPointF middle() const { return QPointF(160, 240); }

    QTemporaryDir folder;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QXEdiscPreviewViewController> preview;
    std::shared_ptr<DelegateLog> delegate = std::make_shared<DelegateLog>();
    DesktopFileHandler desktop;
};

// The spinner's text joins the direction of the transfer with the file name, so both are set
// before it is shown. A second showSpinnerView() returns the existing spinner, and
// hideSpinnerView() takes it out of the view tree: looking up the tag afterwards finds nothing,
// where a merely hidden view would still be found.
TEST_F(EdiscPreviewTest, SpinnerNamesTheTransferAndGoesWhenTheFileIsShown)
{
    struct Case {
        bool download;
        const char* text;
    };
    for (const Case& c : {Case{true, "Pobieranie a.jpg"}, Case{false, "Wysyłanie a.jpg"}}) {
        SCOPED_TRACE(c.text);
        auto screen = std::make_shared<QXEdiscPreviewViewController>();
        screen->setFileName(QStringLiteral("a.jpg"));
        screen->setDownload(c.download);
        QXSpinnerView* spinner = screen->showSpinnerView();
        ASSERT_TRUE(spinner);
        EXPECT_EQ(spinner->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(screen->showSpinnerView(), spinner) << "one spinner, found again by its tag";
        EXPECT_TRUE(screen->toolBar()->isHidden());
        screen->setProgress(0.5f);
        screen->hideSpinnerView();
        EXPECT_FALSE(screen->view()->viewWithTag(QXEdiscPreviewViewController::kSpinnerTag));
        screen->setProgress(0.7f); // no spinner: nothing happens
    }
    // The screen may turn sideways, but it refuses to stand upside down.
    EXPECT_TRUE(preview->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(preview->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(preview->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
}

// A single tap takes effect only after a delay, because a second tap within it makes a double tap,
// which must leave the bars alone. The test drives that delay with its own clock: two taps and one
// second change nothing, one tap and one second toggle the bars.
TEST_F(EdiscPreviewTest, SingleTapTogglesTheBarsDoubleTapAndTapsOnTheBarsNever)
{
    showFile(writePicture(QStringLiteral("a.jpg"), "JPG"));
    ASSERT_FALSE(preview->toolBar()->isHidden());
    ui::View* screen = preview->view();

    TestDriver::tap(screen, middle());
    EXPECT_FALSE(preview->isInterfaceHidden()) << "a first tap waits to see whether a second follows";
    TestDriver::tap(screen, middle());
    clock_->advance(fnd::seconds(1));
    EXPECT_FALSE(preview->isInterfaceHidden()) << "a double tap";
    EXPECT_EQ(preview->navigationBar()->alpha(), 1);

    TestDriver::tap(screen, middle());
    clock_->advance(fnd::seconds(1));
    EXPECT_TRUE(preview->isInterfaceHidden());
    // The bars are faded through their alpha, so isHidden() on them would not tell whether the
    // interface is shown.
    EXPECT_EQ(preview->navigationBar()->alpha(), 0);
    EXPECT_EQ(preview->toolBar()->alpha(), 0);

    // The bar's area stays excluded even while the bar is invisible, so a tap there does not bring
    // the interface back; only the tap in the middle below does.
    TestDriver::tap(screen, QPointF(160, 20)); // on the navigation bar
    clock_->advance(fnd::seconds(1));
    EXPECT_TRUE(preview->isInterfaceHidden());

    TestDriver::tap(screen, middle());
    clock_->advance(fnd::seconds(1));
    EXPECT_FALSE(preview->isInterfaceHidden());
    EXPECT_EQ(preview->toolBar()->alpha(), 1);
}

// With audio on show, the single tap that toggles the bars elsewhere has no effect. The length 16
// is passed because the header contains zero bytes: read as a C string, it would end after the
// five bytes "RIFF" and 0x24.
TEST_F(EdiscPreviewTest, AudioNeverTogglesTheBars)
{
    // A WAVE head is enough for the MIME database to call it audio whatever the name says.
    QByteArray wave("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    wave += QByteArray(32, '\0');
    showFile(writeFile(QStringLiteral("nagranie.dat"), wave));
    TestDriver::tap(preview->view(), middle());
    clock_->advance(fnd::seconds(1));
    EXPECT_FALSE(preview->isInterfaceHidden());
}

// One screen shows three files in turn. The count of one subview after the second file shows that
// the earlier content was removed and not merely covered.
TEST_F(EdiscPreviewTest, PicturesAndTextAreShownOtherFilesByName)
{
    showFile(writePicture(QStringLiteral("a.png"), "PNG"));
    ASSERT_EQ(preview->previewView()->subviews().size(), 1u);
    EXPECT_TRUE(dynamic_cast<ui::ImageView*>(preview->previewView()->subviews().front()));

    preview->showPreview(QUrl::fromLocalFile(writeFile(QStringLiteral("b.txt"), "mleko\nchleb\n")));
    ASSERT_EQ(preview->previewView()->subviews().size(), 1u);
    auto* text = dynamic_cast<ui::TextView*>(preview->previewView()->subviews().front());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("mleko\nchleb\n"));

    // The name is set before the file is shown, because a file that is neither picture nor text is
    // represented by a label bearing that name.
    preview->setFileName(QStringLiteral("c.bin"));
    preview->showPreview(QUrl::fromLocalFile(writeFile(QStringLiteral("c.bin"), QByteArray("\x01\x02\x03\x00\xff", 5))));
    bool named = false;
    for (ui::View* child : preview->previewView()->subviews())
        if (auto* label = dynamic_cast<ui::Label*>(child))
            named = label->text() == QStringLiteral("c.bin");
    EXPECT_TRUE(named);
}

TEST_F(EdiscPreviewTest, NoFileShownIsHandedToTheDesktop)
{
    // The desktop would take each of them; the action button still offers only what the client
    // does itself.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* sheet;
    };
    // The JPEG is encoded once in memory, so "a.jpg" and "a.JPG" hold the same bytes and their
    // different sheets can only come from the name.
    QByteArray jpeg;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
    }
    const Case cases[] = {
        {"a.jpg", jpeg, "Wybierz akcję"},
        {"a.JPG", jpeg, "Brak odpowiedniej aplikacji"},
        {"lista.txt", "mleko\nchleb\n", "Brak odpowiedniej aplikacji"},
        {"dane.bin", QByteArray("\x01\x02\x03\x00\xff", 5), "Brak odpowiedniej aplikacji"},
    };
    showFile(writeFile(QStringLiteral("start.txt"), "start\n"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        preview->showPreview(QUrl::fromLocalFile(writeFile(QString::fromUtf8(test.name), test.bytes)));
        preview->openActionSheet();
        EXPECT_TRUE(desktop.handed.isEmpty()) << desktop.handed.join(u' ').toStdString();
        ASSERT_TRUE(TestDriver::visibleActionSheet());
        EXPECT_EQ(TestDriver::visibleActionSheet()->title(), QString::fromUtf8(test.sheet));
        // The sheet is cancelled before the next round; otherwise visibleActionSheet() could still
        // find this one and the next title would be checked against it.
        TestDriver::visibleActionSheet()->dismissWithClickedButtonIndexAnimated(
            TestDriver::visibleActionSheet()->cancelButtonIndex(), false);
        // The check above does not end the test, so the list is emptied to keep one handed file
        // from failing the rows after it as well.
        desktop.handed.clear();
    }
}

TEST_F(EdiscPreviewTest, ActionButtonOffersTheAlbumOrSaysNoApplicationTakesIt)
{
    showFile(writePicture(QStringLiteral("a.jpg"), "JPG"));
    // A JPEG by its exact extension may go into the Pictures folder.
    preview->openActionSheet();
    // The title tells the two kinds of sheet apart: one offers something to do, the other only
    // reports that no application is suitable.
    ASSERT_TRUE(TestDriver::visibleActionSheet());
    EXPECT_EQ(TestDriver::visibleActionSheet()->title(), QStringLiteral("Wybierz akcję"));
    ASSERT_TRUE(TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zapisz w rolce aparatu")));
    ASSERT_TRUE(TestDriver::visibleAlertView());
    EXPECT_EQ(TestDriver::visibleAlertView()->title(), QStringLiteral("Zapisywanie obrazka"));
    // The desktop has no camera roll: the alert says where the picture went.
    EXPECT_EQ(TestDriver::visibleAlertView()->message(),
              QStringLiteral("powiodło się.\nObrazek zapisano w folderze:\n%1")
                  .arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("Obrazy")))));
    TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK"));
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("Obrazy"))).entryList(QDir::Files).size(), 1);

    // The extension test is exact: "a.JPG" gets no album, nor does a picture that is no picture.
    preview->showPreview(QUrl::fromLocalFile(writePicture(QStringLiteral("a.JPG"), "JPG")));
    preview->openActionSheet();
    ASSERT_TRUE(TestDriver::visibleActionSheet());
    EXPECT_EQ(TestDriver::visibleActionSheet()->title(), QStringLiteral("Brak odpowiedniej aplikacji"));
    TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("OK"));

    // The offer depends on the extension alone, so a broken ".png" still gets the album button.
    // The content is examined when saving, and the failure is then reported in the alert.
    preview->showPreview(QUrl::fromLocalFile(writeFile(QStringLiteral("zepsuty.png"), "not a picture")));
    preview->openActionSheet();
    ASSERT_TRUE(TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Zapisz w rolce aparatu")));
    ASSERT_TRUE(TestDriver::visibleAlertView());
    EXPECT_EQ(TestDriver::visibleAlertView()->message(), QStringLiteral("nie powiodło się."));
}

// A picture the disk has no room for is not saved, and says so: no cut file is left in the
// Pictures folder under the name of a saved one.
TEST_F(EdiscPreviewTest, APictureTheDiskHasNoRoomForIsNotSavedAndLeavesNoCutFile)
{
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    const QString path = folder.filePath(QStringLiteral("duzy.png"));
    ASSERT_TRUE(image.save(path, "PNG"));
    const QString album = folder.filePath(QStringLiteral("Obrazy"));
    // The limit is set inside the child process, so it does not touch what the test itself writes,
    // and the source picture was written in full beforehand. The child's only answer is a text,
    // empty when saving was refused; the album folder is on disk, so the parent can inspect it
    // afterwards.
    const QString answer = qxtest::inChildProcess([&] {
        qxtest::FileSizeLimit full(512);
        return ui::documents::savePictureToAlbum(path) ? QStringLiteral("reported as saved") : QString();
    });
    EXPECT_EQ(answer, QString());
    // Hidden files are listed too, so a leftover temporary file under a dotted name would also be
    // found.
    EXPECT_TRUE(QDir(album).entryList(QDir::Files | QDir::Hidden).isEmpty()) << QDir(album).entryList().join(' ').toStdString();
}

// A shell script ends at the same sheet as other files without an action. isProgramFile() also
// counts a desktop entry as a program, since its Exec line names a command to run, but not plain
// text.
TEST_F(EdiscPreviewTest, ProgramsAreNeverHandedToTheDesktop)
{
    showFile(writeFile(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n"));
    preview->openActionSheet();
    EXPECT_TRUE(desktop.handed.isEmpty());
    ASSERT_TRUE(TestDriver::visibleActionSheet());
    EXPECT_EQ(TestDriver::visibleActionSheet()->title(), QStringLiteral("Brak odpowiedniej aplikacji"));
    EXPECT_TRUE(ui::documents::isProgramFile(writeFile(QStringLiteral("a.desktop"), "[Desktop Entry]\nExec=x\n")));
    EXPECT_FALSE(ui::documents::isProgramFile(writeFile(QStringLiteral("a.txt"), "zwykły tekst\n")));
}

// A close() before the screen has appeared is only remembered, and shouldClose() reports it. Once
// the presentation is over the screen dismisses itself. The log then holds "presented" alone, so
// on this route the delegate is not told of a dismissal.
TEST_F(EdiscPreviewTest, CloseAskedWhileAppearingTakesEffectOnceItHasAppeared)
{
    preview->close();
    EXPECT_TRUE(preview->shouldClose());
    root->presentModalViewControllerAnimated(preview, false);
    EXPECT_EQ(delegate->log, QStringList{QStringLiteral("presented")});
    EXPECT_FALSE(root->presentedViewController()) << "closed as soon as it appeared";
}

TEST_F(EdiscPreviewTest, BackItemDismissesAndTellsTheDelegate)
{
    showFile(writePicture(QStringLiteral("a.jpg"), "JPG"));
    ASSERT_EQ(root->presentedViewController(), preview);
    EXPECT_EQ(preview->navigationBar()->topItem()->title(), QStringLiteral("a.jpg"));
    EXPECT_EQ(preview->navigationBar()->backItem()->title(), QStringLiteral("Moje pliki"));
    // The answer is NO because the screen does the work itself: it dismisses the whole controller,
    // and the bar must not pop its item as well. Here the delegate does hear of the dismissal,
    // after the presentation.
    EXPECT_FALSE(preview->navigationBarShouldPopItem(preview->navigationBar(), preview->navigationBar()->topItem().get()));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(delegate->log, (QStringList{QStringLiteral("presented"), QStringLiteral("dismissed")}));
}

} // namespace

#include "EdiscPreviewTest.moc"

// The desktop picture picker: what it offers, previews, scales and hands over.
#include "tests/platform/ui/UiTestSupport.h"

#include "shell/QXPicturePickerFiles.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/CameraSource.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Drives the desktop picker through its own action sheet and checks what reaches its delegate. The
// ends around the picker are replaced: the file chooser answers from the files queue, the camera
// hands over its prepared media, and Recorder keeps what is delivered. choose and takeWithCamera
// queue an answer, open the sheet, press the entry and drain events. Previews also need the clock
// moved, as they close and deliver with a delay. Chooser and camera are shared by the process, so
// TearDown removes them.
struct Recorder : QXPicturePickerDelegate {
    QList<QSizeF> images;
    QList<ui::Image> pictures;
    QList<QUrl> videos;
    QStringList operations;
    int removals = 0;
    void picturePickerPickedImage(QXPicturePicker*, const ui::Image& image) override
    {
        images << image.size();
        pictures << image;
    }
    void picturePickerPickedVideoWithUrl(QXPicturePicker*, const QUrl& url) override { videos << url; }
    void picturePickerRemoveImage(QXPicturePicker*) override { ++removals; }
    bool picturePickerPerformCustomOperation(QXPicturePicker*, const QString& name) override
    {
        operations << name;
        return true;
    }
};

// A camera that hands over what the test prepared, as if the user had taken it.
struct StandInCamera : ui::CameraSource {
    // Good for one capture. Empty means that the user gave the camera up.
    std::optional<ui::PickedMedia> next;
    bool askedForVideo = false;
    void captureAllowingVideo(bool allowVideo, std::function<void(std::optional<ui::PickedMedia>)> done) override
    {
        askedForVideo = allowVideo;
        // done runs before this call returns, so next has to be set before the camera entry is
        // pressed. The exchange empties it, and a second capture hands over nothing.
        done(std::exchange(next, std::nullopt));
    }
};

// Makes a blue picture whose first stored pixel is red, so a test can follow where a turn takes
// that corner.
ui::PickedMedia photo(QSize pixels, bool fromCamera, ui::Image::Orientation orientation = ui::Image::Orientation::Up)
{
    QImage bitmap(pixels, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    bitmap.setPixelColor(0, 0, Qt::red);
    ui::PickedMedia media;
    media.originalImage = ui::Image(bitmap, 1.0, orientation);
    // The metadata entry is the only difference between a camera photo and a library one here, and
    // the picker scales and previews them differently because of it.
    if (fromCamera)
        media.mediaMetadata.insert(QStringLiteral("Orientation"), int(orientation));
    return media;
}

// A picture file whose header claims a size (far more than the reader may unpack) over one
// pixel's data.
QByteArray pngClaimingSize(quint32 width, quint32 height)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Saved as a valid file first, so only the size fields and their checksum have to be changed.
    pixel.save(&buffer, "PNG");
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ..., CRC.
    qToBigEndian(width, png.data() + 16);
    // Signature, length and chunk name take 8 + 4 + 4 bytes, so the width starts at byte 16 and
    // the height at byte 20, both big-endian.
    qToBigEndian(height, png.data() + 20);
    // The checksum has to match the new size, or a reader could refuse the header as damaged
    // before looking at the size.
    quint32 crc = 0xffffffffu;
    // The CRC covers the chunk name and its 13 data bytes, which are bytes 12 to 28. The length
    // before them is not part of it.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        // Shifts out one bit per turn. 0u - (crc & 1u) is all ones when that bit was set and zero
        // otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // CRC-32 ends with all bits inverted, and the value goes right behind the data it covers, at
    // byte 29.
    qToBigEndian(crc ^ 0xffffffffu, png.data() + 29);
    return png;
}

class PicturePickerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // The chooser captures the fixture, so it must not outlive the test. An empty answer
        // stands for a user who chose nothing.
        QXPicturePickerFiles::setFileChooser([this](const QString&) {
            ++asked;
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        presenter = std::make_shared<ui::ViewController>();
        window()->setRootViewController(presenter);
        picker->setDelegate(recorder);
        // The size the tests expect back when a chosen file is delivered unscaled.
        QImage bitmap(1600, 1200, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        picture = folder.filePath(QStringLiteral("a.png"));
        ASSERT_TRUE(bitmap.save(picture));
        movie = folder.filePath(QStringLiteral("b.mov"));
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // No real movie: the tests only follow its URL, and the name's ending is what tells it
        // from a picture.
        file.write("movie");
    }
    void TearDown() override
    {
        ui::CameraSource::setShared(nullptr);
        // Takes the presenter off the window while the base class still has it.
        window()->setRootViewController(nullptr);
        QXPicturePickerFiles::setFileChooser(nullptr);
        UiTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, so the tests wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. Caller kind 0 is the one whose gallery entry has
    // the title pressed here.
    void choose(const QString& file)
    {
        files << file;
        picker->presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(presenter->view(), presenter.get(), 0);
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyślij z galerii")));
        qxtest::drainEvents();
    }
    // The sheet's titles for a caller kind; the sheet stays open.
    QStringList sheet(int caller)
    {
        picker->presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(presenter->view(), presenter.get(), caller);
        auto* shown = ui::TestDriver::visibleActionSheet();
        QStringList titles;
        // With no sheet shown the loop does not start and the list stays empty.
        for (qsizetype i = 0; shown && i < shown->numberOfButtons(); ++i)
            titles << shown->buttonTitleAtIndex(i);
        return titles;
    }
    void closeSheet()
    {
        // Closes by the cancel entry and without animation, so no sheet is left for the next one
        // to be mistaken for.
        if (auto* shown = ui::TestDriver::visibleActionSheet())
            shown->dismissWithClickedButtonIndexAnimated(shown->cancelButtonIndex(), false);
    }
    void takeWithCamera(const ui::PickedMedia& media, int caller = 0)
    {
        camera->next = media;
        const QStringList titles = sheet(caller);
        // The index is negative when the sheet has no camera entry, and titles.at needs a valid
        // one.
        ASSERT_GE(picker->cameraButtonIndex(), 0);
        // The camera title changes with the caller kind and with videos allowed, so it is looked
        // up by index and not written here.
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(titles.at(picker->cameraButtonIndex())));
        qxtest::drainEvents();
    }
    std::shared_ptr<ui::BarButtonItem> previewButton(bool accept) const
    {
        // Cancel is the first item of the preview's toolbar and accept the last. A preview must be
        // open, as the controller is not checked.
        const auto items = picker->previewController()->toolBarView()->items();
        return accept ? items.back() : items.front();
    }

    QTemporaryDir folder;
    QString picture;
    QString movie;
    // Answers for the chooser, first in, first out.
    QStringList files;
    // Counts how often the chooser was asked, which shows whether files were offered again.
    int asked = 0;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<QXPicturePickerFiles> picker = std::make_shared<QXPicturePickerFiles>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<StandInCamera> camera = std::make_shared<StandInCamera>();
};

TEST_F(PicturePickerTest, PicturesAreScaledOnlyWhenTheirKindIsCompressable)
{
    struct Case {
        const char* name;
        qreal side;
        int compressable;
        int kind;
        QSizeF delivered;
    };
    const QSizeF big(1600, 1200);
    // The longer side is brought down to the desired one: 1600 to 200 is an eighth, so 1200
    // becomes 150, and 1600 to 1000 makes 750. A compressable value of 0 scales every kind, a side
    // of 0 scales nothing, and a picture that fits is not enlarged.
    const Case cases[] = {
        {"every kind, 200", 200, 0, QXPicturePicker::MediaTypeGalleryPhoto, QSizeF(200, 150)},
        {"camera only, camera photo", 1000, QXPicturePicker::MediaTypeCameraPhoto, QXPicturePicker::MediaTypeCameraPhoto,
         QSizeF(1000, 750)},
        {"camera only, picture from disk", 1000, QXPicturePicker::MediaTypeCameraPhoto,
         QXPicturePicker::MediaTypeGalleryPhoto, big},
        {"no desired size", 0, 0, QXPicturePicker::MediaTypeGalleryPhoto, big},
        {"already fits", 2000, 0, QXPicturePicker::MediaTypeGalleryPhoto, big},
    };
    QImage bitmap(big.toSize(), QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->setDesiredSizeOfImage(c.side);
        picker->setCompressableMediaTypes(c.compressable);
        // Goes straight to delivery, without sheet, chooser or preview, so that the kind can be
        // given freely.
        picker->deliverImageOfKind(ui::Image(bitmap), c.kind);
        ASSERT_FALSE(recorder->images.isEmpty());
        // Taking the entry out empties the list again, so the check above proves a new delivery in
        // each round.
        EXPECT_EQ(recorder->images.takeLast(), c.delivered);
    }
    // A negative side is stored as 0, the value for no scaling.
    picker->setDesiredSizeOfImage(-5);
    EXPECT_EQ(picker->desiredSizeOfImage(), 0);
}

// A file the picture reader cannot take (too large for it, or no picture at all) is not dropped
// in silence: the user reads why nothing is sent.
TEST_F(PicturePickerTest, APictureThatCannotBeReadSaysItCannotBeSent)
{
    const QString large = folder.filePath(QStringLiteral("duzy.png"));
    QFile hugeFile(large);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    // At four bytes a pixel this would unpack to 1.6 GB, although the file holds one pixel.
    hugeFile.write(pngClaimingSize(20000, 20000));
    hugeFile.close();
    const QString broken = folder.filePath(QStringLiteral("zepsuty.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
    file.close();
    for (const QString& chosen : {large, broken}) {
        SCOPED_TRACE(chosen.toStdString());
        ASSERT_NO_FATAL_FAILURE(choose(chosen));
        EXPECT_TRUE(recorder->images.isEmpty());
        ui::AlertView* told = ui::TestDriver::visibleAlertView();
        ASSERT_TRUE(told) << "dropped in silence";
        EXPECT_EQ(told->message(), QStringLiteral("Tego obrazka nie można wysłać."));
        // Closed before the next round, or the old alert would pass for the second file's.
        told->dismissWithClickedButtonIndexAnimated(told->cancelButtonIndex(), false);
    }
}

TEST_F(PicturePickerTest, PreviewCancelGoesBackToChoosingAndSendDeliversOnce)
{
    picker->setShouldPresentPreview(true);
    ASSERT_NO_FATAL_FAILURE(choose(picture));
    ASSERT_TRUE(picker->previewController());
    EXPECT_EQ(presenter->presentedViewController(), picker->previewController());
    // Choosing is not sending: while the preview is open, the delegate has heard nothing.
    EXPECT_TRUE(recorder->images.isEmpty());

    // "Anuluj": the preview goes and the files are offered again.
    files << picture;
    // The next answer is queued before cancelling, because cancelling asks the chooser again. With
    // an empty queue there would be no second preview.
    picker->previewController()->cancelButtonPressed();
    // Gives the first preview time to close before the chooser comes back.
    clock_->advance(std::chrono::seconds(1));
    qxtest::drainEvents();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(picker->previewController()) << "the second choice is previewed too";

    // "Wyślij" twice: both buttons go off at once and one picture arrives after the pause.
    const auto preview = picker->previewController();
    preview->acceptButtonPressed();
    preview->acceptButtonPressed();
    // The second press has to find the sending already under way. Both buttons are off before
    // anything is delivered, so cancelling cannot cross it either.
    EXPECT_FALSE(previewButton(true)->isEnabled());
    EXPECT_FALSE(previewButton(false)->isEnabled());
    EXPECT_TRUE(recorder->images.isEmpty());
    // Delivery waits for a short pause, which is over after 100 ms, while the preview gets another
    // second to close.
    clock_->advance(std::chrono::milliseconds(100));
    qxtest::drainEvents();
    EXPECT_EQ(recorder->images, QList<QSizeF>{QSizeF(1600, 1200)});
    clock_->advance(std::chrono::seconds(1));
    qxtest::drainEvents();
    EXPECT_FALSE(presenter->presentedViewController());
    // Checked again after the longer wait, as a second delivery could have come late.
    EXPECT_EQ(recorder->images.size(), 1);
}

TEST_F(PicturePickerTest, VideosAreOfferedOnlyWhenAllowedAndArriveAsFiles)
{
    EXPECT_FALSE(picker->fileFilter().contains(QStringLiteral("*.mov")));
    ASSERT_NO_FATAL_FAILURE(choose(movie));
    EXPECT_TRUE(recorder->videos.isEmpty()) << "a video is not taken while videos are not allowed";

    picker->setAllowMediaTypeVideo(true);
    picker->setShouldPresentPreview(true);
    EXPECT_TRUE(picker->fileFilter().contains(QStringLiteral("*.mov")));
    ASSERT_NO_FATAL_FAILURE(choose(movie));
    EXPECT_EQ(recorder->videos, QList<QUrl>{QUrl::fromLocalFile(movie)});
    EXPECT_FALSE(picker->previewController()) << "videos are not previewed";
    EXPECT_TRUE(recorder->images.isEmpty());
}

TEST_F(PicturePickerTest, SheetOffersTheSourcesTheCallerAllowsAndTheMachineHas)
{
    struct Case {
        const char* name;
        bool camera;
        int caller;
        bool videos;
        bool gallery;
        bool cameraAllowed;
        QStringList titles;
    };
    const QString cancel = QStringLiteral("Anuluj");
    // Entries keep the order gallery, camera, cancel, and an entry needs its source allowed, the
    // camera a machine that has one as well. Kinds 0, 1 and 2 have their own titles, and allowing
    // videos changes the camera's. Kind 7 has none, which leaves one untitled entry before cancel.
    const Case cases[] = {
        {"no camera on the machine", false, 1, true, true, true, {QStringLiteral("Wgraj z galerii"), cancel}},
        {"sending", true, 0, false, true, true, {QStringLiteral("Wyślij z galerii"), QStringLiteral("Wyślij zdjęcie"), cancel}},
        {"uploading with videos", true, 1, true, true, true,
         {QStringLiteral("Wgraj z galerii"), QStringLiteral("Wgraj zdjęcie/film"), cancel}},
        {"avatar", true, 2, false, true, true, {QStringLiteral("Wybierz z galerii"), QStringLiteral("Zrób zdjęcie"), cancel}},
        {"unknown caller", true, 7, false, true, true, {QString(), cancel}},
        {"gallery not allowed", true, 2, false, false, true, {QStringLiteral("Zrób zdjęcie"), cancel}},
        {"camera not allowed", true, 2, false, true, false, {QStringLiteral("Wybierz z galerii"), cancel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::CameraSource::setShared(c.camera ? camera : nullptr);
        picker->setAllowMediaTypeVideo(c.videos);
        picker->setAllowSourceGallery(c.gallery);
        picker->setAllowSourceCamera(c.cameraAllowed);
        EXPECT_EQ(sheet(c.caller), c.titles);
        closeSheet();
    }
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr);
    // A null title asks for the default one, while the empty but non-null title further down means
    // no title at all. The picker has to tell the two apart, though Qt compares them as equal.
    picker->setActionSheetTitle(QString());
    sheet(0);
    ASSERT_TRUE(ui::TestDriver::visibleActionSheet());
    EXPECT_EQ(ui::TestDriver::visibleActionSheet()->title(), QStringLiteral("Wybierz opcję"));
    closeSheet();
    picker->setActionSheetTitle(QStringLiteral(""));
    sheet(0);
    EXPECT_EQ(ui::TestDriver::visibleActionSheet()->title(), QString());
    closeSheet();
}

TEST_F(PicturePickerTest, CameraPhotosAreScaledByTheirKindAndStraightened)
{
    ui::CameraSource::setShared(camera);
    picker->setDesiredSizeOfImage(1000);
    picker->setCompressableMediaTypes(QXPicturePicker::MediaTypeCameraPhoto);

    ASSERT_NO_FATAL_FAILURE(takeWithCamera(photo(QSize(2592, 1936), true)));
    ASSERT_EQ(recorder->images.size(), 1);
    EXPECT_EQ(recorder->images.back().width(), 1000);
    // 746.9 points, drawn into whole pixels.
    EXPECT_NEAR(recorder->images.back().height(), 746.9, 0.5);

    // The same pixels without the metadata count as a library photo, which this setting does not
    // scale.
    ASSERT_NO_FATAL_FAILURE(takeWithCamera(photo(QSize(2592, 1936), false)));
    EXPECT_EQ(recorder->images.back(), QSizeF(2592, 1936)) << "a library photo is not scaled";

    // Taken in portrait: delivered upright at the size it is seen.
    picker->setDesiredSizeOfImage(0);
    ASSERT_NO_FATAL_FAILURE(takeWithCamera(photo(QSize(40, 20), true, ui::Image::Orientation::Right)));
    // Stored 40 by 20 and marked Right, the picture is seen as 20 by 40.
    EXPECT_EQ(recorder->images.back(), QSizeF(20, 40));
    EXPECT_EQ(recorder->pictures.back().imageOrientation(), ui::Image::Orientation::Up);

    // A crop the user made is delivered as it is, not turned again.
    ui::PickedMedia cropped = photo(QSize(40, 20), true, ui::Image::Orientation::Right);
    // Keeps the orientation mark Right, so a picker that straightened the crop too would fail the
    // comparison below.
    cropped.editedImage = cropped.originalImage;
    ASSERT_NO_FATAL_FAILURE(takeWithCamera(cropped));
    EXPECT_EQ(recorder->pictures.back(), cropped.editedImage);

    // A recording arrives as its file; a camera given up delivers nothing.
    picker->setAllowMediaTypeVideo(true);
    ui::PickedMedia recording;
    recording.mediaType = ui::PickedMedia::Type::Movie;
    recording.mediaURL = QUrl::fromLocalFile(movie);
    // Caller kind 1, since its camera entry is the one that offers a film.
    ASSERT_NO_FATAL_FAILURE(takeWithCamera(recording, 1));
    EXPECT_TRUE(camera->askedForVideo);
    EXPECT_EQ(recorder->videos, QList<QUrl>{QUrl::fromLocalFile(movie)});
    const qsizetype delivered = recorder->images.size();
    // The sheet is pressed by hand here, because takeWithCamera would put media into the camera
    // again.
    camera->next.reset();
    sheet(1);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wgraj zdjęcie/film")));
    EXPECT_EQ(recorder->images.size(), delivered) << "nothing taken, nothing delivered";
    EXPECT_EQ(recorder->videos.size(), 1);
    EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden()) << "the status bar is back";
}

TEST_F(PicturePickerTest, AfterTheCameraLibraryPhotosAreNoLongerPreviewed)
{
    ui::CameraSource::setShared(camera);
    picker->setShouldPresentPreview(true);
    ASSERT_NO_FATAL_FAILURE(takeWithCamera(photo(QSize(30, 20), true)));
    EXPECT_FALSE(picker->previewController()) << "a photo just taken is not previewed";
    EXPECT_EQ(recorder->images.size(), 1);
    // The picker switches its own preview setting off after a camera photo, so later files skip
    // the preview until it is set again.
    EXPECT_FALSE(picker->shouldPresentPreview());

    ASSERT_NO_FATAL_FAILURE(choose(picture));
    EXPECT_FALSE(picker->previewController());
    EXPECT_EQ(recorder->images.size(), 2) << "delivered at once";

    // Unless the caller asks again, as the chat does before each use.
    picker->setShouldPresentPreview(true);
    ASSERT_NO_FATAL_FAILURE(choose(picture));
    EXPECT_TRUE(picker->previewController());
}

TEST_F(PicturePickerTest, FixOrientationTurnsEveryOrientationUp)
{
    using O = ui::Image::Orientation;
    struct Case {
        O orientation;
        QSize size;
        QPoint red; // where the first stored pixel ends up
    };
    // Sizes are those after the turn, and only the four orientations on their side swap 4 by 2 to
    // 2 by 4. Down takes the corner from (0,0) to (3,1), and Right takes it to the top right,
    // (1,0).
    const Case cases[] = {
        {O::Down, QSize(4, 2), QPoint(3, 1)},         {O::Left, QSize(2, 4), QPoint(0, 3)},
        {O::Right, QSize(2, 4), QPoint(1, 0)},        {O::UpMirrored, QSize(4, 2), QPoint(3, 0)},
        {O::DownMirrored, QSize(4, 2), QPoint(0, 1)}, {O::LeftMirrored, QSize(2, 4), QPoint(0, 0)},
        {O::RightMirrored, QSize(2, 4), QPoint(1, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.orientation));
        const ui::Image turned = QXPicturePicker::fixOrientation(photo(QSize(4, 2), false, c.orientation).originalImage);
        EXPECT_EQ(turned.imageOrientation(), O::Up);
        // Fatal, because the pixel read next could lie outside a picture of another size.
        ASSERT_EQ(turned.qImage().size(), c.size);
        EXPECT_EQ(turned.qImage().pixelColor(c.red), QColor(Qt::red));
    }
    const ui::Image upright = photo(QSize(4, 2), false).originalImage;
    EXPECT_EQ(QXPicturePicker::fixOrientation(upright), upright) << "an upright picture comes back as it is";
}

TEST_F(PicturePickerTest, CustomAndDestructiveEntriesReachTheDelegate)
{
    // A flat list of pairs, title first and then the name that the delegate is given.
    picker->addButtonsWithTitlesAndSelectorStrings({QStringLiteral("Jeden"), QStringLiteral("one"), QStringLiteral("Dwa"),
                                                    QStringLiteral("two")});
    // Own entries stand after the sources and before cancel.
    EXPECT_EQ(sheet(0), (QStringList{QStringLiteral("Wyślij z galerii"), QStringLiteral("Jeden"), QStringLiteral("Dwa"),
                                     QStringLiteral("Anuluj")}));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Dwa")));
    EXPECT_EQ(recorder->operations, QStringList{QStringLiteral("two")});

    // Malformed lists are ignored whole: the old entries stay.
    picker->addButtonsWithTitlesAndSelectorStrings({QStringLiteral("Trzy"), QStringLiteral("three"), QStringLiteral("Cztery")});
    // The list before has an odd count and this one a number where a title belongs. Both begin
    // with a good pair, so a picker that added entries while checking would show "Trzy".
    picker->addButtonsWithTitlesAndSelectorStrings({QStringLiteral("Trzy"), QStringLiteral("three"), 4, QStringLiteral("four")});
    EXPECT_EQ(picker->customButtonsTitlesArray(), (QStringList{QStringLiteral("Jeden"), QStringLiteral("Dwa")}));

    // The destructive entry comes first, "Wykasuj" unless named otherwise.
    picker->setShouldPresentDestructiveButton(true);
    EXPECT_EQ(sheet(0).value(0), QStringLiteral("Wykasuj"));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wykasuj")));
    // The press goes to the removal callback and does not start a choice.
    EXPECT_EQ(recorder->removals, 1);
    EXPECT_TRUE(recorder->images.isEmpty());

    // Without source entries the custom ones still call their own operations.
    picker->setDestructiveButtonTitle(QStringLiteral("Usuń awatar"));
    // With no source entries "Jeden" moves from the third place, behind the destructive and
    // gallery entries, to the second. The operation has to be found from the sheet's actual
    // layout, not a fixed offset.
    EXPECT_EQ(sheet(7), (QStringList{QStringLiteral("Usuń awatar"), QStringLiteral("Jeden"), QStringLiteral("Dwa"),
                                     QStringLiteral("Anuluj")}));
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Jeden")));
    EXPECT_EQ(recorder->operations.back(), QStringLiteral("one"));

    // A null title also turns the destructive entry off, so the gallery is first again.
    picker->setDestructiveButtonTitle(QString());
    EXPECT_FALSE(picker->shouldPresentDestructiveButton());
    EXPECT_EQ(sheet(0).value(0), QStringLiteral("Wyślij z galerii"));
    closeSheet();
}

} // namespace


// The desktop picture picker: what it offers, previews, scales and hands over.
#include "tests/platform/ui/UiTestSupport.h"

#include "shell/QXPicturePickerFiles.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"

#include <QTemporaryDir>

namespace {

struct Recorder : QXPicturePickerDelegate {
    QList<QSizeF> images;
    QList<QUrl> videos;
    void picturePickerPickedImage(QXPicturePicker*, const ui::Image& image) override { images << image.size(); }
    void picturePickerPickedVideoWithUrl(QXPicturePicker*, const QUrl& url) override { videos << url; }
};

class PicturePickerTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        QXPicturePickerFiles::setFileChooser([this](const QString&) {
            ++asked;
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        presenter = std::make_shared<ui::ViewController>();
        window()->setRootViewController(presenter);
        picker->setDelegate(recorder);
        QImage bitmap(1600, 1200, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        picture = folder.filePath(QStringLiteral("a.png"));
        ASSERT_TRUE(bitmap.save(picture));
        movie = folder.filePath(QStringLiteral("b.mov"));
        QFile file(movie);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("movie");
    }
    void TearDown() override
    {
        window()->setRootViewController(nullptr);
        QXPicturePickerFiles::setFileChooser(nullptr);
        UiTest::TearDown();
    }
    void choose(const QString& file)
    {
        files << file;
        picker->presentPicturePickerActionSheetInViewWithViewControllerForModalByCaller(presenter->view(), presenter.get(), 0);
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyślij z galerii")));
        qxtest::drainEvents();
    }
    std::shared_ptr<ui::BarButtonItem> previewButton(bool accept) const
    {
        const auto items = picker->previewController()->toolBarView()->items();
        return accept ? items.back() : items.front();
    }

    QTemporaryDir folder;
    QString picture;
    QString movie;
    QStringList files;
    int asked = 0;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<QXPicturePickerFiles> picker = std::make_shared<QXPicturePickerFiles>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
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
        picker->deliverImageOfKind(ui::Image(bitmap), c.kind);
        ASSERT_FALSE(recorder->images.isEmpty());
        EXPECT_EQ(recorder->images.takeLast(), c.delivered);
    }
    picker->setDesiredSizeOfImage(-5);
    EXPECT_EQ(picker->desiredSizeOfImage(), 0);
}

TEST_F(PicturePickerTest, PreviewCancelGoesBackToChoosingAndSendDeliversOnce)
{
    picker->setShouldPresentPreview(true);
    ASSERT_NO_FATAL_FAILURE(choose(picture));
    ASSERT_TRUE(picker->previewController());
    EXPECT_EQ(presenter->presentedViewController(), picker->previewController());
    EXPECT_TRUE(recorder->images.isEmpty());

    // "Anuluj": the preview goes and the files are offered again.
    files << picture;
    picker->previewController()->cancelButtonPressed();
    clock_->advance(std::chrono::seconds(1));
    qxtest::drainEvents();
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(picker->previewController()) << "the second choice is previewed too";

    // "Wyślij" twice: both buttons go off at once and one picture arrives after the pause.
    const auto preview = picker->previewController();
    preview->acceptButtonPressed();
    preview->acceptButtonPressed();
    EXPECT_FALSE(previewButton(true)->isEnabled());
    EXPECT_FALSE(previewButton(false)->isEnabled());
    EXPECT_TRUE(recorder->images.isEmpty());
    clock_->advance(std::chrono::milliseconds(100));
    qxtest::drainEvents();
    EXPECT_EQ(recorder->images, QList<QSizeF>{QSizeF(1600, 1200)});
    clock_->advance(std::chrono::seconds(1));
    qxtest::drainEvents();
    EXPECT_FALSE(presenter->presentedViewController());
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

} // namespace

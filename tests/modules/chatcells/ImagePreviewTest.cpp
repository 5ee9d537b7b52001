/*
 * Presents the picture preview on a root screen and checks its zoom limits, centring, saving and
 * closing. The fixture sends saved files to a temporary folder and turns animations off. Each test
 * opens a preview through present() and then calls the controller's handlers directly or presses
 * alert buttons through the test driver.
 */
#include "modules/chats/imagepreview/QXImagePreviewViewController.h"

#include "platform/foundation/Paths.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The preview presented over a plain root screen in a key window, on an empty data root.
class ImagePreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root has to be set before any picture is saved, otherwise the files would land
        // outside the temporary folder.
        ASSERT_TRUE(dataRoot.isValid());
        fnd::paths::setDataRoot(dataRoot.path());
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Closes alerts one by one, as another may show up behind the first. It relies on each
        // alert having an OK button, since that press is what ends the loop.
        while (ui::TestDriver::visibleAlertView())
            ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK"));
        window.reset();
        ui::View::setAnimationsEnabled(true);
    }

    // Shows a single-colour picture of the given pixel size. The fill is needed because a new
    // QImage starts with undefined pixels, and the layout pass gives the views their final bounds
    // before a test measures them.
    std::shared_ptr<QXImagePreviewViewController> present(QSize pixels)
    {
        QImage bitmap(pixels, QImage::Format_RGB32);
        bitmap.fill(qRgb(200, 40, 40));
        auto preview = std::make_shared<QXImagePreviewViewController>();
        preview->setPreviewImage(ui::Image(bitmap));
        root->presentModalViewControllerAnimated(preview, true);
        ui::TestDriver::layout();
        return preview;
    }
    // Lists plain files only. A folder that does not exist yet gives an empty list, so this can be
    // called before the first save.
    QStringList savedPictures() const
    {
        return QDir(QXImagePreviewViewController::picturesFolder()).entryList(QDir::Files);
    }

    // Declared first and so destroyed last: the folder and everything saved in it are removed
    // after the window and the root screen are gone.
    QTemporaryDir dataRoot;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(ImagePreviewTest, LargePictureOpensFittedAndZoomsUpToItsPixels)
{
    auto preview = present(QSize(1280, 960));
    ui::ScrollView* zoom = preview->zoomView();
    const QSizeF area = zoom->bounds().size();
    // The zoom area and the toolbar together fill the whole height of the view, so the picture is
    // never laid out beneath the bar.
    EXPECT_DOUBLE_EQ(zoom->bounds().height() + QXImagePreviewViewController::kToolbarHeight,
                     preview->view()->bounds().height());
    // The side that overflows more decides the scale. In an area of 320 by 400, 1280/320 is 4 and
    // 960/400 is 2.4, so the fit is 1/4 and the picture shows at 320 by 240. The upper limit of
    // 1.0 stops zooming at the picture's own size.
    const qreal fit = 1.0 / std::max(1280 / area.width(), 960 / area.height());
    EXPECT_DOUBLE_EQ(zoom->minimumZoomScale(), fit);
    EXPECT_DOUBLE_EQ(zoom->zoomScale(), fit);
    EXPECT_DOUBLE_EQ(zoom->maximumZoomScale(), 1.0);
    EXPECT_EQ(preview->viewForZoomingInScrollView(zoom), preview->previewImageView());
    EXPECT_EQ(preview->toolBarView()->frame().height(), QXImagePreviewViewController::kToolbarHeight);
    EXPECT_EQ(preview->toolBarView()->frame().bottom(), preview->view()->bounds().bottom());
}

TEST_F(ImagePreviewTest, SmallPictureStaysCentred)
{
    auto preview = present(QSize(100, 50));
    ui::ScrollView* zoom = preview->zoomView();
    // Calls the zoom handler by hand, so the centring is checked without a real pinch.
    preview->scrollViewDidZoom(zoom);
    const QSizeF area = zoom->bounds().size();
    const QSizeF content = zoom->contentSize();
    // The centre is half the content plus half of any room left over. With content 100 wide in an
    // area of 320 that is 50 + 110 = 160, the middle of the area. Content wider than the area
    // leaves no room, and the maximum with 0 keeps the margin from going negative.
    EXPECT_DOUBLE_EQ(preview->previewImageView()->center().x(),
                     content.width() / 2 + std::max<qreal>(0, (area.width() - content.width()) / 2));
    EXPECT_DOUBLE_EQ(preview->previewImageView()->center().y(),
                     content.height() / 2 + std::max<qreal>(0, (area.height() - content.height()) / 2));
}

TEST_F(ImagePreviewTest, SavedOncePerOpeningIntoThePicturesFolder)
{
    auto preview = present(QSize(40, 30));
    // Merely opening a preview must write nothing.
    EXPECT_TRUE(savedPictures().isEmpty());
    preview->savePressed();
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QStringLiteral("Zapisywanie obrazka"));
    EXPECT_EQ(alert->message(), QStringLiteral("powiodło się."));
    ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK")));
    // The button stays disabled after the alert is closed. The handler is then called directly,
    // past the disabled button, and must itself refuse: no alert appears and the folder still
    // holds one file.
    EXPECT_FALSE(preview->saveBarButton()->isEnabled());
    preview->savePressed();
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
    const QStringList saved = savedPictures();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.first().startsWith(QStringLiteral("Obrazek_")) && saved.first().endsWith(QStringLiteral(".png")));
    // Reads the file back from disk, which proves that it is a valid picture with all its pixels
    // and not just a name in the folder.
    const QImage written(QXImagePreviewViewController::picturesFolder() + QLatin1Char('/') + saved.first());
    EXPECT_EQ(written.size(), QSize(40, 30));
    EXPECT_TRUE(QXImagePreviewViewController::picturesFolder().startsWith(dataRoot.path()));

    // A second opening saves a second file beside the first, never over it.
    auto again = present(QSize(40, 30));
    ASSERT_TRUE(again);
    root->dismissModalViewControllerAnimated(false);
    auto third = present(QSize(20, 20));
    // The opening before this one was dismissed without saving, so the count of two comes from the
    // first preview and this one.
    third->savePressed();
    ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("OK"));
    EXPECT_EQ(savedPictures().size(), 2);
}

// The first press closes the preview and disables both buttons. The second calls the handler
// directly, as a press already on its way would.
TEST_F(ImagePreviewTest, BackPressedTwiceDismissesOnce)
{
    auto preview = present(QSize(40, 30));
    EXPECT_EQ(root->modalViewController(), preview);
    preview->cancelPressed();
    EXPECT_FALSE(root->modalViewController());
    EXPECT_FALSE(preview->cancelBarButton()->isEnabled());
    EXPECT_FALSE(preview->saveBarButton()->isEnabled());
    // Another screen is presented on the same root so that a second dismissal would have something
    // to close and be noticed.
    auto other = std::make_shared<ui::ViewController>();
    root->presentModalViewControllerAnimated(other, false);
    preview->cancelPressed();
    EXPECT_EQ(root->modalViewController(), other) << "a second press dismisses nothing more";
}

} // namespace

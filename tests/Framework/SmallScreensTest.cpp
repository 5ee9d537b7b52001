// Small pieces: the loading line, the licences screen, the gateway call, alerts carrying an
// object, the controller hierarchy and the avatar views.
#include "ViewsTestSupport.h"

#include "Framework/QXFramework/QXAvatarView/QXAvatarImageView.h"
#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"
#include "Framework/QXFramework/QXAvatarView/QXImageView.h"
#include "Framework/QXFramework/QXAvatarView/QXNewAvatarImageView.h"
#include "Framework/QXFramework/QXContentAlert/QXContentActionSheet.h"
#include "Framework/QXFramework/QXContentAlert/QXContentAlertView.h"
#include "Framework/QXFramework/QXLicences/QXLicencesView.h"
#include "Framework/QXFramework/QXLicences/QXLicencesViewController.h"
#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"
#include "Framework/QXFramework/QXPhoneUtils/QXPhoneUtils.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WholeFile.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <cmath>

namespace {

using ui::TestDriver;
using uitest::colorNear;

class SmallScreensTest : public viewstest::ViewsTest {};

// The spinner and the text are centred as one group, and the group's left edge is rounded to a
// whole number.
TEST_F(SmallScreensTest, LoadingLineCentresSpinnerAndText)
{
    QXLoadingView loading(QRectF(0, 0, 320, 40));
    EXPECT_EQ(loading.text(), QStringLiteral("Wczytuję"));
    loading.layoutIfNeeded();
    const QSizeF spinner = loading.spinner()->bounds().size();
    // Measured with the label's own font, so the expected place follows a change of font.
    const QSizeF text = ui::sizeWithFont(loading.text(), loading.label()->font());
    // The centred width counts 15 besides spinner and text, while the label starts only 5 after
    // the spinner. With a spinner of 20 and a text of 60 the group starts at round(225 / 2) = 113
    // and the label at 138.
    const qreal x = std::round((320 - (spinner.width() + 15 + text.width())) / 2);
    EXPECT_EQ(loading.spinner()->frame().topLeft(), QPointF(x, std::round((40 - spinner.height()) / 2)));
    EXPECT_EQ(loading.label()->frame().x(), x + spinner.width() + 5);
    EXPECT_FALSE(loading.spinner()->isHidden()) << "visible while stopped";

    loading.setText(QStringLiteral("Wczytuję bardzo długą listę kontaktów z serwera"));
    // In 120 points the centring formula would give a negative x for this text. The spinner must
    // stop at the left edge instead of sliding out of view.
    loading.setFrame(QRectF(0, 0, 120, 40));
    loading.layoutIfNeeded();
    EXPECT_EQ(loading.spinner()->frame().x(), 0) << "the text is wider than the view allows";
    loading.startAnimatingSpinner();
    EXPECT_TRUE(loading.spinner()->isAnimating());
    loading.stopAnimatingSpinner();
    EXPECT_FALSE(loading.spinner()->isAnimating());
}

// Follows the screen from being presented to being dismissed, and checks the two hierarchy helpers
// from both ends on the way.
TEST_F(SmallScreensTest, LicencesScreenShowsThePageAndGoesBack)
{
    auto root = std::make_shared<ui::ViewController>();
    window()->setRootViewController(root);
    auto licences = std::make_shared<QXLicencesViewController>();
    // Presented without animation, so the view and the links between the controllers can be
    // checked straight away.
    root->presentModalViewControllerAnimated(licences, false);
    QXLicencesView* view = licences->licencesView();
    EXPECT_EQ(view->navigationBar()->topItem()->title(), QStringLiteral("Licencje"));
    const QUrl page = view->webView()->request().URL();
    EXPECT_TRUE(page.isLocalFile());
    // Reads the file the web view was pointed at, so the check covers the page on disk and not
    // just the form of its address.
    QFile shown(page.toLocalFile());
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shown.readAll().contains("Qt 6")) << "the libraries and their licences";
    EXPECT_EQ(parentOrPresentingViewController(licences.get()), root.get());
    EXPECT_EQ(modalOrPresentedViewController(root.get()), licences.get());
    EXPECT_TRUE(licences->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));

    // Layout runs first so that the toolbar item has its place when the tap is sent to it.
    TestDriver::layout();
    TestDriver::tap(view->toolbar()->viewForItemAtIndex(0)); // "Wróć"
    EXPECT_EQ(root->modalViewController(), nullptr);
    // Once the screen is dismissed, root has neither a presenter nor a presented controller, and
    // both helpers answer null.
    EXPECT_EQ(parentOrPresentingViewController(root.get()), nullptr);
    EXPECT_EQ(modalOrPresentedViewController(root.get()), nullptr);
}

// The page is copied out for the web view; a copy that cannot be written is not shown cut short.
TEST_F(SmallScreensTest, ALicencePageThatCannotBeWrittenLeavesTheEarlierCopyWhole)
{
    // This has to be the very path that licencePageFileURL() writes to, or the test would guard an
    // unrelated file. The last check of the test confirms it.
    const QString copy = QDir(fnd::paths::caches()).filePath(QStringLiteral("licence.html"));
    const QByteArray earlier("<html>an earlier version's licences</html>");
    ASSERT_TRUE(fnd::WholeFile::write(copy, earlier));
    // The size limit is set in a child process so that it cannot stop later writes of the test run
    // itself. The answer comes back as a string: empty when no page was given, a text when one
    // was.
    const QString answer = qxtest::inChildProcess([] {
        qxtest::FileSizeLimit full(10);
        return QXLicencesViewController::licencePageFileURL().isEmpty() ? QString() : QStringLiteral("a page was given");
    });
    EXPECT_EQ(answer, QString());
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The failed write must leave every byte of the earlier copy. Writing straight into the file
    // would already have cut it short.
    EXPECT_EQ(kept.readAll(), earlier);
    // Without the limit the same call succeeds and gives the address of the same file.
    EXPECT_EQ(QXLicencesViewController::licencePageFileURL(), QUrl::fromLocalFile(copy));
}

// A call URL needs both a stored gateway number and a uin that is fit for dialling. Each of the
// two is taken away in turn.
TEST_F(SmallScreensTest, GatewayCallUrlAndItsRefusalWithoutTelephony)
{
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(QStringLiteral("+48221234567"), QXPhoneUtils::kQXPhoneGatewayNumberKey);
    // The gateway number comes first, then two commas, which are pauses in a dial string, then the
    // uin to be dialled once the gateway has answered.
    EXPECT_EQ(QXPhoneUtils::dialURLForUin(QStringLiteral("12345")).toString(), QStringLiteral("tel:+48221234567,,12345"));
    // The gateway number is still stored here, so each refusal is due to the uin: empty, or with a
    // space, a semicolon or a hash sign, which must not get into the dial string.
    for (const QString& bad : {QString(), QStringLiteral("12 345"), QStringLiteral("123;456"), QStringLiteral("1#")})
        EXPECT_FALSE(QXPhoneUtils::dialURLForUin(bad).isValid()) << bad.toStdString();
    // The desktop has no telephony: the application refuses the call.
    EXPECT_FALSE(QXPhoneUtils::dialForUin(QStringLiteral("12345")));
    // The uin that worked above now gives no URL. Removing the key also keeps the number out of
    // the shared defaults for later tests.
    defaults->removeObjectForKey(QXPhoneUtils::kQXPhoneGatewayNumberKey);
    EXPECT_FALSE(QXPhoneUtils::dialURLForUin(QStringLiteral("12345")).isValid());
}

// The content is held in a std::any, so a handler must cast to exactly the type that was stored; a
// cast by value to another type throws.
TEST_F(SmallScreensTest, AlertsCarryTheirObjectForTheButtonHandler)
{
    auto contact = std::make_shared<int>(4242);
    std::weak_ptr<int> watch = contact;
    {
        QXContentAlertView alert(QStringLiteral("Usunąć kontakt?"), QString(), {}, QStringLiteral("Nie"),
                                 {QStringLiteral("Tak")});
        alert.setContent(contact);
        // Gives up the test's own reference. From here the alert's content alone keeps the number
        // alive, which the weak pointer then shows.
        contact.reset();
        EXPECT_EQ(*std::any_cast<std::shared_ptr<int>>(alert.content()), 4242);
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired()) << "released with the alert";
    QXContentActionSheet sheet(QString(), {}, QStringLiteral("Anuluj"), QString(), {QStringLiteral("Zadzwoń")});
    sheet.setContent(QStringLiteral("12345"));
    EXPECT_EQ(std::any_cast<QString>(sheet.content()), QStringLiteral("12345"));
}

// A square of one colour. The default side of 20 is smaller than the avatar view it is used in, so
// the drawing has to scale it.
QImage smallScreensImage(QColor color, int side = 20)
{
    QImage bitmap(side, side, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return bitmap;
}

TEST_F(SmallScreensTest, AvatarPictureHasRoundedCorners)
{
    // The white host lies behind the avatar, so wherever the avatar draws nothing the rendering
    // shows white.
    auto* host = new ui::View(QRectF(0, 0, 40, 40));
    host->setBackgroundColor(ui::Color::whiteColor());
    window()->addSubview(host);
    auto* avatar = new QXAvatarImageView(QRectF(0, 0, 40, 40));
    avatar->setOpaque(false);
    host->addSubview(avatar);
    QImage blank = TestDriver::renderView(host);
    EXPECT_TRUE(colorNear(blank.pixelColor(20, 20), Qt::white)) << "nothing without a picture";
    avatar->setImage(ui::Image(smallScreensImage(Qt::blue)));
    const QImage image = TestDriver::renderView(host);
    EXPECT_TRUE(colorNear(image.pixelColor(20, 20), Qt::blue));
    EXPECT_TRUE(colorNear(image.pixelColor(0, 0), Qt::white)) << "the corner is cut off";
    // The middle of the top edge is still blue: only the corners are cut, and the 20 pixel picture
    // fills the 40 point view up to its edge.
    EXPECT_TRUE(colorNear(image.pixelColor(20, 0), Qt::blue));
}

TEST_F(SmallScreensTest, NewAvatarSpinnerFadesOverTheDimmedPicture)
{
    auto* avatar = new QXNewAvatarImageView(QRectF(10, 10, 48, 48));
    window()->addSubview(avatar);
    avatar->setAvatarImage(ui::Image(smallScreensImage(Qt::red, 48)));
    avatar->setRoundedCornerRadius(4);
    // The inner picture is clipped to the rounded corners while the outer layer is not, because a
    // layer that masks to its bounds would cut off its own shadow.
    EXPECT_TRUE(avatar->avatarImageView()->layer()->masksToBounds());
    EXPECT_FALSE(avatar->layer()->masksToBounds());
    avatar->setShouldDisplayShadow(true);
    EXPECT_EQ(avatar->layer()->shadowColor(), themeManager()->colorNamed(kQXThemeAvatarShadowColor));
    // The expected colour is looked up again after the switch, so a shadow that kept the earlier
    // theme's colour fails wherever the two colours differ. The theme is set back below because
    // the manager outlives this step.
    themeManager()->setActiveTheme(QXThemeManager::kNightTheme);
    EXPECT_EQ(avatar->layer()->shadowColor(), themeManager()->colorNamed(kQXThemeAvatarShadowColor))
        << "the shadow follows the theme";
    themeManager()->setActiveTheme(QXThemeManager::kDefaultTheme);

    EXPECT_EQ(avatar->spinner()->center(), avatar->avatarImageView()->center());
    // The fade needs animations, which are switched off again further down. The manual clock
    // drives it, so every moment checked is exact.
    ui::View::setAnimationsEnabled(true);
    avatar->showSpinnerAnimated(true);
    EXPECT_TRUE(avatar->isSpinnerVisible());
    // The picture's alpha reads as its final value as soon as the fade is started, before the
    // clock has moved.
    EXPECT_EQ(avatar->avatarImageView()->alpha(), 0.1);
    clock_->advance(fnd::seconds(0.15));
    avatar->showSpinnerAnimated(true); // already animating: starts from where it is
    // The clock has not moved since the second call, so an opacity above 0.2 can only come from
    // the first 0.15 s. A restart from transparent would fail here.
    EXPECT_GT(avatar->spinner()->layer()->opacity(), 0.2);
    clock_->advance(fnd::seconds(0.5));
    avatar->hideSpinnerAnimated(true);
    EXPECT_TRUE(avatar->isSpinnerVisible()) << "stops once faded";
    // The spinner counts as visible until the fade out has finished, so it may only be reported as
    // gone after this step.
    clock_->advance(fnd::seconds(0.5));
    EXPECT_FALSE(avatar->isSpinnerVisible());
    ui::View::setAnimationsEnabled(false);
    // Without animation both calls take full effect at once, with no step of the clock, and the
    // picture returns to full alpha.
    avatar->showSpinnerAnimated(false);
    avatar->hideSpinnerAnimated(false);
    EXPECT_FALSE(avatar->isSpinnerVisible());
    EXPECT_EQ(avatar->avatarImageView()->alpha(), 1);
}

// Stands in for the shared controller: it hands out one fixed picture whatever the request,
// returns pictures untinted and notes who unregisters.
class FakeImageController : public QXImageControllerInterface {
public:
    ui::Image imageForRequest(const std::shared_ptr<QXImageRequest>&) override { return image; }
    void unregisterListener(QXImageControllerListener* listener) override { unregistered.push_back(listener); }
    ui::Image imageByMultiblyingWithRGB(const ui::Image& source, float) override { return source; }
    ui::Image image;
    // Held for comparing addresses only. The view that unregisters is being deleted, so these
    // pointers must not be followed.
    std::vector<QXImageControllerListener*> unregistered;
};

TEST_F(SmallScreensTest, ImageViewShowsTheFetchedPictureAndUnregistersWhenItGoes)
{
    auto controller = std::make_shared<FakeImageController>();
    controller->image = ui::Image(smallScreensImage(Qt::green, 30));
    QXImageControllerInterface::setSharedImageController(controller);
    auto* view = new QXImageView(QRectF(5, 6, 10, 10));
    view->setShouldUpdateFrameToImageSize(true);
    // The end of a request is reported by hand. The null request is fine because the fake ignores
    // it; the view is expected to end up with the controller's picture.
    view->imageControllerDidFinishRequest(controller.get(), nullptr);
    EXPECT_EQ(view->image(), controller->image);
    // Only the size follows the picture, from 10 by 10 to 30 by 30; the origin stays at (5, 6).
    EXPECT_EQ(view->frame(), QRectF(5, 6, 30, 30));
    // Taken before the delete, since the view's pointer may not be converted afterwards. The
    // listener base can also lie at another address than the view itself.
    QXImageControllerListener* listener = view;
    delete view;
    EXPECT_EQ(controller->unregistered, std::vector<QXImageControllerListener*>{listener});
    // The shared controller is global, so it is cleared to keep the fake from reaching later
    // tests.
    QXImageControllerInterface::setSharedImageController(nullptr);
}

} // namespace

/*
 * Shows one e-disc transfer full screen: a spinner with progress while it runs, then the file
 * under translucent bars. loadView builds the bars and a hidden preview; showSpinnerView,
 * setProgress and hideSpinnerView cover the transfer, and showPreview fills and reveals the
 * preview. The spinner is found by kSpinnerTag instead of a field, while previewURL_ also decides
 * what taps and the action button do. Both names have to be set before the view loads, because the
 * navigation items are made from them there. Leaving goes through the presenting controller.
 */
#include "modules/edisc/QXEdiscPreviewViewController.h"

#include "modules/edisc/QXEdiscManager.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A text longer than this is shown cut: the preview is a glance, not an editor.
constexpr qint64 kMaxTextBytes = 1 << 20;

constexpr ui::View::Autoresizing kFlexibleSize = ui::View::FlexibleWidth | ui::View::FlexibleHeight;

} // namespace

QXEdiscPreviewViewController::QXEdiscPreviewViewController() = default;

QXEdiscPreviewViewController::~QXEdiscPreviewViewController() = default;

void QXEdiscPreviewViewController::loadView()
{
    // The size is only a starting point: the children are laid out from these bounds and their
    // autoresizing masks carry them to the real size.
    auto* root = new ui::View(QRectF(0, 0, 320, 480));
    root->setBackgroundColor(ui::Color::blackColor());
    root->setAutoresizingMask(kFlexibleSize);
    root->setUserInteractionEnabled(true);
    root->setMultipleTouchEnabled(true);
    setView(root);
    const QRectF bounds = root->bounds();
    // The controller holds the recognizers and the button, so a strong pointer in their handlers
    // would form a cycle and keep it alive; each handler locks the weak one instead.
    // shared_from_this needs the controller to be owned by a shared_ptr by now.
    const std::weak_ptr<QXEdiscPreviewViewController> weak =
        std::static_pointer_cast<QXEdiscPreviewViewController>(shared_from_this());

    singleTap_ = std::make_shared<ui::TapGestureRecognizer>(ui::Target(weak), [weak](ui::GestureRecognizer* recognizer) {
        if (const auto self = weak.lock())
            self->viewTapped(recognizer);
    });
    singleTap_->setNumberOfTapsRequired(1);
    singleTap_->setDelegate(weak);
    // It has no handler: it is here for the single tap to wait on.
    doubleTap_ = std::make_shared<ui::TapGestureRecognizer>(ui::Target(weak), nullptr);
    doubleTap_->setNumberOfTapsRequired(2);
    doubleTap_->setDelegate(weak);
    // A double tap (a zoom elsewhere) must never toggle the bars.
    singleTap_->requireGestureRecognizerToFail(doubleTap_);
    root->addGestureRecognizer(singleTap_);
    root->addGestureRecognizer(doubleTap_);

    // Added before the bars, so it lies beneath them, and hidden until showPreview has filled it.
    preview_ = new ui::View(bounds);
    preview_->setAutoresizingMask(kFlexibleSize);
    preview_->setBackgroundColor(ui::Color::blackColor());
    preview_->setHidden(true);
    root->addSubview(preview_);

    navigationBar_ = new ui::NavigationBar(QRectF(0, 0, bounds.width(), 44));
    navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleBottomMargin);
    navigationBar_->setBarStyle(ui::BarStyle::Black);
    // A file's name too long for the bar keeps its end, the extension: shortened in its middle.
    navigationBar_->setTitleLineBreakMode(ui::LineBreakMode::MiddleTruncation);
    navigationBar_->setDelegate(weak);
    // The lower item supplies the title of the back button, the upper one the title of the bar.
    // Both names are read once here; a name set later does not reach the bar.
    navigationBar_->pushNavigationItemAnimated(std::make_shared<ui::NavigationItem>(parentName_), false);
    navigationBar_->pushNavigationItemAnimated(std::make_shared<ui::NavigationItem>(fileName_), false);
    root->addSubview(navigationBar_);

    // The flexible top margin holds the bar to the bottom edge: in a view 480 high it starts at
    // 440.
    toolBar_ = new ui::Toolbar(QRectF(0, bounds.height() - 40, bounds.width(), 40));
    toolBar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    toolBar_->setBarStyle(ui::BarStyle::Black);
    action_ = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::Action, ui::Target(weak),
                                                  [weak](ui::BarButtonItem*) {
                                                      if (const auto self = weak.lock())
                                                          self->openActionSheet();
                                                  });
    // The flexible space takes up the free width and pushes the action button to the right end.
    toolBar_->setItems({std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr),
                        action_});
    root->addSubview(toolBar_);
}

// A spinner that still carries the tag is returned as it is, so a repeated call neither stacks a
// second one nor resets its progress. The view tree holds the spinner; do not keep the pointer
// past hideSpinnerView.
QXSpinnerView* QXEdiscPreviewViewController::showSpinnerView()
{
    ui::View* root = view();
    // The bars turn opaque and the toolbar goes, since its button acts on a file that is not there
    // during the transfer. showPreview reverses all three settings.
    toolBar_->setTranslucent(false);
    toolBar_->setHidden(true);
    navigationBar_->setTranslucent(false);
    if (auto* existing = dynamic_cast<QXSpinnerView*>(root->viewWithTag(kSpinnerTag)))
        return existing;
    const QString word = fnd::localizedString(download_ ? QStringLiteral("Pobieranie") : QStringLiteral("Wysyłanie"));
    const QRectF bounds = root->bounds();
    // Reaches down to the bottom edge, over the place of the hidden toolbar: 440 high in a view of
    // 480.
    auto* spinner = new QXSpinnerView(QRectF(0, 40, bounds.width(), bounds.height() - 40),
                                      word + QStringLiteral(" %1").arg(fileName_));
    spinner->setCornerRadius(0);
    spinner->setAutoresizingMask(kFlexibleSize);
    spinner->setTag(kSpinnerTag);
    spinner->setProgress(0);
    spinner->showProgressBar();
    root->addSubview(spinner);
    spinner->start();
    return spinner;
}

// Progress that arrives before the view is loaded, or once hideSpinnerView has untagged the
// spinner, is dropped; it neither forces the view to load nor touches a spinner that is fading
// out.
void QXEdiscPreviewViewController::setProgress(float progress)
{
    if (!isViewLoaded())
        return;
    if (auto* spinner = dynamic_cast<QXSpinnerView*>(view()->viewWithTag(kSpinnerTag)))
        spinner->setProgress(progress);
}

// Fades the spinner out and then takes it off the screen. Without a loaded view or a tagged
// spinner it does nothing, so a second call is harmless.
void QXEdiscPreviewViewController::hideSpinnerView()
{
    if (!isViewLoaded())
        return;
    auto* spinner = dynamic_cast<QXSpinnerView*>(view()->viewWithTag(kSpinnerTag));
    if (!spinner)
        return;
    // Untagged at once, so a new spinner asked for meanwhile is not the one fading out.
    spinner->setTag(0);
    // The spinner can be destroyed with the screen during the fade; the QPointer is null then and
    // the completion leaves it alone.
    const QPointer<ui::View> guard(spinner);
    ui::View::animateWithDurationAnimationsCompletion(
        0.2, [spinner] { spinner->setAlpha(0); },
        [guard](bool) {
            if (!guard)
                return;
            guard->setAlpha(1);
            guard->removeFromSuperview();
        });
}

void QXEdiscPreviewViewController::showPreview(const QUrl& url)
{
    // Asking for the view makes sure loadView has run: the bars and the preview are null before
    // that.
    view();
    toolBar_->setTranslucent(true);
    toolBar_->setHidden(false);
    navigationBar_->setTranslucent(true);
    // Has to be set before rebuildPreview, which reads the path from it; the preview is revealed
    // last, with its new content in place.
    previewURL_ = url;
    rebuildPreview();
    preview_->setHidden(false);
}

// Empties the preview and fills it again for previewURL_, so a second file does not pile up on the
// first. Pictures and texts return from their own case; the rest falls through to the icon and
// name below the switch.
void QXEdiscPreviewViewController::rebuildPreview()
{
    for (ui::View* child : preview_->subviews())
        delete child;
    const QString path = previewURL_.toLocalFile();
    const QRectF bounds = preview_->bounds();
    switch (ui::documents::previewKindForFile(path)) {
    case ui::documents::PreviewKind::Picture: {
        auto* picture = new ui::ImageView(bounds);
        picture->setContentMode(ui::ContentMode::ScaleAspectFit);
        picture->setAutoresizingMask(kFlexibleSize);
        picture->setImage(ui::Image::imageWithContentsOfFile(path));
        preview_->addSubview(picture);
        return;
    }
    case ui::documents::PreviewKind::Text: {
        QFile file(path);
        QByteArray bytes;
        // A file that cannot be opened leaves the bytes empty and shows as a blank text. Reading
        // stops after 1048576 bytes.
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(kMaxTextBytes);
        // The insets match the heights of the two bars, which would otherwise cover the first and
        // last lines: of a height of 480 the text gets 396, from 44 to 440.
        auto* text = new ui::TextView(bounds.adjusted(0, 44, 0, -40));
        text->setAutoresizingMask(kFlexibleSize);
        text->setEditable(false);
        text->setText(QString::fromUtf8(bytes));
        preview_->addSubview(text);
        return;
    }
    case ui::documents::PreviewKind::Other:
        break;
    }
    // Icon and name are placed around the middle: at a height of 480 the icon spans 184 to 248 and
    // the name starts at 256, which leaves a gap of 8.
    auto* icon = new ui::ImageView(QRectF(bounds.center().x() - 32, bounds.center().y() - 56, 64, 64));
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    // The icon follows the name set for the transfer; the name of the local file stands in when
    // none was set.
    icon->setImage(QXEdiscManager::iconWithFileName(fileName_.isEmpty() ? QFileInfo(path).fileName() : fileName_));
    preview_->addSubview(icon);
    auto* name = new ui::Label(QRectF(10, bounds.center().y() + 16, bounds.width() - 20, 40));
    name->setAutoresizingMask(ui::View::FlexibleWidth);
    name->setText(fileName_);
    name->setTextColor(ui::Color::whiteColor());
    name->setBackgroundColor(ui::Color::clearColor());
    name->setTextAlignment(ui::TextAlignment::Center);
    name->setNumberOfLines(2);
    preview_->addSubview(name);
}

// A close asked for before the screen has appeared is not lost: the flag stays set and
// viewDidAppear calls this again. Nothing resets the flag, so the controller closes at every later
// appearance too. The delegate is not told here, only when the user goes back.
void QXEdiscPreviewViewController::close()
{
    if (ui::ViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
    shouldClose_ = true;
}

void QXEdiscPreviewViewController::viewTapped(ui::GestureRecognizer*)
{
    // An audio file keeps its bars: a tap on it changes nothing.
    if (!previewURL_.isEmpty() && ui::documents::isAudioFile(previewURL_.toLocalFile()))
        return;
    isInterfaceHidden_ = !isInterfaceHidden_;
    const qreal alpha = isInterfaceHidden_ ? 0 : 1;
    // The animation may outlive the screen, so it reaches the bars through guarded pointers and
    // not through the fields.
    const QPointer<ui::View> bar(navigationBar_);
    const QPointer<ui::View> tools(toolBar_);
    // The hidden flag has flipped already, so a second tap within the 0.3 seconds is accepted and
    // turns the fade round from the alpha reached so far.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0,
        ui::AnimationOption::CurveEaseOut | ui::AnimationOption::AllowUserInteraction
            | ui::AnimationOption::BeginFromCurrentState,
        [bar, tools, alpha] {
            if (bar)
                bar->setAlpha(alpha);
            if (tools)
                tools->setAlpha(alpha);
        },
        nullptr);
}

void QXEdiscPreviewViewController::openActionSheet()
{
    // The preview is the client's own: no file shown in it is ever handed to another program,
    // which on the desktop would be whatever the system runs for its type, the moment the button
    // is tapped. What is offered is what the client does itself.
    const QString extension = QFileInfo(previewURL_.toLocalFile()).suffix();
    // Only the album sheet gets this controller as its delegate; the other has nothing but a
    // closing button, so no choice needs to come back.
    ui::ActionSheet* sheet = nullptr;
    // The extension test is exact: "a.JPG" is not offered the album.
    if (extension == QStringLiteral("png") || extension == QStringLiteral("jpg") || extension == QStringLiteral("jpeg"))
        sheet = new ui::ActionSheet(fnd::localizedString(QStringLiteral("Wybierz akcję")),
                                    std::static_pointer_cast<QXEdiscPreviewViewController>(shared_from_this()),
                                    fnd::localizedString(QStringLiteral("Anuluj")), QString(),
                                    {fnd::localizedString(QStringLiteral("Zapisz w rolce aparatu"))});
    else
        sheet = new ui::ActionSheet(fnd::localizedString(QStringLiteral("Brak odpowiedniej aplikacji")), {},
                                    QStringLiteral("OK"), QString(), {});
    sheet->showFromBarButtonItemAnimated(action_, true);
}

void QXEdiscPreviewViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // Only the album button goes on to save; cancelling ends here, and a negative index is refused
    // even if it equals the sheet's first index.
    if (!sheet || index != sheet->firstOtherButtonIndex() || index < 0)
        return;
    QString savedPath;
    const bool saved = ui::documents::savePictureToAlbum(previewURL_.toLocalFile(), &savedPath);
    imageDidFinishSavingWithError(saved, savedPath);
}

void QXEdiscPreviewViewController::imageDidFinishSavingWithError(bool saved, const QString& savedPath)
{
    QString message = fnd::localizedString(saved ? QStringLiteral("powiodło się.") : QStringLiteral("nie powiodło się."));
    // A desktop has no camera roll: the user is told which folder holds the picture now.
    if (saved && !savedPath.isEmpty())
        message += QLatin1Char('\n')
                   + fnd::localizedString(QStringLiteral("Obrazek zapisano w folderze:\n%1"))
                         .arg(QDir::toNativeSeparators(QFileInfo(savedPath).absolutePath()));
    (new ui::AlertView(fnd::localizedString(QStringLiteral("Zapisywanie obrazka")), message, {}, QStringLiteral("OK"), {}))
        ->show();
}

// The back button leaves the whole screen instead of popping an item; false keeps both items in
// the bar while the screen is dismissed.
bool QXEdiscPreviewViewController::navigationBarShouldPopItem(ui::NavigationBar*, ui::NavigationItem*)
{
    // The dismissal or the listener may let go of the last other reference to this controller;
    // this one keeps it alive until the method returns.
    const auto keep = shared_from_this();
    if (ui::ViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
    if (const auto listener = delegate())
        listener->previewDismissed();
    return false;
}

// Keeps taps on the bars from toggling them as well. The point is taken in the root view, the
// space the bars' frames are in. At a height of 480 a tap at y 20 is refused, and one at y 460
// only while the toolbar is not hidden. Fading changes the alpha alone, so faded bars still refuse
// taps.
bool QXEdiscPreviewViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer* recognizer, ui::Touch* touch)
{
    if (!dynamic_cast<ui::TapGestureRecognizer*>(recognizer) || !touch || !isViewLoaded())
        return true;
    const QPointF point = touch->locationInView(view());
    return !navigationBar_->frame().contains(point) && !(toolBar_->frame().contains(point) && !toolBar_->isHidden());
}

void QXEdiscPreviewViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // The listener may drop the controller, which is still needed for the check below. A pending
    // close comes after the notice, so the listener hears of the appearance first.
    const auto keep = shared_from_this();
    if (const auto listener = delegate())
        listener->previewPresented();
    if (shouldClose_)
        close();
}

void QXEdiscPreviewViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
}

bool QXEdiscPreviewViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

/*
 * Gives a module screen its parameters, its link to the surrounding module and its banner.
 * Parameters come in through performActionWithParameters, are stored under their raw names, and
 * are announced and read back under derived "parameter..." keys, so parameterKeyForName has to
 * give the same key on both paths. loadAdViewAtLocationWithSize hands the banner to the main view
 * that loadView creates; the rotation and cover code then looks it up afresh through adView.
 * Changes to its frame or hidden state come back as adViewDidMove.
 */
#include "shell/QXModuleViewController.h"

#include "shell/QXAdView.h"
#include "shell/QXCaller.h"
#include "shell/QXClassNames.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleHost.h"
#include "shell/QXModuleMainView.h"

#include "platform/foundation/KeyValueChange.h"

#include <QPointer>

QXModuleViewController::QXModuleViewController(std::shared_ptr<QXContextMutable> context) : context_(std::move(context)) {}

QXModuleViewController::~QXModuleViewController() = default;

QString QXModuleViewController::urlPathComponent() const
{
    return urlPathComponentForClassName(className());
}

QString QXModuleViewController::urlPathComponentForClassName(const QString& className)
{
    return QXClassNames::urlPathComponentForModuleViewControllerClassName(className);
}

void QXModuleViewController::registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver)
{
    if (receiver.className == kClassName)
        return;
    QXModuleController::registerModuleViewControllerClass(receiver);
}

QXModuleController* QXModuleViewController::moduleController() const
{
    // The cast gives null for a parent of another kind as well as for none, so the presenter is
    // tried in both cases. Callers must expect null when neither is a module.
    if (auto* module = dynamic_cast<QXModuleController*>(parentViewController()))
        return module;
    return dynamic_cast<QXModuleController*>(presentingViewController());
}

QString QXModuleViewController::parameterKeyForName(const QString& name)
{
    // Each word (separated by white space) capitalised, every other letter lower-cased.
    QString key = QStringLiteral("parameter");
    bool wordStart = true;
    for (const QChar character : name) {
        // White space is copied into the key and makes the next letter a capital: "chat ROOM"
        // becomes "parameterChat Room". Names that differ only in case share one key.
        key.append(wordStart ? character.toUpper() : character.toLower());
        wordStart = character.isSpace();
    }
    return key;
}

void QXModuleViewController::setParameterValueForKey(const QVariant& value, const QString& name)
{
    const QString key = parameterKeyForName(name);
    // parameters_ still holds the old value here. Both announcements must use the same key and
    // enclose the change.
    willChangeValueForKey(key);
    if (value.isValid())
        parameters_.insert(name, value);
    else
        parameters_.remove(name);
    didChangeValueForKey(key);
}

void QXModuleViewController::performActionWithParameters(const QVariantMap& parameters)
{
    // Parameters missing from the new set vanish here unannounced. The argument must not be the
    // map that parameters() returns, since this call would empty it before the loop.
    clearParameters();
    for (auto entry = parameters.cbegin(); entry != parameters.cend(); ++entry)
        setParameterValueForKey(entry.value(), entry.key());
}

QVariant QXModuleViewController::valueForKey(const QString& key) const
{
    if (key.startsWith(QStringLiteral("parameter"))) {
        // A key cannot be turned back into a name, so stored names are converted and compared. If
        // "conferenceId" and "conferenceid" are both stored, the first in map order,
        // "conferenceId", answers. A "parameter" key without a match gives an invalid value and
        // does not reach the base lookup.
        for (auto entry = parameters_.cbegin(); entry != parameters_.cend(); ++entry)
            if (parameterKeyForName(entry.key()) == key)
                return entry.value();
        return {};
    }
    return fnd::Observable::valueForKey(key);
}

bool QXModuleViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void QXModuleViewController::notifyActivity()
{
    QXModuleController* module = moduleController();
    if (!module)
        return;
    if (const auto root = module->rootViewController())
        root->notifyActivity(module);
}

void QXModuleViewController::showContacts()
{
    if (const auto contacts = QXCaller::callerWithScheme(QXCaller::schemeForCallerClassName(QStringLiteral("QXContactsCaller"))))
        contacts->restore();
}

void QXModuleViewController::loadView()
{
    auto* mainView = new QXModuleMainView(QRectF(0, 0, kMainViewWidth, kMainViewHeight));
    mainView->setAutoresizesSubviews(true);
    mainView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    setView(mainView);
}

void QXModuleViewController::loadAdViewAtLocationWithSize(int location, const QSizeF& size)
{
    const QVariantMap params{{QStringLiteral("portraitWidth"), size.width()},
                             {QStringLiteral("landscapeWidth"), size.height()}};
    QXAdView* ad = QXAdView::make(params, location, interfaceOrientation(), moduleController());
    if (!ad)
        return;
    auto* mainView = dynamic_cast<QXModuleMainView*>(view());
    // No view has taken the ad yet, so it must be deleted here when there is no main view to hold
    // it.
    if (!mainView) {
        delete ad;
        return;
    }
    ad->setDelegate(mainView->adViewDelegate());
    mainView->setAdView(ad);
    if (mainView->adView() != ad)
        return;
    // The QPointer turns null once the ad is destroyed, so a late notice about a dead banner is
    // dropped.
    QPointer<QXAdView> watched(ad);
    for (const QString& key : {QStringLiteral("frame"), QXAdView::kHiddenKey})
        adObservations_.push_back(ad->observe(key, {}, [this, watched](const fnd::KeyValueChange&) {
            if (watched && isViewLoaded())
                adViewDidMove();
        }));
}

ui::EdgeInsets QXModuleViewController::adCoverOfView(const ui::View* view) const
{
    const QXAdView* ad = adView();
    const ui::View* container = ad ? ad->superview() : nullptr;
    // Both rectangles are compared in the coordinates of the view's superview, so a view without
    // one gets no insets.
    if (!container || ad->isHidden() || !view || !view->superview())
        return {};
    // What of the banner shows: the container clips it, and a hidden one lies outside it.
    const QRectF band = container->convertRectToView(ad->frame() & container->bounds(), view->superview());
    const QRectF frame = view->frame();
    if (band.isEmpty() || band.right() <= frame.left() || band.left() >= frame.right())
        return {};
    ui::EdgeInsets cover;
    // The nearer edge is chosen by comparing centres. For a view from 0 to 416, a band from 0 to
    // 50 gives top 50, and one from 366 to 416 gives bottom 50. A band that ends before the view
    // starts would give a negative inset, which becomes 0.
    if (band.center().y() < frame.center().y())
        cover.top = std::max<qreal>(0, band.bottom() - frame.top());
    else
        cover.bottom = std::max<qreal>(0, frame.bottom() - band.top());
    return cover;
}

QXAdView* QXModuleViewController::adView() const
{
    // Checked first so that asking for the ad does not call view() before there is one.
    if (!isViewLoaded())
        return nullptr;
    auto* mainView = dynamic_cast<QXModuleMainView*>(const_cast<QXModuleViewController*>(this)->view());
    return mainView ? mainView->adView() : nullptr;
}

void QXModuleViewController::willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration)
{
    QXViewControllerExtended::willRotateToInterfaceOrientationDuration(orientation, duration);
    if (QXAdView* ad = adView())
        ad->setInterfaceOrientation(orientation);
}

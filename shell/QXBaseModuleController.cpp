/*
 * Runs a module's navigation stack inside the root screen and keeps its busy displays. Starts and
 * stops are counted and passed to the root screen, while the module's own overlay is built in
 * viewDidLoad, hidden at first, and forgotten in viewDidUnload. The count belongs to the
 * controller and not to the view, so it outlives an unload and decides whether a rebuilt overlay
 * appears at once.
 */
#include "shell/QXBaseModuleController.h"

#include "shell/QXAdView.h"
#include "shell/QXModuleHost.h"
#include "shell/QXRootViewController.h"

#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

QXBaseModuleController::QXBaseModuleController(std::shared_ptr<QXContextMutable> context) : context_(std::move(context))
{
    setNavigationBarHidden(true);
}

QXBaseModuleController::~QXBaseModuleController() = default;

void QXBaseModuleController::setRootViewController(const std::shared_ptr<QXRootViewController>& root)
{
    // The cast needs the complete QXRootViewController type, hence its include above. Only a weak
    // reference is kept, so a module does not keep the root screen alive.
    rootViewController_ = std::weak_ptr<QXModuleHost>(std::static_pointer_cast<QXModuleHost>(root));
}

QString QXBaseModuleController::moduleActionBarTitle() const
{
    const auto top = topViewController();
    if (!top)
        return QString();
    const QString itemTitle = top->navigationItem()->title();
    // A title set on the navigation item wins over the screen's own title, which is the fallback.
    return itemTitle.isEmpty() ? top->title() : itemTitle;
}

void QXBaseModuleController::setStatusBarAutohide(bool autohide)
{
    const auto root = rootViewController();
    if (root && root->activeModule() == this)
        root->setStatusBarAutohide(autohide);
}

void QXBaseModuleController::setStatusBarView(ui::View* view)
{
    const auto root = rootViewController();
    if (root && root->activeModule() == this)
        root->setStatusBarView(view);
}

void QXBaseModuleController::startActivityIndicatorWithLabelBackgroundOpacity(const QString& label, qreal)
{
    if (const auto root = rootViewController())
        root->showActivityIndicatorWithMessage(label);
    // Counted even when there is no root screen to show anything, so that the matching stop still
    // balances.
    ++activityIndicatorShowCount_;
}

void QXBaseModuleController::stopActivityIndicator()
{
    // A stop without a start must not wrap the count round and keep the indicator up forever.
    if (activityIndicatorShowCount_ == 0)
        return;
    // After two starts the first stop leaves 1 and returns here; the second reaches 0 and goes on
    // to hide the indicator.
    if (--activityIndicatorShowCount_ > 0)
        return;
    if (const auto root = rootViewController())
        root->hideActivityIndicator();
}

void QXBaseModuleController::setTopItemButtonsEnabled(bool enabled)
{
    const auto top = topViewController();
    if (!top)
        return;
    const auto item = top->navigationItem();
    if (const auto back = item->backBarButtonItem())
        back->setEnabled(enabled);
    if (const auto left = item->leftBarButtonItem())
        left->setEnabled(enabled);
}

void QXBaseModuleController::showActivityIndicator()
{
    // The overlay exists only between viewDidLoad and viewDidUnload; outside that time the call
    // changes nothing, neither the buttons nor the ads.
    if (!activityIndicator_)
        return;
    activityIndicator_->setHidden(false);
    activityIndicatorSpinner_->start();
    view()->setUserInteractionEnabled(false);
    setTopItemButtonsEnabled(false);
    if (const auto ads = QXAdManager::defaultAdManager())
        ads->stopAllAds();
}

// Undoes the steps of showActivityIndicator. This pair is not counted: one call hides the overlay
// after any number of shows.
void QXBaseModuleController::hideActivityIndicator()
{
    if (!activityIndicator_)
        return;
    activityIndicator_->setHidden(true);
    activityIndicatorSpinner_->end();
    view()->setUserInteractionEnabled(true);
    setTopItemButtonsEnabled(true);
    if (const auto ads = QXAdManager::defaultAdManager())
        ads->startAllAds();
}

void QXBaseModuleController::setActivityIndicatorLabelBackgroundOpacity(const QString& label, qreal)
{
    if (activityIndicatorSpinner_)
        activityIndicatorSpinner_->setText(label);
}

void QXBaseModuleController::viewDidLoad()
{
    QXNavigationControllerExtended::viewDidLoad();
    loadActivityIndicator();
}

void QXBaseModuleController::loadActivityIndicator()
{
    ui::View* host = view();
    activityIndicator_ = new ui::View(host->bounds());
    activityIndicator_->setOpaque(false);
    activityIndicator_->setHidden(true);
    activityIndicator_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    activityIndicator_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    activityIndicatorSpinner_ = new QXSpinnerView();
    activityIndicatorSpinner_->setCenter(activityIndicator_->bounds().center());
    // With all four margins flexible the spinner stays centred when the overlay is resized along
    // with the module's view.
    activityIndicatorSpinner_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin |
                                                   ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    activityIndicator_->addSubview(activityIndicatorSpinner_);
    host->addSubview(activityIndicator_);
    // Starts can be counted before the view exists, when there is no overlay to show yet; a count
    // above 0 shows the new one now.
    if (activityIndicatorShowCount_ > 0)
        showActivityIndicator();
}

void QXBaseModuleController::viewDidUnload()
{
    // The overlay went with the view.
    activityIndicator_ = nullptr;
    // Both pointers must be null until the next load, since the show, hide and label methods test
    // them before use.
    activityIndicatorSpinner_ = nullptr;
    QXNavigationControllerExtended::viewDidUnload();
}

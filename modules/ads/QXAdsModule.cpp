/*
 * Connects the login ad's loader and screen to the parts of the application that ask for them
 * through maker functions. One maker builds a QXBigAd for a context and delegate; the other wraps
 * a loaded ad in its screen, or gives null when there is nothing to show. The screen's close and
 * open calls travel through a forwarding delegate back to the toolbox.
 */
#include "modules/ads/QXAdsModule.h"

#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXBigAd.h"
#include "modules/ads/QXBigAdBannerViewController.h"

#include "shell/toolbox/QXAppDelegateToolbox.h"

namespace {

// The screen holds its delegate weakly: this one lives for the process and forwards to the
// toolbox while it exists.
class BigAdScreenDelegate : public QXBigAdBannerViewControllerDelegate {
public:
    explicit BigAdScreenDelegate(std::weak_ptr<QXAppDelegateToolbox> toolbox) : toolbox_(std::move(toolbox)) {}
    void bigAdPrelandingViewControllerShouldDismiss(QXBigAdBannerViewController* screen) override
    {
        if (const auto toolbox = toolbox_.lock())
            toolbox->bigAdPrelandingViewControllerShouldDismiss(screen);
    }
    void bigAdPrelandingViewControllerDidOpenAd(QXBigAdBannerViewController* screen) override
    {
        if (const auto toolbox = toolbox_.lock())
            toolbox->bigAdPrelandingViewControllerDidOpenAd(screen);
    }

private:
    std::weak_ptr<QXAppDelegateToolbox> toolbox_;
};

} // namespace

void qxInstallAds()
{
    QXAdManagerImpl::install();
    QXBigAdLoader::setMaker([](const std::shared_ptr<QXContextMutable>& context, std::weak_ptr<QXBigAdDelegate> delegate) {
        return std::make_shared<QXBigAd>(context, std::move(delegate));
    });
}

void qxInstallBigAdScreen(const std::shared_ptr<QXAppDelegateToolbox>& toolbox)
{
    if (!toolbox)
        return;
    // Ownership runs one way: the maker stored in the toolbox keeps this delegate alive, and the
    // delegate points back weakly, so the two form no cycle.
    auto delegate = std::make_shared<BigAdScreenDelegate>(toolbox);
    toolbox->setBigAdScreenMaker([delegate](const std::shared_ptr<void>& ad) -> std::shared_ptr<ui::ViewController> {
        // A void pointer carries no type, so the caller must pass one made from a shared_ptr to
        // QXBigAdLoader; the dynamic cast then turns away other loaders.
        const auto loader = std::static_pointer_cast<QXBigAdLoader>(ad);
        const auto bigAd = std::dynamic_pointer_cast<QXBigAd>(loader);
        if (!bigAd)
            return nullptr;
        auto screen = std::make_shared<QXBigAdBannerViewController>(bigAd);
        // Nothing to show in the way the device is held: the ad is dropped.
        if (!screen->isEnabledContentForCurrentOrientation())
            return nullptr;
        screen->setDelegate(delegate);
        return screen;
    });
}

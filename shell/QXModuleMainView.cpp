/*
 * Lays out a screen's content and one banner ad in nested views, slides the ad in and out, and
 * sends counter requests. Subview calls are redirected to an inner main view, whose first child is
 * the ad container. setAdView parks the ad beyond the visible edge; show and hide requests then
 * arrive through AdDelegate and are animated, while layoutSubviews places a bottom ad again after
 * a size change. Running counter loads sit in one shared set, apart from the views.
 */
#include "shell/QXModuleMainView.h"

#include "shell/AdContainerView.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpConnectionDelegate.h"

#include <QPointer>

#include <set>

namespace {

// Counters are fire-and-forget: the loads are kept here until they end.
class CounterRequests : public net::HttpConnectionDelegate, public std::enable_shared_from_this<CounterRequests> {
public:
    static CounterRequests& shared()
    {
        // Owned by a shared_ptr because start() passes on weak_from_this(), which is empty for an
        // object no shared_ptr owns; forget() would then not be called and loads would pile up in
        // the set.
        static const auto instance = std::make_shared<CounterRequests>();
        return *instance;
    }

    std::weak_ptr<net::HttpConnection> start(const QUrl& url)
    {
        net::HttpRequest request = qxGetRequestWithURL(url);
        // Each time it reaches the server the ad counts one more display or click.
        request.setHasServerEffects(true);
        auto connection = net::HttpConnection::connectionWithRequestDelegate(request, weak_from_this());
        running_.insert(connection);
        return connection;
    }

    void connectionDidFinishLoading(net::HttpConnection& connection) override { forget(connection); }
    void connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error&) override { forget(connection); }

private:
    // Success and failure both end here. The callbacks give only a reference, so the entry is
    // found by address; a connection that is not in the set changes nothing.
    void forget(net::HttpConnection& connection)
    {
        std::erase_if(running_, [&](const std::shared_ptr<net::HttpConnection>& held) { return held.get() == &connection; });
    }

    std::set<std::shared_ptr<net::HttpConnection>> running_;
};

} // namespace

// The ad holds its delegate weakly; this small object stands for the view, which is owned by
// its superview, and goes quiet once the view is gone.
class QXModuleMainView::AdDelegate : public QXAdViewDelegate {
public:
    explicit AdDelegate(QXModuleMainView* view) : view_(view) {}
    void adViewShouldShow(QXAdView* adView) override
    {
        if (view_)
            view_->adViewShouldShow(adView);
    }
    void adViewShouldHide(QXAdView* adView) override
    {
        if (view_)
            view_->adViewShouldHide(adView);
    }

private:
    QPointer<QXModuleMainView> view_;
};

QXModuleMainView::QXModuleMainView(const QRectF& frame)
    : ui::View(frame), adViewDelegate_(std::make_shared<AdDelegate>(this))
{
    mainView_ = new ui::View(bounds());
    mainView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    adContainer_ = new AdContainerView(bounds());
    adContainer_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    adContainer_->setClipsToBounds(true);
    adContainer_->setUserInteractionEnabled(true);
    mainView_->addSubview(adContainer_);
    // The call names the base class because this class's own addSubview adds to mainView_, which
    // would make mainView_ a child of itself.
    ui::View::addSubview(mainView_);
}

QXModuleMainView::~QXModuleMainView()
{
    // The delegate is cleared before the reset, so nothing the reset does can come back as a show
    // or hide request. AdDelegate would still pass it on here, since a QPointer is cleared only
    // later, in the QObject destructor.
    if (adView_) {
        adView_->setDelegate({});
        adView_->reset();
    }
}

std::shared_ptr<QXAdViewDelegate> QXModuleMainView::adViewDelegate() const
{
    return adViewDelegate_;
}

void QXModuleMainView::addSubview(ui::View* view)
{
    mainView_->addSubview(view);
}

void QXModuleMainView::bringSubviewToFront(ui::View* view)
{
    mainView_->bringSubviewToFront(view);
}

void QXModuleMainView::sendSubviewToBack(ui::View* view)
{
    mainView_->sendSubviewToBack(view);
}

void QXModuleMainView::setAdView(QXAdView* adView)
{
    if (!adView)
        return;
    // Ownership passes in with the call: a second ad is deleted at once, so the caller must not
    // use its pointer afterwards and should ask adView() for the ad in use.
    if (adView_ && adView != adView_) {
        delete adView;
        adView_->updateImages();
        return;
    }
    adView_ = adView;
    adContainer_->addSubview(adView_);
    // The ad starts just outside the visible area, measured in the view's own coordinates (the
    // container shares them), so the place holds wherever the view itself sits.
    const QSizeF adSize = adView_->frame().size();
    // The container gives up its top 41 units and keeps its bottom edge. An ad 50 high then waits
    // at y = -50 inside it, hidden by the container's clipping, and slides to y = 0, which is y =
    // 41 in the main view.
    if (adView_->location() == QXAdView::kLocationTop) {
        QRectF containerFrame = adContainer_->frame();
        containerFrame.setTop(containerFrame.top() + kTopAdHeight);
        adContainer_->setFrame(containerFrame);
        adView_->setFrame(QRectF(QPointF(0, -adSize.height()), adSize));
    } else if (adView_->location() == QXAdView::kLocationBottom) {
        // With bounds 480 high, an ad 50 high waits at y = 480 and slides to 430. The requested
        // layout pass works the place out again from the bounds of that moment.
        adView_->setFrame(QRectF(QPointF(0, bounds().height()), adSize));
        setNeedsLayout();
    }
    adView_->setAdContainer(adContainer_);
    adView_->updateImages();
}

std::weak_ptr<net::HttpConnection> QXModuleMainView::updateCounterAtUrl(const QString& url)
{
    if (url.isEmpty())
        return {};
    // Text without a scheme, such as "ads/hit?id=1", makes a relative QUrl and is turned away by
    // the check below.
    const QUrl address(url);
    // A counter without a host of its own could only fail on the way out.
    if (!address.isValid() || address.isRelative())
        return {};
    return CounterRequests::shared().start(address);
}

void QXModuleMainView::animateAd(const std::function<void()>& move)
{
    // Starting from the current state lets a hide that arrives during a show move the ad from
    // where it is, without a jump to the end position first.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kAdAnimationDuration, 0,
        ui::AnimationOption::BeginFromCurrentState | ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::CurveEaseIn,
        move, nullptr);
}

void QXModuleMainView::adViewShouldShow(QXAdView* adView)
{
    if (!adView || adView != adView_)
        return;
    // The display is counted once per accepted show request, before the ad moves. Without a "hit"
    // text the address is empty and no request is started.
    updateCounterAtUrl(adView->advertismentData().value(QStringLiteral("hit")).toString());
    animateAd([this, adView] {
        QRectF adFrame = adView->frame();
        if (adView->location() == QXAdView::kLocationTop)
            adFrame.moveTop(0);
        else if (adView->location() == QXAdView::kLocationBottom)
            adFrame.moveTop(mainView_->frame().bottom() - adFrame.height());
        adView->setFrame(adFrame);
    });
    // The container was added before the screen's content and so lies behind it; the ad would
    // slide in covered without this.
    mainView_->bringSubviewToFront(adContainer_);
}

void QXModuleMainView::adViewShouldHide(QXAdView* adView)
{
    if (!adView || adView != adView_)
        return;
    animateAd([this, adView] {
        QRectF adFrame = adView->frame();
        if (adView->location() == QXAdView::kLocationTop)
            adFrame.moveTop(-adFrame.height());
        else if (adView->location() == QXAdView::kLocationBottom)
            adFrame.moveTop(mainView_->frame().bottom());
        adView->setFrame(adFrame);
    });
}

void QXModuleMainView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Only a bottom ad depends on the height; a top ad's y stays right at any size.
    if (!adView_ || adView_->location() != QXAdView::kLocationBottom)
        return;
    QRectF adFrame = adView_->frame();
    const qreal height = bounds().height();
    // If the height grows from 480 to 600, a shown ad 50 high moves from 430 to 550 and a hidden
    // one from 480 to 600, so it stays out of sight.
    adFrame.moveTop(adView_->isShowed() ? height - adFrame.height() : height);
    adView_->setFrame(adFrame);
}

/*
 * Turns touches on the ad banner into clicks, drags and a sliding pre-landing panel. A press
 * counts the click and chooses the path for the whole gesture: with no loaded pre-landing picture
 * the release opens the landing URL, otherwise the cycle is stopped and the panel is placed just
 * outside the container. Dragging moves banner and panel together, and the release dismisses the
 * ad, snaps both back or slides the panel in. Ways out of the panel end in adPrelandingNotShowed,
 * which drops it and restarts the stopped cycle unless a reload wait is on.
 */
#include "modules/ads/QXAdViewImpl.h"

#include "modules/ads/QXAdEnvironment.h"
#include "modules/ads/QXAdManagerImpl.h"
#include "modules/ads/QXAdPrelandingViewController.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"
#include "shell/QXAppDelegate.h"

#include <QColor>
#include <QImage>

#include <cmath>

namespace {

const QString kAdViewShowAnimation = QStringLiteral("adViewShow");
const QString kAdViewNotShowAnimation = QStringLiteral("adViewNotShow");
const QString kHideAnimation = QStringLiteral("bigAdvertismentHide");

// The moving finger's vertical step since the last event, in window coordinates (the banner
// itself moves under the finger).
qreal verticalStep(ui::Event* event)
{
    // Without an event or a touch the step is 0, so the banner stays where it is; with several
    // fingers the first one listed decides.
    if (!event || event->allTouches().empty())
        return 0;
    const ui::Touch* touch = event->allTouches().front();
    return touch->locationInView(nullptr).y() - touch->previousLocationInView(nullptr).y();
}

void animate(const QString& name, const std::function<void()>& changes, std::function<void(bool)> completion)
{
    Q_UNUSED(name);
    ui::View::animateWithDurationAnimationsCompletion(0.2, changes, std::move(completion));
}

} // namespace

// Only hits on the picture or on the banner's own area go through the transparency test. A hit on
// another subview, such as the close button, is returned as it is, even over a transparent pixel.
ui::View* QXAdViewImpl::hitTestWithEvent(const QPointF& point, ui::Event* event)
{
    ui::View* hit = QXAdView::hitTestWithEvent(point, event);
    if (hit != imageView_ && hit != this)
        return hit;
    const ui::Image image = imageView_->currentBackgroundImage();
    if (!image)
        return hit;
    const QImage& bitmap = image.qImage();
    const QSizeF size = imageView_->bounds().size();
    if (bitmap.isNull() || size.isEmpty())
        return hit;
    // View points are scaled to bitmap pixels: with a 640 pixel bitmap on a 320 point wide view, x
    // = 10.5 gives column 21. Floor matters left of or above the picture, where -0.5 becomes -1
    // and fails the range check, while a plain cast would give 0.
    const QPointF local = point - imageView_->frame().topLeft();
    const int x = int(std::floor(local.x() * bitmap.width() / size.width()));
    const int y = int(std::floor(local.y() * bitmap.height() / size.height()));
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height())
        return hit;
    // Nearly transparent parts of the picture belong to the view below.
    return bitmap.pixelColor(x, y).alpha() < 4 ? nullptr : hit;
}

// The panel waits one container height away, on the banner's side. In a 320 by 480 container a
// bottom banner's panel starts at y = 480 and a top banner's at y = -480.
QRectF QXAdViewImpl::prelandingWaitingFrame() const
{
    const ui::View* container = adContainer();
    const QSizeF size = container ? container->bounds().size() : QSizeF();
    return location() == kLocationBottom ? QRectF(QPointF(0, size.height()), size) : QRectF(QPointF(0, -size.height()), size);
}

void QXAdViewImpl::touchedDownWithEvent(ui::Control*, ui::Event*)
{
    updateCounterAtURL(URLWithAdvertismentDataKeyPath(QStringLiteral("click")));
    // The choice is made once, at the press, and kept in showInSafari_, so a picture that arrives
    // during the gesture does not change what the release does.
    QXAdViewImageHandler& prelanding = prelandingHandlerFor(interfaceOrientation());
    showInSafari_ = prelanding.state() != QXAdViewImageHandler::Loaded;
    if (showInSafari_)
        return;
    // Both the drag distance at release and the way back are measured from this centre, so it has
    // to be saved before the first drag step moves the banner. The stop that follows saves the
    // time left of the current wait for the later start.
    touchDragStartCenter_ = center();
    stop();
    // A panel left from an earlier press is used again; just its frame is set back to the waiting
    // place below.
    if (!prelandingViewCtrl_) {
        prelandingViewCtrl_ = std::make_shared<QXAdPrelandingViewController>(params_, URLWithAdvertismentDataKeyPath(QStringLiteral("landing")));
        prelandingViewCtrl_->setPortraitPrelanding(portraitPrelanding().image());
        prelandingViewCtrl_->setLandscapePrelanding(landscapePrelanding().image());
        prelandingViewCtrl_->setCurrentOrientation(interfaceOrientation());
    }
    if (ui::View* container = adContainer()) {
        ui::View* panel = prelandingViewCtrl_->view();
        panel->setFrame(prelandingWaitingFrame());
        panel->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        container->addSubview(panel);
    }
}

void QXAdViewImpl::draggedInsideOrOutsideWithEvent(ui::Control*, ui::Event* event)
{
    if (showInSafari_)
        return;
    const qreal dy = verticalStep(event);
    setCenter(center() + QPointF(0, dy));
    // Asking isViewLoaded first avoids creating the panel's view merely to move it.
    if (prelandingViewCtrl_ && prelandingViewCtrl_->isViewLoaded()) {
        ui::View* panel = prelandingViewCtrl_->view();
        panel->setFrame(panel->frame().translated(0, dy));
    }
}

void QXAdViewImpl::openLanding()
{
    const QUrl landing = URLWithAdvertismentDataKeyPath(QStringLiteral("landing"));
    // The manager gets the first chance at the URL; what it reports as handled is not opened a
    // second time.
    if (QXAdManagerImpl::defaultAdManager()->handleIfDOVOSchemaURL(landing.toString()))
        return;
    QXAdEnvironment::openLanding(landing);
}

void QXAdViewImpl::touchedUpInsideWithEvent(ui::Control*, ui::Event*)
{
    if (showInSafari_) {
        openLanding();
        showInSafari_ = false;
        return;
    }
    // Example for a bottom banner pressed with its centre at 700: released at 730, dy is 30,
    // toward the edge, and the ad is dismissed; at 640, dy is -60, within the 120 point limit, and
    // it snaps back; at 550, dy is -150 and the panel opens. For a top banner the signs are
    // reversed.
    const qreal dy = center().y() - touchDragStartCenter_.y();
    const bool towardEdge = location() == kLocationBottom ? dy > 0 : dy < 0;
    if (towardEdge) {
        // The order matters: hideAndDelayAd sets waitingForReload_, and adPrelandingDidHide then
        // leaves the cycle stopped. The other way round, the cycle would start again before the ad
        // was put away.
        hideAndDelayAd();
        adPrelandingDidHide();
        return;
    }
    QPointer<QXAdViewImpl> self(this);
    // A plain tap has dy = 0 and must open the panel, so zero is kept out of the snap-back case.
    if (dy != 0 && std::abs(dy) <= kMaxSnapBackDistance) {
        const QRectF waiting = prelandingWaitingFrame();
        const QPointF back = touchDragStartCenter_;
        animate(kAdViewNotShowAnimation, [self, waiting, back] {
            if (!self)
                return;
            self->setCenter(back);
            if (self->prelandingViewCtrl_ && self->prelandingViewCtrl_->isViewLoaded())
                self->prelandingViewCtrl_->view()->setFrame(waiting);
        }, [self](bool) {
            if (self)
                self->adPrelandingNotShowed();
        });
        return;
    }
    const ui::View* container = adContainer();
    const qreal containerHeight = container ? container->bounds().height() : 0;
    // The banner leaves on the far side while the panel follows it in: a top banner ends just
    // below the container, a bottom one just above it. The guarded pointer covers a banner deleted
    // before the animation ends.
    animate(kAdViewShowAnimation, [self, containerHeight] {
        if (!self)
            return;
        QRectF banner = self->frame();
        banner.moveTop(self->location() == kLocationTop ? containerHeight : -banner.height());
        self->setFrame(banner);
        if (self->prelandingViewCtrl_ && self->prelandingViewCtrl_->isViewLoaded()) {
            ui::View* panel = self->prelandingViewCtrl_->view();
            QRectF frame = panel->frame();
            // The panel covers the module's screen from its top, never above the container.
            frame.moveTop(0);
            panel->setFrame(frame);
        }
    }, [self](bool) {
        if (self)
            self->adPrelandingShowed();
    });
}

void QXAdViewImpl::adPrelandingShowed()
{
    if (!prelandingViewCtrl_)
        return;
    // A wait may have begun since the press, for example when updateImages reacted to a late
    // picture. It is cancelled so that the cycle does not run on behind the open panel.
    clearTimer();
    prelandingViewCtrl_->setDelegate(this);
    // The panel's view was added straight to the container, so its controller is told by hand that
    // it has appeared.
    prelandingViewCtrl_->viewDidAppear(true);
}

// Runs the opening backwards: the panel goes to its waiting place and the banner to its centre
// before the press. The panel is released after the animation, in adPrelandingDidHide, as it must
// stay visible while sliding.
void QXAdViewImpl::hideAdPrelanding()
{
    if (!prelandingViewCtrl_)
        return;
    QPointer<QXAdViewImpl> self(this);
    const QRectF waiting = prelandingWaitingFrame();
    const QPointF back = touchDragStartCenter_;
    animate(kHideAnimation, [self, waiting, back] {
        if (!self)
            return;
        if (self->prelandingViewCtrl_ && self->prelandingViewCtrl_->isViewLoaded())
            self->prelandingViewCtrl_->view()->setFrame(waiting);
        self->setCenter(back);
    }, [self](bool) {
        if (self)
            self->adPrelandingDidHide();
    });
}

void QXAdViewImpl::adPrelandingDidHide()
{
    if (prelandingViewCtrl_ && prelandingViewCtrl_->isViewLoaded())
        prelandingViewCtrl_->view()->removeFromSuperview();
    adPrelandingNotShowed();
}

void QXAdViewImpl::adPrelandingNotShowed()
{
    removePrelanding();
    // A dismissal keeps its hour: the cycle resumes only when the ad was not pushed away.
    if (!waitingForReload_)
        start();
}

void QXAdViewImpl::removePrelanding()
{
    if (!prelandingViewCtrl_)
        return;
    // The delegate is cleared first because the panel lives on until the dispatched block has run,
    // and must not call the banner in that time.
    prelandingViewCtrl_->setDelegate(nullptr);
    if (prelandingViewCtrl_->isViewLoaded())
        prelandingViewCtrl_->view()->removeFromSuperview();
    // The panel may be inside its own close button's action: it goes once that has returned.
    fnd::dispatchMain([dropped = std::move(prelandingViewCtrl_)] {});
    prelandingViewCtrl_.reset();
}

#include "platform/ui/ViewTransition.h"

#include "platform/ui/Animator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewSnapshot.h"

#include <QPointer>

namespace ui {

namespace {

// Places a view at once, even inside an animation that would capture the change.
void placeWithoutAnimation(const std::function<void()>& change)
{
    Animator& animator = Animator::shared();
    const bool enabled = animator.isEnabled();
    animator.setEnabled(false);
    change();
    animator.setEnabled(enabled);
}

} // namespace

void setAnimationTransitionForViewCache(ViewAnimationTransition transition, View* view, bool)
{
    Animator& animator = Animator::shared();
    const Animator::Settings* settings = animator.currentSettings();
    if (transition != ViewAnimationTransition::CurlUp || !settings || !view || !view->superview())
        return;
    const QRectF frame = view->frame();
    auto* page = new ImageView(snapshotOfView(view));
    page->setUserInteractionEnabled(false);
    placeWithoutAnimation([&] {
        page->setFrame(frame);
        view->superview()->insertSubviewAboveSubview(page, view);
    });
    // The page turns about its top edge: its bottom rises to the top while it fades, so the
    // curled part grows thinner and the new content shows through from below.
    QPointer<ImageView> curled(page);
    const auto step = [curled, frame](double t) {
        if (!curled)
            return;
        curled->setFrame(QRectF(frame.left(), frame.top(), frame.width(), frame.height() * (1 - t)));
        curled->setAlpha(1 - 0.6 * t);
    };
    const double duration = settings->duration;
    const AnimationCurve curve = settings->curve;
    const double delay = settings->delay;
    const auto finish = [curled](bool) {
        if (curled) {
            curled->removeFromSuperview();
            delete curled.data();
        }
    };
    if (delay > 0 && animator.isEnabled()) {
        // The page stays flat until the animation's delay has passed.
        animator.runCustom(delay, AnimationCurve::Linear, [](double) {}, [&animator, step, finish, duration, curve](bool) {
            animator.runCustom(duration, curve, step, finish);
        });
        return;
    }
    animator.runCustom(duration, curve, step, finish);
}

} // namespace ui

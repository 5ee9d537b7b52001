/*
 * Animates a row's content width with two values: the model width in the layer and a moving width
 * in a presentation copy. Each step writes the copy and asks the owner to redraw; finishing or
 * removing the animation drops the copy, so the model width shows again. One animation is tracked
 * at a time.
 */
#include "modules/recent/QXChatsListTableCellLayer.h"

#include "platform/ui/Animator.h"

QXChatsListTableCellLayer::QXChatsListTableCellLayer(std::function<void()> setNeedsDisplay)
    : setNeedsDisplay_(std::move(setNeedsDisplay))
{
}

QXChatsListTableCellLayer::QXChatsListTableCellLayer(const QXChatsListTableCellLayer& other)
    : contentViewWidth_(other.contentViewWidth_)
{
}

QXChatsListTableCellLayer::~QXChatsListTableCellLayer()
{
    if (animationId_ != 0)
        ui::Animator::shared().cancelCustom(animationId_);
}

bool QXChatsListTableCellLayer::needsDisplayForKey(const QString& key)
{
    return key == kContentViewWidthKey;
}

void QXChatsListTableCellLayer::addContentViewWidthAnimation(const QString& key, double from, double to, double duration)
{
    // Uses the stored key, not the new one, because there is a single presentation copy and id to
    // hold an animation.
    removeAnimationForKey(animationKey_);
    presentation_ = std::make_unique<QXChatsListTableCellLayer>(*this);
    presentation_->contentViewWidth_ = from;
    animationKey_ = key;
    const std::weak_ptr<int> alive = alive_;
    // The id is known only after runCustom returns; a step or an instant finish can come first.
    auto id = std::make_shared<quint64>(0);
    const quint64 started = ui::Animator::shared().runCustom(
        duration, ui::AnimationCurve::EaseOut,
        [this, alive, from, to](double progress) {
            if (alive.expired() || !presentation_)
                return;
            // From 200 to 260, progress 0.5 gives 230.
            presentation_->contentViewWidth_ = from + (to - from) * progress;
            if (needsDisplayForKey(kContentViewWidthKey))
                redraw();
        },
        [this, alive, id](bool) {
            // A late finish of a replaced animation carries another id and must not drop its
            // successor's copy.
            if (alive.expired() || (*id != 0 && *id != animationId_))
                return;
            animationId_ = 0;
            presentation_.reset();
            redraw();
        });
    // Finished at once (animations off): nothing is left to cancel.
    if (presentation_) {
        *id = started;
        animationId_ = started;
    }
}

void QXChatsListTableCellLayer::removeAnimationForKey(const QString& key)
{
    if (animationId_ == 0 || animationKey_ != key)
        return;
    const quint64 running = animationId_;
    // Cleared before cancelling, so a finish called from cancelCustom no longer matches and
    // returns early.
    animationId_ = 0;
    presentation_.reset();
    ui::Animator::shared().cancelCustom(running);
}

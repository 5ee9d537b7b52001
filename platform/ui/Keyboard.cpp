#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

QVariantMap userInfo(const QRectF& begin, const QRectF& end)
{
    return {
        {KeyboardFrameBeginUserInfoKey, begin},
        {KeyboardFrameEndUserInfoKey, end},
        {KeyboardAnimationDurationUserInfoKey, Keyboard::animationDuration},
        {KeyboardAnimationCurveUserInfoKey, int(AnimationCurve::EaseInOut)},
        {KeyboardBoundsUserInfoKey, QRectF(QPointF(0, 0), end.size())},
        {KeyboardCenterBeginUserInfoKey, begin.center()},
        {KeyboardCenterEndUserInfoKey, end.center()},
    };
}

} // namespace

Keyboard& Keyboard::shared()
{
    static Keyboard keyboard;
    return keyboard;
}

qreal Keyboard::height() const
{
    return standIn_ ? std::max(onScreenHeight_, kPhoneKeyboardHeight) : onScreenHeight_;
}

QRectF Keyboard::frame() const
{
    const QRectF screen = Screen::mainScreen().bounds();
    return QRectF(0, screen.height() - height(), screen.width(), height());
}

void Keyboard::setStandInShown(bool shown)
{
    if (standIn_ == shown)
        return;
    // Taken before the flag changes, as frame() depends on it. On a 320x480 screen with an own
    // height of 0, the top edge moves from 480 to 264. While the keyboard is hidden just the flag
    // is stored.
    const QRectF before = frame();
    standIn_ = shown;
    if (visible_ && frame() != before)
        postShown(before, frame());
}

void Keyboard::inputDidBecomeFirstResponder(View*)
{
    // The new input has taken the keyboard over, so the hide noted during the hand-off is dropped.
    hidePending_ = false;
    if (!visible_)
        show();
}

void Keyboard::inputDidResignFirstResponder(View*)
{
    if (handOff_ > 0) {
        hidePending_ = true;
        return;
    }
    if (visible_)
        hide();
}

void Keyboard::endHandOff()
{
    // Hand-offs nest, and the outermost end decides. A surplus end is ignored, so the count cannot
    // fall below zero.
    if (handOff_ > 0 && --handOff_ == 0 && hidePending_) {
        hidePending_ = false;
        // The hand-off failed (the next input refused): nobody has the keyboard.
        if (visible_ && !Responder::currentFirstResponder())
            hide();
    }
}

void Keyboard::show()
{
    visible_ = true;
    const QRectF end = frame();
    // Starts one keyboard height lower, just below the screen's bottom edge.
    postShown(end.translated(0, height()), end);
}

void Keyboard::postShown(const QRectF& begin, const QRectF& end)
{
    const QVariantMap info = userInfo(begin, end);
    fnd::NotificationCenter::defaultCenter().post(KeyboardWillShowNotification, nullptr, info);
    // The completion holds its own copy of the info, as it may run after this method returns, and
    // posts whatever flag it is given.
    Animator::shared().runCustom(animationDuration, AnimationCurve::EaseInOut, nullptr, [info](bool) {
        fnd::NotificationCenter::defaultCenter().post(KeyboardDidShowNotification, nullptr, info);
    });
}

void Keyboard::hide()
{
    // Cleared before posting, so an observer asking isVisible() already gets the new state.
    visible_ = false;
    const QRectF begin = frame();
    const QRectF end = begin.translated(0, height());
    const QVariantMap info = userInfo(begin, end);
    fnd::NotificationCenter::defaultCenter().post(KeyboardWillHideNotification, nullptr, info);
    Animator::shared().runCustom(animationDuration, AnimationCurve::EaseInOut, nullptr, [info](bool) {
        fnd::NotificationCenter::defaultCenter().post(KeyboardDidHideNotification, nullptr, info);
    });
}

} // namespace ui

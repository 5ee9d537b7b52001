/*
 * Turns the static animation calls of View into transactions on the shared Animator. The block
 * form fills its settings, opens a transaction, runs the closure and commits in one call. The
 * begin/commit form leaves the transaction open between calls, and the setters edit whatever
 * settings are current, so they belong between beginAnimationsContext and commitAnimations. Each
 * begin needs its own commit.
 */
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

AnimationCurve curveFromOptions(AnimationOptions options)
{
    // The curve is a number in bits 16 to 19, not a flag: 0x20000 shifted right by 16 gives 2,
    // which is EaseOut. Zero and numbers above 3 give EaseInOut.
    switch ((unsigned(options) >> 16) & 0xF) {
    case 1:
        return AnimationCurve::EaseIn;
    case 2:
        return AnimationCurve::EaseOut;
    case 3:
        return AnimationCurve::Linear;
    default:
        return AnimationCurve::EaseInOut;
    }
}

} // namespace

void View::animateWithDurationAnimations(double duration, const std::function<void()>& animations)
{
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, {}, animations, nullptr);
}

void View::animateWithDurationAnimationsCompletion(double duration, const std::function<void()>& animations,
                                                   std::function<void(bool)> completion)
{
    animateWithDurationDelayOptionsAnimationsCompletion(duration, 0, {}, animations, std::move(completion));
}

void View::animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay, AnimationOptions options,
                                                               const std::function<void()>& animations,
                                                               std::function<void(bool)> completion)
{
    // The settings are complete before the transaction opens, so the changes made by the closure
    // find the final duration, delay and curve already in place.
    Animator::Settings settings;
    settings.duration = duration;
    settings.delay = delay;
    settings.curve = curveFromOptions(options);
    settings.beginFromCurrentState = options.testFlag(AnimationOption::BeginFromCurrentState);
    settings.autoreverses = options.testFlag(AnimationOption::Autoreverse);
    // Repeating for ever is bounded here: nothing in the system asks for an endless animation.
    settings.repeatCount = options.testFlag(AnimationOption::Repeat) ? 1e6 : 0;
    settings.completion = std::move(completion);
    Animator::shared().beginTransaction(settings);
    // Calling an empty function would throw, so it is skipped; the transaction is still opened and
    // committed, with the completion in its settings.
    if (animations)
        animations();
    Animator::shared().commitTransaction();
}

void View::beginAnimationsContext(const QString& animationID, void* context)
{
    Animator::Settings settings;
    settings.animationID = animationID;
    settings.context = context;
    Animator::shared().beginTransaction(settings);
}

void View::commitAnimations()
{
    Animator::shared().commitTransaction();
}

void View::setAnimationDuration(double duration)
{
    // Null means there are no settings to edit, and the call is then dropped without a word. The
    // setters below keep the same rule.
    if (auto* s = Animator::shared().currentSettings())
        s->duration = duration;
}

void View::setAnimationDelay(double delay)
{
    if (auto* s = Animator::shared().currentSettings())
        s->delay = delay;
}

void View::setAnimationCurve(AnimationCurve curve)
{
    if (auto* s = Animator::shared().currentSettings())
        s->curve = curve;
}

void View::setAnimationRepeatCount(double repeatCount)
{
    if (auto* s = Animator::shared().currentSettings())
        s->repeatCount = repeatCount;
}

void View::setAnimationRepeatAutoreverses(bool autoreverses)
{
    if (auto* s = Animator::shared().currentSettings())
        s->autoreverses = autoreverses;
}

void View::setAnimationBeginsFromCurrentState(bool fromCurrentState)
{
    if (auto* s = Animator::shared().currentSettings())
        s->beginFromCurrentState = fromCurrentState;
}

void View::setAnimationDelegate(const Target& delegate)
{
    if (auto* s = Animator::shared().currentSettings())
        s->delegate = delegate;
}

void View::setAnimationWillStartSelector(std::function<void(const QString&, void*)> selector)
{
    if (auto* s = Animator::shared().currentSettings())
        s->willStart = std::move(selector);
}

void View::setAnimationDidStopSelector(std::function<void(const QString&, bool, void*)> selector)
{
    if (auto* s = Animator::shared().currentSettings())
        s->didStop = std::move(selector);
}

void View::setAnimationsEnabled(bool enabled)
{
    Animator::shared().setEnabled(enabled);
}

bool View::areAnimationsEnabled()
{
    return Animator::shared().isEnabled();
}

} // namespace ui

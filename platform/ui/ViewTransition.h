#pragma once

namespace ui {

class View;

enum class ViewAnimationTransition { None, CurlUp };

// Inside beginAnimationsContext / commitAnimations: the view's present look is lifted off it
// like a page curling up over the animation's duration, uncovering what the view shows after
// the changes. The picture is always taken from the view as it is now (`cache` is accepted for
// the callers' sake). Nothing happens outside an animation or for a view without a superview.
void setAnimationTransitionForViewCache(ViewAnimationTransition transition, View* view, bool cache);

} // namespace ui

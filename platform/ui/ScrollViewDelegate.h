/*
 * Holds the calls a scroll view makes on its weakly held delegate; each has a default, so a
 * delegate overrides only what it needs.
 */
#pragma once

#include <QtGlobal>

namespace ui {

class ScrollView;
class View;

// Told of a scroll view's scrolling, dragging, deceleration and zooming; names the view that
// zooms.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    // The flag is true when the content will still move to a resting place; when false, no
    // deceleration calls follow.
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView*, bool) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}
    // Null means no zooming: the pinch is refused.
    virtual View* viewForZoomingInScrollView(ScrollView*) { return nullptr; }
    virtual void scrollViewWillBeginZoomingWithView(ScrollView*, View*) {}
    virtual void scrollViewDidEndZoomingWithViewAtScale(ScrollView*, View*, qreal) {}
    // Answering false leaves the offset alone, and scrollViewDidScrollToTop is not called.
    virtual bool scrollViewShouldScrollToTop(ScrollView*) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView*) {}
};

} // namespace ui

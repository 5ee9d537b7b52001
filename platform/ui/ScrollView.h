#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;

// A view whose bounds origin (the content offset) moves over a larger content: dragged by a
// finger (with rubber-banding at the edges and a short glide after release), by pages when
// paging, or by code; zoomed with two fingers when its delegate names a view for zooming.
class ScrollView : public View {
public:
    enum class IndicatorStyle { Default, Black, White };

    explicit ScrollView(const QRectF& frame = QRectF());
    ~ScrollView() override;

    void setFrame(const QRectF& frame) override;
    void setBounds(const QRectF& bounds) override;

    QSizeF contentSize() const { return contentSize_; }
    virtual void setContentSize(const QSizeF& size);
    QPointF contentOffset() const { return bounds().topLeft(); }
    void setContentOffset(const QPointF& offset);
    void setContentOffsetAnimated(const QPointF& offset, bool animated);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { indicatorInsets_ = insets; }

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLock_ = enabled; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    IndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(IndicatorStyle style) { indicatorStyle_ = style; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool can);
    qreal decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(qreal rate) { decelerationRate_ = rate; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isWheeling() const { return wheeling_; }

    qreal zoomScale() const { return zoomScale_; }
    void setZoomScale(qreal scale) { setZoomScaleAnimated(scale, false); }
    void setZoomScaleAnimated(qreal scale, bool animated);
    qreal minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(qreal scale) { minimumZoomScale_ = scale; }
    qreal maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(qreal scale) { maximumZoomScale_ = scale; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }
    bool isZooming() const { return zooming_; }
    void zoomToRectAnimated(const QRectF& rect, bool animated);

    // The wheel moves the content by `delta` as the user's hand does, within the content's ends
    // (isWheeling while it moves): no finger holds it, so nothing a drag starts begins.
    void scrollByUser(const QPointF& delta);
    void scrollRectToVisibleAnimated(const QRectF& rect, bool animated);
    void flashScrollIndicators() {}
    // What a tap on the status bar does: scrolls to the top when the delegate agrees.
    void scrollToTop();

    std::weak_ptr<ScrollViewDelegate> delegate() const { return scrollDelegate_; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }

    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    // The range the offset stays in once a drag or animation settles.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

protected:
    // The offset moved (by a drag, an animation or code): tells the delegate and lays out.
    virtual void contentOffsetDidChange();
    void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }

private:
    class PanDelegate;
    void handlePan();
    void handlePinch();
    void settle(const QPointF& velocity);
    void stopScrollAnimation();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    QPointF clampedOffset(const QPointF& offset) const;
    // Content that shrank, or an inset or a size that changed, must not leave the offset past
    // the content's ends; a finger holding the content settles it on release instead.
    void keepOffsetWithinContent();
    View* zoomingView() const;

    QSizeF contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool directionalLock_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    IndicatorStyle indicatorStyle_ = IndicatorStyle::Default;
    bool scrollsToTop_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    qreal decelerationRate_ = 0.998;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool wheeling_ = false;
    bool zooming_ = false;
    qreal zoomScale_ = 1;
    qreal minimumZoomScale_ = 1;
    qreal maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    qreal pinchStartScale_ = 1;
    QPointF dragStartOffset_;
    int lockedAxis_ = 0; // 0 none, 1 horizontal, 2 vertical
    quint64 scrollAnimation_ = 0;
    std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<PanDelegate> panDelegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
};

} // namespace ui

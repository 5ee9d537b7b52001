#pragma once

#include "shell/QXAdView.h"

#include "platform/ui/View.h"

#include <memory>

class AdContainerView;

namespace net {
class HttpConnection;
} // namespace net

// The view of every module screen: the screen's content is built inside an inner main view
// (every subview added here goes there), over a container that holds at most one banner ad,
// at the top or bottom edge. The ad slides in and out when it asks to be shown or hidden.
class QXModuleMainView : public ui::View {
public:
    static constexpr qreal kTopAdHeight = 41;
    static constexpr double kAdAnimationDuration = 0.25;

    explicit QXModuleMainView(const QRectF& frame);
    ~QXModuleMainView() override;

    ui::View* mainView() const { return mainView_; }
    AdContainerView* adContainer() const { return adContainer_; }
    QXAdView* adView() const { return adView_; }
    // The first ad is taken (and placed by its location); a later one only refreshes the
    // images of the ad held, and is deleted.
    void setAdView(QXAdView* adView);
    // What the ads hand their show and hide requests to.
    std::shared_ptr<QXAdViewDelegate> adViewDelegate() const;

    void addSubview(ui::View* view) override;
    void bringSubviewToFront(ui::View* view) override;
    void sendSubviewToBack(ui::View* view) override;

    // Starts a GET of the address (a display or click counter) and forgets it: the load is kept
    // until it ends, whatever becomes of its caller, its screen or its session, since what it
    // counts has already happened; it goes out once at most. Answers the load while it runs, for
    // a caller that counts one at a time; nothing for an empty, invalid or relative address.
    static std::weak_ptr<net::HttpConnection> updateCounterAtUrl(const QString& url);

    void adViewShouldShow(QXAdView* adView);
    void adViewShouldHide(QXAdView* adView);
    void layoutSubviews() override;

private:
    class AdDelegate;
    void animateAd(const std::function<void()>& move);

    ui::View* mainView_ = nullptr;
    AdContainerView* adContainer_ = nullptr;
    QXAdView* adView_ = nullptr;
    std::shared_ptr<AdDelegate> adViewDelegate_;
};

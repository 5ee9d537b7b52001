#pragma once

#include "platform/ui/View.h"

namespace ui {
class NavigationBar;
class WebView;
class Toolbar;
}

// The licence page: a black navigation bar at the top, a black toolbar at the bottom and the
// page in a web view between them.
class QXLicencesView : public ui::View {
public:
    explicit QXLicencesView(const QRectF& frame);

    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    ui::Toolbar* toolbar() const { return toolbar_; }
    ui::WebView* webView() const { return webView_; }

    // The bars at their fitting heights, top and bottom; the page fills exactly the space
    // between them (also after a rotation).
    void layoutSubviews() override;

private:
    ui::NavigationBar* navigationBar_ = nullptr;
    ui::Toolbar* toolbar_ = nullptr;
    ui::WebView* webView_ = nullptr;
};

#pragma once

#include "platform/ui/View.h"

namespace ui {
class NavigationBar;
class TextView;
class Toolbar;
}

// The licence page: a black navigation bar at the top, a black toolbar at the bottom and the
// page between them. The page is shown as read-only text (its links stay tappable).
class QXLicencesView : public ui::View {
public:
    explicit QXLicencesView(const QRectF& frame);

    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    ui::Toolbar* toolbar() const { return toolbar_; }
    ui::TextView* webView() const { return webView_; }

    // Shows an HTML page (its text).
    void loadHTML(const QString& html);

private:
    ui::NavigationBar* navigationBar_ = nullptr;
    ui::Toolbar* toolbar_ = nullptr;
    ui::TextView* webView_ = nullptr;
};

// The licences screen the toolbox can present: its bars and page after a turn of the screen.
#include "Framework/QXFramework/QXLicences/QXLicencesView.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

namespace {

// Lays one licences view out upright, sideways and upright again, and checks after each setFrame
// and layoutSubviews that the page gets exactly what the two bars leave.
TEST(LicencesLayoutTest, AfterARotationTheToolbarStaysAtTheBottomAndThePageFillsTheSpaceBetween)
{
    // The first size returns at the end, so a layout that drifts with each turn fails too.
    const QSizeF sizes[] = {{320, 460}, {480, 300}, {320, 460}};
    QXLicencesView view(QRectF(0, 0, 320, 460));
    for (const QSizeF& size : sizes) {
        SCOPED_TRACE(size.width());
        view.setFrame(QRectF(QPointF(0, 0), size));
        view.layoutSubviews();
        const QRectF bar = view.navigationBar()->frame();
        const QRectF tools = view.toolbar()->frame();
        const QRectF page = view.webView()->frame();
        EXPECT_EQ(bar.top(), 0);
        EXPECT_GT(bar.height(), 0);
        EXPECT_EQ(tools.bottom(), size.height());
        EXPECT_GT(tools.height(), 0);
        EXPECT_EQ(page, QRectF(0, bar.bottom(), size.width(), tools.top() - bar.bottom()));
    }
}

} // namespace

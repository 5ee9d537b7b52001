/*
 * Draws a strip in the theme's status-bar colours and carries a shadow as a subview. The
 * constructor subscribes to theme changes, which lead through updateTheme() to a redraw; drawRect
 * then asks the theme manager for its colours again, so none are cached here.
 */
#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/GraphicsContext.h"

#include <QLinearGradient>
#include <QPointer>

QXShadowViewWithState::QXShadowViewWithState(const QRectF& frame) : QXViewWithState(frame)
{
    // The shadow starts at the strip's own height, outside its bounds: under a strip 20 high it
    // covers 20 to 25. The flexible top margin keeps it at the lower edge when the height changes.
    shadowView_ = new QXShadowView(QRectF(0, frame.height(), frame.width(), 5));
    shadowView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    addSubview(shadowView_);
    // The QPointer turns null when the view is destroyed, so a late callback does nothing.
    QPointer<QXShadowViewWithState> self(this);
    themeObserver_.observe(themeManager(), [self] {
        if (self)
            self->updateTheme();
    });
}

QXShadowViewWithState::~QXShadowViewWithState() = default;

std::shared_ptr<QXThemeManager> QXShadowViewWithState::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

void QXShadowViewWithState::updateTheme()
{
    setNeedsDisplay();
}

void QXShadowViewWithState::drawRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    const std::shared_ptr<QXThemeManager> manager = themeManager();
    if (!painter || !manager)
        return;
    QLinearGradient fill(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
    fill.setColorAt(0, manager->colorNamed(kQXThemeStatusBarGradientTopColor).qColor());
    fill.setColorAt(1, manager->colorNamed(kQXThemeStatusBarGradientBottomColor).qColor());
    painter->fillRect(rect, fill);
    // Painted after the gradient, which would otherwise cover the line.
    painter->fillRect(QRectF(0, 0, rect.width(), 1), manager->colorNamed(kQXThemeStatusBarTopLineColor).brush());
}

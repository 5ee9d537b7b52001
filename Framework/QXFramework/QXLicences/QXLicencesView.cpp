/*
 * Builds the licence screen out of two bars and a web view. The constructor creates the three
 * subviews, sizes the bars to fit and gives the page what is left, so the order matters. Later
 * layout passes recompute the same split from the current bounds, and the autoresizing masks
 * describe matching behaviour for each piece.
 */
#include "Framework/QXFramework/QXLicences/QXLicencesView.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

QXLicencesView::QXLicencesView(const QRectF& frame) : ui::View(frame)
{
    const QRectF b = bounds();
    navigationBar_ = new ui::NavigationBar(QRectF(0, 0, b.width(), 44));
    navigationBar_->setBarStyle(ui::BarStyle::Black);
    navigationBar_->sizeToFit();
    navigationBar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleBottomMargin);
    addSubview(navigationBar_);

    toolbar_ = new ui::Toolbar(QRectF(0, 0, b.width(), 44));
    toolbar_->setBarStyle(ui::BarStyle::Black);
    toolbar_->sizeToFit();
    // The fitted height has to be known before the toolbar can be placed, because its top is the
    // view's height less its own.
    const qreal toolbarHeight = toolbar_->frame().height();
    toolbar_->setFrame(QRectF(0, b.height() - toolbarHeight, b.width(), toolbarHeight));
    toolbar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    addSubview(toolbar_);

    const qreal top = navigationBar_->frame().bottom();
    webView_ = new ui::WebView(QRectF(0, top, b.width(), b.height() - top - toolbarHeight));
    webView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    addSubview(webView_);
}

void QXLicencesView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const QRectF b = bounds();
    navigationBar_->sizeToFit();
    const qreal top = navigationBar_->frame().height();
    navigationBar_->setFrame(QRectF(0, 0, b.width(), top));
    // Asks only for the fitting size, so the toolbar's frame is set once, with size and position
    // together.
    const QSizeF toolbarSize = toolbar_->sizeThatFits(b.size());
    toolbar_->setFrame(QRectF(0, b.height() - toolbarSize.height(), toolbarSize.width(), toolbarSize.height()));
    webView_->setFrame(QRectF(0, top, b.width(), b.height() - top - toolbarSize.height()));
}

/*
 * Turns a status code into a named icon and keeps the icon in step with both the code and the
 * view's size. setStatusCode() stores the plain code and setFrame() picks again from it, so the
 * two may be called in either order.
 */
#include "modules/contacts/list/QXContactStatusIconView.h"

#include "accounts/QXStatusCodes.h"

QXContactStatusIconView::QXContactStatusIconView(const QRectF& frame) : ui::ImageView(frame)
{
    // A virtual call made by the base constructor does not reach setFrame() of this class, so the
    // first icon is set here.
    setStatusCode(1);
}

QXContactStatusIconView* QXContactStatusIconView::initWithStatusCode(qint32 code)
{
    auto* view = new QXContactStatusIconView();
    view->setStatusCode(code);
    return view;
}

ui::Image QXContactStatusIconView::smallIconForStatusCode(qint32 code)
{
    return ui::Image::imageNamed(QXStatusIconName(code, 20, 20));
}

ui::Image QXContactStatusIconView::largeIconForStatusCode(qint32 code)
{
    return ui::Image::imageNamed(QXStatusIconName(code, 30, 30));
}

ui::Image QXContactStatusIconView::iconForStatusCodeForSize(qint32 code, const QSizeF& size)
{
    return ui::Image::imageNamed(QXStatusIconName(code, size.width(), size.height()));
}

ui::Image QXContactStatusIconView::iconForStatusCode(qint32 code) const
{
    return iconForStatusCodeForSize(QXStatusCodeWithoutDescription(code), frame().size());
}

void QXContactStatusIconView::setStatusCode(qint32 code)
{
    statusCode_ = QXStatusCodeWithoutDescription(code);
    setImage(iconForStatusCode(statusCode_));
}

void QXContactStatusIconView::setFrame(const QRectF& frame)
{
    ui::ImageView::setFrame(frame);
    setImage(iconForStatusCode(statusCode_));
}

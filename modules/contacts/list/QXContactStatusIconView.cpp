#include "modules/contacts/list/QXContactStatusIconView.h"

#include "accounts/QXStatusCodes.h"

namespace {

ui::Image iconNamed(const char* format, qint32 code)
{
    return ui::Image::imageNamed(QString::asprintf(format, int(QXStatusCodeWithoutDescription(code))));
}

} // namespace

QXContactStatusIconView::QXContactStatusIconView(const QRectF& frame) : ui::ImageView(frame)
{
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
    return iconNamed("qx_status_%.2d_20.png", code);
}

ui::Image QXContactStatusIconView::largeIconForStatusCode(qint32 code)
{
    return iconNamed("qx_status_%.2d_30.png", code);
}

ui::Image QXContactStatusIconView::iconForStatusCodeForSize(qint32 code, const QSizeF& size)
{
    if (size.width() <= 20 && size.height() <= 20)
        return smallIconForStatusCode(code);
    return largeIconForStatusCode(code);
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

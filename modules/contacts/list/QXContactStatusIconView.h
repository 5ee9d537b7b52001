#pragma once

#include "platform/ui/ImageView.h"

#include <QSizeF>

// The icon of one status code, from the 20-point set ("qx_status_%.2d_20.png") while the view
// is at most 20 x 20, else from the 30-point set; codes with a description share the icon of
// their plain code.
class QXContactStatusIconView : public ui::ImageView {
public:
    // Shows status 1.
    explicit QXContactStatusIconView(const QRectF& frame = QRectF());
    // Shows the code, chosen for an empty frame (so the small icon).
    static QXContactStatusIconView* initWithStatusCode(qint32 code);

    static ui::Image smallIconForStatusCode(qint32 code);
    static ui::Image largeIconForStatusCode(qint32 code);
    static ui::Image iconForStatusCodeForSize(qint32 code, const QSizeF& size);
    // The icon of the code for the view's own size.
    ui::Image iconForStatusCode(qint32 code) const;

    // The plain form of the code shown.
    qint32 statusCode() const { return statusCode_; }
    void setStatusCode(qint32 code);
    void setFrame(const QRectF& frame) override;

private:
    qint32 statusCode_ = 1;
};

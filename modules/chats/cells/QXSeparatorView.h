#pragma once

#include "platform/ui/View.h"

// The two-tone line above a message that starts a new group: the upper half in the theme's
// bottom-line colour, the lower half in its top-line colour.
class QXSeparatorView : public ui::View {
public:
    explicit QXSeparatorView(const QRectF& frame = QRectF());
    void drawRect(const QRectF& rect) override;
    QString className() const override { return QStringLiteral("QXSeparatorView"); }
};

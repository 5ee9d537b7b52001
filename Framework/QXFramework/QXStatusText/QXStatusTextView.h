#pragma once

#include "platform/ui/View.h"

namespace ui {
class TextView;
}

// A read-only, multi-line status description inside a speech bubble, its web links tappable.
// The cloud is drawn in the cloud colour; around it the control stays clear.
class QXStatusTextView : public ui::View {
public:
    explicit QXStatusTextView(const QRectF& frame = QRectF());

    ui::TextView* textView() const { return textView_; }
    QString text() const;
    void setText(const QString& text);

    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    ui::Color cloudColor() const { return cloudColor_; }
    void setCloudColor(const ui::Color& color);
    ui::Color backgroundColor() const { return cloudColor_; }
    void setBackgroundColor(const ui::Color& color) override;

    void setFrame(const QRectF& frame) override;
    void sizeTextFieldToFit();
    void drawRect(const QRectF& rect) override;

private:
    ui::TextView* textView_ = nullptr;
    qreal cornerRadius_ = 0;
    ui::Color cloudColor_;
};

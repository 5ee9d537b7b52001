#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}

// The pull-to-refresh header above a table: an arrow that turns over and a text that changes
// once the table is pulled far enough.
class QXDragLoadingView : public ui::View {
public:
    static constexpr double kTurnDuration = 0.2;

    explicit QXDragLoadingView(const QRectF& frame = QRectF());
    QXDragLoadingView(const QRectF& frame, const QString& text, const QString& pulledDownText);

    ui::ImageView* arrowImageView();
    ui::Label* label();
    const QString& text() const { return text_; }
    void setText(const QString& text);
    const QString& pulledDownText() const { return pulledDownText_; }
    void setPulledDownText(const QString& text);
    bool isPulledDown() const { return pulledDown_; }
    void setPulledDownAnimated(bool pulledDown, bool animated);
    void setTextColor(const ui::Color& color);
    void setTextShadowColor(const ui::Color& color);

    void layoutSubviews() override;

private:
    void turnArrow();

    ui::ImageView* arrowImageView_ = nullptr;
    ui::Label* label_ = nullptr;
    QString text_;
    QString pulledDownText_;
    bool pulledDown_ = false;
};

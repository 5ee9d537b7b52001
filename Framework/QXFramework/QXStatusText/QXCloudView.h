#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

// The shared body of the status-text controls: a speech bubble (the cloud) drawn in the cloud
// colour, with the control clear around it and the inner text view sized to the bubble.
class QXCloudView : public ui::View {
public:
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);
    ui::Color cloudColor() const { return cloudColor_; }
    void setCloudColor(const ui::Color& color);
    // The background colour stands for the cloud's.
    ui::Color backgroundColor() const { return cloudColor_; }
    void setBackgroundColor(const ui::Color& color) override;

    void setFrame(const QRectF& frame) override;
    void sizeTextFieldToFit();
    void drawRect(const QRectF& rect) override;

protected:
    explicit QXCloudView(const QRectF& frame);
    // The inner text view laid inside the cloud; none while it is being made.
    virtual ui::View* cloudContent() const = 0;

private:
    qreal cornerRadius_ = 0;
    ui::Color cloudColor_;
};

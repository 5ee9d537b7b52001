/*
 * Holds a style and a progress value and draws them as a horizontal bar whose height follows the
 * style.
 */
#pragma once

#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

// A bar filled to the progress (0..1).
class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle style);
    float progress() const { return progress_; }
    // Goes through setProgressAnimated so that the value is limited to 0..1 in one place.
    void setProgress(float progress) { setProgressAnimated(progress, false); }
    void setProgressAnimated(float progress, bool animated);

    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    ProgressViewStyle style_;
    float progress_ = 0;
};

} // namespace ui

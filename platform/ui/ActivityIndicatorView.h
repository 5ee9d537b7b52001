/*
 * Declares the spinner view, whose style sets its size and default colour, while a valid colour of
 * its own overrides the latter.
 */
#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace fnd {
class Timer;
}

namespace ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner of twelve spokes turning while animating; hidden while stopped unless told
// otherwise. Turns on the shared clock.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    Color color() const { return color_; }
    void setColor(const Color& color);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    ActivityIndicatorViewStyle style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    // The brightest spoke, 0 to 11. Stopping does not reset it, so a restart goes on from there.
    int phase_ = 0;
    // Held from start to stop; the destructor invalidates it too, so the timer does not go on
    // ticking for a deleted view.
    std::shared_ptr<fnd::Timer> timer_;
};

} // namespace ui

#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/View.h"

namespace ui {
class Label;
class ProgressView;
}

// A dark rounded panel that blocks the screen during a long operation: a text on top, a large
// spinner under it and, when asked for, a progress bar below, the group centred vertically
// with 10-point gaps. Made hidden; start shows it and end hides it, any number of times. It
// can follow the status bar's orientation, turning to cover its window.
class QXSpinnerView : public ui::View {
public:
    static QRectF defaultFrame() { return QRectF(80, 150, 160, 160); }

    QXSpinnerView();
    explicit QXSpinnerView(const QString& text);
    explicit QXSpinnerView(const QRectF& frame, const QString& text = QString());
    ~QXSpinnerView() override;

    void start();
    void end();

    QString text() const;
    // A null text only clears the label.
    void setText(const QString& text);
    ui::Color textColor() const;
    void setTextColor(const ui::Color& color);
    ui::ActivityIndicatorViewStyle activityIndicatorStyle() const;
    void setActivityIndicatorStyle(ui::ActivityIndicatorViewStyle style);
    qreal cornerRadius() const;
    void setCornerRadius(qreal radius);

    void showProgressBar();
    void hideProgressBar();
    // Nothing while no progress bar is shown.
    void setProgress(float progress);
    bool shouldRotateOnRotationNotifications() const { return shouldRotateOnRotationNotifications_; }
    void setShouldRotateOnRotationNotifications(bool rotate) { shouldRotateOnRotationNotifications_ = rotate; }
    void didChangeOrientation();

    ui::ActivityIndicatorView* activityIndicator() const { return activityIndicator_; }
    ui::Label* loadingLabel() const { return loadingLabel_; }
    ui::ProgressView* progressBar() const { return progressBar_; }

    void layoutSubviews() override;

private:
    ui::ActivityIndicatorView* activityIndicator_ = nullptr;
    ui::Label* loadingLabel_ = nullptr;
    ui::ProgressView* progressBar_ = nullptr;
    bool shouldRotateOnRotationNotifications_ = false;
    fnd::ObserverRegistration orientationObservation_;
};

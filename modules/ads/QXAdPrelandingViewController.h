/*
 * Declares the panel shown between a banner and its landing page. It is made with the banner's
 * parameters and the landing URL, and then receives a delegate, the pictures and the orientation
 * through setters. The views exist only after loadView, while pictures and orientation are kept as
 * plain values and so can come earlier.
 */
#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

class QXAdViewImpl;

namespace ui {
class Button;
class ImageView;
} // namespace ui

// The full-size pre-landing panel that the banner pulls out of its screen edge: the picture of
// the present orientation; a tap opens the landing page, the close button puts the panel away.
class QXAdPrelandingViewController : public ui::ViewController {
public:
    static inline const QString kCloseImageName = QStringLiteral("qx_ad_close.png");

    // The URL is the target that a tap on the picture opens.
    QXAdPrelandingViewController(const QVariantMap& params, const QUrl& url);
    ~QXAdPrelandingViewController() override;

    const QVariantMap& params() const { return params_; }
    const QUrl& url() const { return url_; }
    QXAdViewImpl* delegate() const { return delegate_; }
    void setDelegate(QXAdViewImpl* delegate) { delegate_ = delegate; }
    // This and the other view getters answer null until loadView has run.
    ui::Button* adCloseButton() const { return adCloseButton_; }
    ui::ImageView* portraitImageView() const { return portraitImageView_; }
    ui::ImageView* landscapeImageView() const { return landscapeImageView_; }
    ui::Button* prelandingButton() const { return prelandingButton_; }
    ui::InterfaceOrientation orientation() const { return orientation_; }

    void setPortraitPrelanding(const ui::Image& image);
    void setLandscapePrelanding(const ui::Image& image);
    void setCurrentOrientation(ui::InterfaceOrientation orientation);

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void close();
    void prelandingClicked();
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

private:
    void showImageOfOrientation();

    QVariantMap params_;
    QUrl url_;
    // Held weakly: it turns null when the banner is destroyed, and close then skips the call.
    QPointer<QXAdViewImpl> delegate_;
    ui::Image portraitPrelanding_;
    ui::Image landscapePrelanding_;
    // Null also serves as the sign that the view is not loaded yet; the setters test it.
    ui::ImageView* portraitImageView_ = nullptr;
    ui::ImageView* landscapeImageView_ = nullptr;
    ui::Button* prelandingButton_ = nullptr;
    ui::Button* adCloseButton_ = nullptr;
    ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::Portrait;
};

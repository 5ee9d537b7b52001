#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <memory>

class QXThemeManager;
namespace ui {
class ActivityIndicatorView;
class ImageView;
}

// A user's picture in an image view with rounded corners and a themed shadow under the
// rounded outline, and a spinner shown over a dimmed picture while a new one loads.
class QXNewAvatarImageView : public ui::View {
public:
    static constexpr double kSpinnerFadeDuration = 0.3;

    explicit QXNewAvatarImageView(const QRectF& frame = QRectF());
    ~QXNewAvatarImageView() override;

    ui::ImageView* avatarImageView() const { return avatarImageView_; }
    // The view takes the image view (and deletes the one before).
    void setAvatarImageView(ui::ImageView* imageView);
    ui::Image avatarImage() const { return avatarImage_; }
    void setAvatarImage(const ui::Image& image);
    qreal roundedCornerRadius() const { return roundedCornerRadius_; }
    void setRoundedCornerRadius(qreal radius);
    bool shouldDisplayShadow() const { return shouldDisplayShadow_; }
    void setShouldDisplayShadow(bool display);
    // Reads the shadow colour again (after a theme change).
    void updateTheme();

    // Made on first use; centred on the picture each time it is read.
    ui::ActivityIndicatorView* spinner();
    bool isSpinnerVisible() const;
    void showSpinnerAnimated(bool animated);
    void hideSpinnerAnimated(bool animated);

    std::shared_ptr<QXThemeManager> themeManager() const;

private:
    ui::ImageView* avatarImageView_ = nullptr;
    ui::ActivityIndicatorView* spinner_ = nullptr;
    ui::Image avatarImage_;
    qreal roundedCornerRadius_ = 0;
    bool shouldDisplayShadow_ = false;
    QXThemeChangeObserver themeObserver_;
};

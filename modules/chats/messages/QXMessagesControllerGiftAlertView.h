#pragma once

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "platform/ui/AlertView.h"

#include <QUrl>

#include <memory>

class QXImageController;
namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace ui

// An alert showing a gift: its picture below the message (a spinner until the picture is in
// the shared image controller) and, when given, a notice under the picture. The caller leaves
// room for the picture by ending the message with line breaks.
class QXMessagesControllerGiftAlertView : public ui::AlertView, public QXImageControllerListener {
public:
    static constexpr qreal kSpinnerSide = 50;
    static constexpr qreal kPictureBelowText = 45;
    static constexpr qreal kPictureBelowView = 25;
    static constexpr qreal kNoticeGap = 25;

    // initWithTitle:message:imageURL:notify:
    QXMessagesControllerGiftAlertView(const QString& title, const QString& message, const QUrl& imageURL,
                                      const QString& notify);
    ~QXMessagesControllerGiftAlertView() override;

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;
    void layoutSubviews() override;

    ui::ImageView* imageView() const { return imageView_; }
    ui::ActivityIndicatorView* spinner() const { return spinner_; }
    ui::Label* notice() const { return notice_; }

private:
    // Where the picture's centre goes: below the lowest text label above the buttons.
    QPointF pictureCentre() const;

    QUrl imageURL_;
    std::weak_ptr<QXImageController> images_;
    ui::ImageView* imageView_ = nullptr;
    ui::ActivityIndicatorView* spinner_ = nullptr;
    ui::Label* notice_ = nullptr;
};

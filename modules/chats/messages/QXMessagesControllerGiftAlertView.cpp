#include "modules/chats/messages/QXMessagesControllerGiftAlertView.h"

#include "modules/status/QXImageController.h"
#include "modules/status/QXImageControllerRequest.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <limits>

QXMessagesControllerGiftAlertView::QXMessagesControllerGiftAlertView(const QString& title, const QString& message,
                                                                     const QUrl& imageURL, const QString& notify)
    : ui::AlertView(title, message, {}, QStringLiteral("OK"), {}), imageURL_(imageURL)
{
    const auto images = QXImageController::sharedImageController();
    images_ = images;
    const ui::Image image = images ? images->imageForURL(imageURL, this) : ui::Image();
    if (image) {
        imageView_ = new ui::ImageView(image);
        addSubview(imageView_);
    } else {
        spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
        spinner_->setFrame(QRectF(0, 0, kSpinnerSide, kSpinnerSide));
        spinner_->startAnimating();
        addSubview(spinner_);
    }
    if (!notify.isEmpty()) {
        notice_ = new ui::Label();
        notice_->setBackgroundColor(ui::Color::clearColor());
        notice_->setTextColor(ui::Color::whiteColor());
        notice_->setFont(ui::Font::systemFontOfSize(14));
        notice_->setShadowColor(ui::Color::blackColor());
        notice_->setShadowOffset(QSizeF(0, -1));
        notice_->setNumberOfLines(0);
        notice_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
        notice_->setAutoresizingMask(ui::View::FlexibleWidth);
        notice_->setText(notify);
        addSubview(notice_);
    }
}

QXMessagesControllerGiftAlertView::~QXMessagesControllerGiftAlertView()
{
    if (const auto images = images_.lock())
        images->unregisterListener(this);
}

void QXMessagesControllerGiftAlertView::imageControllerDidFinishRequest(QXImageControllerInterface*,
                                                                        const std::shared_ptr<QXImageRequest>& request)
{
    const auto images = images_.lock();
    if (!images || !request || request->URL() != imageURL_ || imageView_)
        return;
    const ui::Image image = images->imageForURL(imageURL_);
    if (!image)
        return;
    imageView_ = new ui::ImageView(image);
    addSubview(imageView_);
    if (spinner_) {
        imageView_->setCenter(spinner_->center());
        spinner_->stopAnimating();
        spinner_->removeFromSuperview();
        delete spinner_;
        spinner_ = nullptr;
    }
    setNeedsLayout();
}

QPointF QXMessagesControllerGiftAlertView::pictureCentre() const
{
    qreal centreX = bounds().center().x();
    qreal widest = -1;
    qreal buttonsTop = std::numeric_limits<qreal>::max();
    for (ui::View* view : subviews()) {
        if (view->frame().width() > widest) {
            widest = view->frame().width();
            centreX = view->frame().center().x();
        }
        if (dynamic_cast<ui::Button*>(view))
            buttonsTop = std::min(buttonsTop, view->frame().top());
    }
    ui::View* lowest = nullptr;
    for (ui::View* view : subviews()) {
        if (view == imageView_ || view == spinner_ || view == notice_ || dynamic_cast<ui::Button*>(view)
            || view->frame().bottom() > buttonsTop)
            continue;
        if (!lowest || view->frame().bottom() > lowest->frame().bottom())
            lowest = view;
    }
    if (!lowest)
        return QPointF(centreX, bounds().center().y());
    const auto* label = dynamic_cast<ui::Label*>(lowest);
    if (!label)
        return QPointF(centreX, lowest->frame().bottom() + kPictureBelowView);
    // The line breaks that make room for the picture are not text: measure what stands before them.
    QString text = label->text();
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    ui::Label measure;
    measure.setFont(label->font());
    measure.setNumberOfLines(label->numberOfLines());
    measure.setText(text);
    const QRectF textRect = measure.textRectForBoundsLimitedToNumberOfLines(
        QRectF(QPointF(), label->frame().size()), label->numberOfLines());
    return QPointF(centreX, label->frame().top() + textRect.center().y() + kPictureBelowText);
}

void QXMessagesControllerGiftAlertView::layoutSubviews()
{
    ui::AlertView::layoutSubviews();
    const QPointF centre = pictureCentre();
    if (imageView_)
        imageView_->setCenter(centre);
    if (spinner_)
        spinner_->setCenter(centre);
    if (notice_) {
        const QSizeF size = notice_->sizeThatFits(QSizeF(bounds().width() - 2 * kNoticeGap, 1000));
        notice_->setFrame(QRectF(0, 0, bounds().width() - 2 * kNoticeGap, size.height()));
        notice_->setCenter(QPointF(centre.x(), centre.y() + size.height() / 2 + kNoticeGap));
    }
}

/*
 * Lays out a busy panel of label, spinner and optional progress bar, and toggles its visibility
 * together with the spinner's animation. setText and setProgress place their own view at once,
 * relative to the spinner; layoutSubviews later computes the whole group afresh. progressBar_ is
 * null unless showProgressBar has made one, and the methods that use it check for that. An
 * orientation notification turns the panel only when that option is on.
 */
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <cmath>

QXSpinnerView::QXSpinnerView() : QXSpinnerView(defaultFrame())
{
}

QXSpinnerView::QXSpinnerView(const QString& text) : QXSpinnerView(defaultFrame(), text)
{
}

QXSpinnerView::QXSpinnerView(const QRectF& frame, const QString& text) : ui::View(frame)
{
    setAlpha(0.75);
    setBackgroundColor(ui::Color::blackColor());
    setOpaque(false);
    layer()->setCornerRadius(15);
    setHidden(true);

    activityIndicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::WhiteLarge);
    // The spinner must be in place before setText below, which measures the room for the text from
    // the spinner's top.
    activityIndicator_->setCenter(QPointF(frame.width() / 2, frame.height() / 2));
    addSubview(activityIndicator_);

    loadingLabel_ = new ui::Label();
    loadingLabel_->setTextColor(ui::Color::whiteColor());
    loadingLabel_->setBackgroundColor(ui::Color::clearColor());
    loadingLabel_->setOpaque(false);
    loadingLabel_->setNumberOfLines(0);
    loadingLabel_->setTextAlignment(ui::TextAlignment::Center);
    setText(text);
    addSubview(loadingLabel_);

    QPointer<QXSpinnerView> self(this);
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    orientationObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
                                   [self](const fnd::Notification&) {
                                       if (self)
                                           self->didChangeOrientation();
                                   }));
}

QXSpinnerView::~QXSpinnerView() = default;

void QXSpinnerView::start()
{
    setHidden(false);
    activityIndicator_->startAnimating();
}

void QXSpinnerView::end()
{
    setHidden(true);
    activityIndicator_->stopAnimating();
}

QString QXSpinnerView::text() const
{
    return loadingLabel_->text();
}

void QXSpinnerView::setText(const QString& text)
{
    if (text.isNull()) {
        loadingLabel_->setText(QString());
        return;
    }
    const QRectF f = frame();
    const qreal indicatorTop = activityIndicator_->frame().y();
    // The text may fill the panel's width and the room above the spinner less a 10-point gap. In a
    // 160-point square a 37-point spinner starts at 61.5, leaving 51.5; a text 20 high then goes
    // to y 31.5.
    const QSizeF size = ui::sizeWithFontConstrainedToSize(text, loadingLabel_->font(),
                                                          QSizeF(f.width(), indicatorTop - 10));
    loadingLabel_->setFrame(QRectF((f.width() - size.width()) / 2, indicatorTop - size.height() - 10, size.width(),
                                   size.height()));
    loadingLabel_->setText(text);
}

ui::Color QXSpinnerView::textColor() const
{
    return loadingLabel_->textColor();
}

void QXSpinnerView::setTextColor(const ui::Color& color)
{
    loadingLabel_->setTextColor(color);
}

ui::ActivityIndicatorViewStyle QXSpinnerView::activityIndicatorStyle() const
{
    return activityIndicator_->activityIndicatorViewStyle();
}

void QXSpinnerView::setActivityIndicatorStyle(ui::ActivityIndicatorViewStyle style)
{
    activityIndicator_->setActivityIndicatorViewStyle(style);
}

qreal QXSpinnerView::cornerRadius() const
{
    return layer()->cornerRadius();
}

void QXSpinnerView::setCornerRadius(qreal radius)
{
    layer()->setCornerRadius(radius);
}

void QXSpinnerView::showProgressBar()
{
    // A second call keeps the existing bar and its progress.
    if (progressBar_)
        return;
    progressBar_ = new ui::ProgressView(ui::ProgressViewStyle::Bar);
    progressBar_->sizeToFit();
    addSubview(progressBar_);
    // The new bar adds to the group's height, so everything has to be centred again.
    setNeedsLayout();
}

void QXSpinnerView::hideProgressBar()
{
    if (!progressBar_)
        return;
    progressBar_->removeFromSuperview();
    delete progressBar_;
    // The null pointer makes setProgress and layoutSubviews skip the bar and lets showProgressBar
    // create another.
    progressBar_ = nullptr;
}

void QXSpinnerView::setProgress(float progress)
{
    if (!progressBar_)
        return;
    const QRectF indicator = activityIndicator_->frame();
    // Directly under the spinner with 20 points free at each side, so a 160-wide panel has a
    // 120-wide bar; layoutSubviews uses the same spacing.
    progressBar_->setFrame(QRectF(20, indicator.y() + activityIndicator_->bounds().height() + 10,
                                  bounds().width() - 40, progressBar_->bounds().height()));
    progressBar_->setProgress(progress);
}

void QXSpinnerView::didChangeOrientation()
{
    if (!shouldRotateOnRotationNotifications_)
        return;
    qreal angle = 0;
    switch (ui::Application::sharedApplication().statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown:
        angle = 180;
        break;
    case ui::InterfaceOrientation::LandscapeRight:
        angle = 90;
        break;
    case ui::InterfaceOrientation::LandscapeLeft:
        angle = -90;
        break;
    // Upright portrait, like any other value, keeps angle 0 and so undoes an earlier turn.
    default:
        break;
    }
    // Starts from identity and replaces the old transform, so repeated notifications do not add up
    // their angles.
    QTransform rotation;
    rotation.rotate(angle);
    setTransform(rotation);
    // The frame is set after the turn, and only while the panel is in a window.
    if (ui::Window* host = window())
        setFrame(host->bounds());
}

void QXSpinnerView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    QSizeF textSize(0, 0);
    const QString text = loadingLabel_->text();
    // An empty text counts as zero height, but its 10-point gap remains.
    if (!text.isEmpty())
        textSize = ui::sizeWithFontConstrainedToSizeLineBreakMode(text, loadingLabel_->font(), QSizeF(w, 20000),
                                                                  ui::LineBreakMode::WordWrap);
    // Sized first, since the total below depends on the spinner's current size.
    activityIndicator_->sizeToFit();
    const QSizeF indicator = activityIndicator_->bounds().size();
    const qreal progressHeight = progressBar_ ? progressBar_->bounds().height() : 0;
    // Both gaps count even without a bar. For h 160, text 20 and spinner 37 the total is 77 and
    // top rounds from 41.5 to 42, so the text ends at 62 and the spinner starts at 72.
    const qreal total = textSize.height() + 10 + indicator.height() + 10 + progressHeight;
    const qreal top = std::round((h - total) / 2);
    loadingLabel_->setFrame(QRectF(std::round((w - textSize.width()) / 2), top, textSize.width(), textSize.height()));
    const qreal indicatorTop = loadingLabel_->frame().bottom() + 10;
    activityIndicator_->setFrame(
        QRectF(std::round((w - indicator.width()) / 2), indicatorTop, indicator.width(), indicator.height()));
    if (progressBar_)
        progressBar_->setFrame(QRectF(20, activityIndicator_->frame().bottom() + 10, w - 40, progressHeight));
}

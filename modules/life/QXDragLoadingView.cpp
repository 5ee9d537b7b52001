/*
 * Shows an arrow beside a text, both switched by a single pulled-down flag. The two subviews are
 * made on first use through their accessors, which the other methods go through, so no caller has
 * to check for them. setPulledDownAnimated changes the flag and the text and then turns the arrow,
 * while layoutSubviews centres the pair without disturbing the arrow's rotation.
 */
#include "modules/life/QXDragLoadingView.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

QXDragLoadingView::QXDragLoadingView(const QRectF& frame)
    : QXDragLoadingView(frame, QStringLiteral("Drag to load more"), QStringLiteral("Release to load more"))
{
}

QXDragLoadingView::QXDragLoadingView(const QRectF& frame, const QString& text, const QString& pulledDownText)
    : ui::View(frame), text_(text), pulledDownText_(pulledDownText)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    turnArrow();
}

ui::ImageView* QXDragLoadingView::arrowImageView()
{
    if (!arrowImageView_) {
        arrowImageView_ = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("profile_arrow")));
        addSubview(arrowImageView_);
    }
    return arrowImageView_;
}

ui::Label* QXDragLoadingView::label()
{
    if (!label_) {
        label_ = new ui::Label();
        label_->setBackgroundColor(ui::Color::clearColor());
        label_->setFont(ui::Font::boldSystemFontOfSize(14));
        label_->setTextColor(ui::Color::colorWithWhiteAlpha(0.549, 1));
        label_->setShadowColor(ui::Color::whiteColor());
        label_->setShadowOffset(QSizeF(0, 1));
        label_->setTextAlignment(ui::TextAlignment::Center);
        label_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
        // The label may be made after the flag has changed, so it starts with the text for the
        // current state.
        label_->setText(pulledDown_ ? pulledDownText_ : text_);
        addSubview(label_);
    }
    return label_;
}

void QXDragLoadingView::setText(const QString& text)
{
    text_ = text;
    setNeedsLayout();
}

void QXDragLoadingView::setPulledDownText(const QString& text)
{
    pulledDownText_ = text;
    setNeedsLayout();
}

void QXDragLoadingView::setTextColor(const ui::Color& color)
{
    label()->setTextColor(color);
}

void QXDragLoadingView::setTextShadowColor(const ui::Color& color)
{
    label()->setShadowColor(color);
}

void QXDragLoadingView::turnArrow()
{
    // The image is turned a quarter at rest and three quarters when pulled down: pi/2, then 3pi/2,
    // half a turn apart.
    const qreal angle = (pulledDown_ ? std::numbers::pi : 0) + std::numbers::pi / 2;
    arrowImageView()->setTransform(QTransform().rotateRadians(angle));
}

void QXDragLoadingView::setPulledDownAnimated(bool pulledDown, bool animated)
{
    pulledDown_ = pulledDown;
    label()->setText(pulledDown ? pulledDownText_ : text_);
    if (!animated) {
        turnArrow();
        return;
    }
    // Layout is finished before the animation starts, so the new text's frame is set at once and
    // only the arrow's turn is animated.
    setNeedsLayout();
    layoutIfNeeded();
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        kTurnDuration, 0,
        ui::AnimationOption::CurveEaseOut | ui::AnimationOption::BeginFromCurrentState | ui::AnimationOption::AllowUserInteraction,
        [this] { turnArrow(); }, nullptr);
}

void QXDragLoadingView::layoutSubviews()
{
    ui::Label* text = label();
    ui::ImageView* arrow = arrowImageView();
    const ui::Font font = text->font();
    // The wider of the two texts sets the width, so the arrow and label keep their places when the
    // text switches.
    const qreal T = std::max(ui::sizeWithFont(text_, font).width(), ui::sizeWithFont(pulledDownText_, font).width());
    const QSizeF A = arrow->image().isNull() ? QSizeF(0, 0) : arrow->image().size();
    const QSizeF size = bounds().size();
    // With a width of 320, an arrow 20 wide and T of 120, (320 - 155) / 2 is 82.5, rounded to 83;
    // the label then starts at 83 + 20 + 5 = 108. In a view too narrow for both, the pair starts
    // at the left edge.
    const qreal arrowX = std::max<qreal>(0, std::round((size.width() - (A.width() + 15 + T)) / 2));
    const QTransform turned = arrow->transform();
    // The frame is given in the unrotated image's width and height, so the rotation is taken off
    // first and put back afterwards.
    arrow->setTransform(QTransform());
    arrow->setFrame(QRectF(arrowX, std::round((size.height() - A.height()) / 2), A.width(), A.height()));
    arrow->setTransform(turned);
    const qreal textHeight = ui::sizeWithFont(text->text(), font).height();
    text->setFrame(QRectF(arrowX + A.width() + 5, std::round((size.height() - textHeight) / 2), T, textHeight));
}

/*
 * Shows a spinner beside a line of text and keeps the two centred. Both subviews are made lazily
 * by their getters, which pass them to the setters, so made and supplied ones are attached the
 * same way. The text is kept in the view itself and copied to the label, so it outlives a label
 * that is replaced. Layout reads that copy for measuring and calls both getters, so neither
 * subview can be missing there.
 */
#include "Framework/QXFramework/QXLoadingView/QXLoadingView.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"

#include <cmath>

QXLoadingView::QXLoadingView(const QRectF& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    setText(QStringLiteral("Wczytuję"));
}

void QXLoadingView::setText(const QString& text)
{
    text_ = text;
    label()->setText(text_);
    setNeedsLayout();
}

ui::Color QXLoadingView::textColor() const
{
    // Reading a colour doesn't make the label: without one the result is a default colour.
    return label_ ? label_->textColor() : ui::Color();
}

void QXLoadingView::setTextColor(const ui::Color& color)
{
    label()->setTextColor(color);
}

ui::Color QXLoadingView::textShadowColor() const
{
    return label_ ? label_->shadowColor() : ui::Color();
}

void QXLoadingView::setTextShadowColor(const ui::Color& color)
{
    label()->setShadowColor(color);
}

ui::Label* QXLoadingView::label()
{
    if (!label_) {
        auto* label = new ui::Label(ui::Screen::mainScreen().bounds());
        label->setText(text_);
        label->setLineBreakMode(ui::LineBreakMode::TailTruncation);
        label->setBackgroundColor(ui::Color::clearColor());
        label->setOpaque(false);
        label->setFont(ui::Font::boldSystemFontOfSize(14));
        label->setShadowColor(ui::Color::whiteColor());
        label->setShadowOffset(QSizeF(0, 1));
        label->setTextColor(ui::Color::colorWithWhiteAlpha(140.0 / 255.0, 1.0));
        setLabel(label);
    }
    return label_;
}

void QXLoadingView::setLabel(ui::Label* label)
{
    // Setting the label already in use must end here, as the code below would delete it and then
    // add it again.
    if (label == label_)
        return;
    if (label_) {
        label_->removeFromSuperview();
        delete label_;
    }
    label_ = label;
    // Null is allowed and leaves the view without a label until the getter next makes one with the
    // stored text and default look.
    if (label_)
        addSubview(label_);
    setNeedsLayout();
}

ui::ActivityIndicatorView* QXLoadingView::spinner()
{
    if (!spinner_) {
        auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
        spinner->setHidesWhenStopped(false);
        spinner->setHidden(false);
        setSpinner(spinner);
    }
    return spinner_;
}

void QXLoadingView::setSpinner(ui::ActivityIndicatorView* spinner)
{
    // The same ownership rule as for the label: setting the current spinner again must not delete
    // it. Animation isn't carried over to a replacement.
    if (spinner == spinner_)
        return;
    if (spinner_) {
        spinner_->removeFromSuperview();
        delete spinner_;
    }
    spinner_ = spinner;
    if (spinner_)
        addSubview(spinner_);
    setNeedsLayout();
}

void QXLoadingView::startAnimatingSpinner()
{
    spinner()->startAnimating();
}

void QXLoadingView::stopAnimatingSpinner()
{
    spinner()->stopAnimating();
}

void QXLoadingView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const qreal w = bounds().width();
    const qreal h = bounds().height();
    ui::ActivityIndicatorView* indicator = spinner();
    ui::Label* text = label();
    const QSizeF spinnerSize = indicator->bounds().size();
    const QSizeF textSize = ui::sizeWithFont(text_, text->font());
    // The space left once spinner, text and 15 points are taken, split evenly. In a view 200 wide
    // with a spinner of 20 and a text of 65, d is 100 and the spinner starts at 50, the label at
    // 75. A negative d puts the spinner at 0.
    const qreal d = w - (spinnerSize.width() + 15 + textSize.width());
    const qreal x = d < 0 ? 0 : std::round(d / 2);
    indicator->setFrame(QRectF(x, std::round((h - spinnerSize.height()) / 2), spinnerSize.width(), spinnerSize.height()));
    text->setFrame(QRectF(x + spinnerSize.width() + 5, std::round((h - textSize.height()) / 2),
                          w - spinnerSize.width() - 15, textSize.height()));
}

#include "Framework/QXFramework/QXStatusText/QXStatusTextView.h"

#include "Framework/QXFramework/QXStatusText/QXCloudShape.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextView.h"

QXStatusTextView::QXStatusTextView(const QRectF& frame) : ui::View(frame)
{
    ui::View::setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
    setOpaque(false);
    cloudColor_ = ui::Color::colorWithWhiteAlpha(0.2, 1.0);

    textView_ = new ui::TextView(bounds());
    textView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1.0, 0));
    textView_->setEditable(false);
    textView_->setDataDetectorTypes(ui::DataDetectorType::Link);
    textView_->setTextColor(ui::Color::blackColor());

    setBackgroundColor(ui::Color::colorWithWhiteAlpha(0.9, 0.7));
    setCornerRadius(5.0);
    addSubview(textView_);
}

QString QXStatusTextView::text() const
{
    return textView_->text();
}

void QXStatusTextView::setText(const QString& text)
{
    textView_->setText(text);
}

void QXStatusTextView::setCornerRadius(qreal radius)
{
    cornerRadius_ = radius;
    sizeTextFieldToFit();
    setNeedsDisplay();
}

void QXStatusTextView::setCloudColor(const ui::Color& color)
{
    cloudColor_ = color;
    setNeedsDisplay();
}

void QXStatusTextView::setBackgroundColor(const ui::Color& color)
{
    setCloudColor(color);
}

void QXStatusTextView::setFrame(const QRectF& frame)
{
    ui::View::setFrame(frame);
    sizeTextFieldToFit();
}

void QXStatusTextView::sizeTextFieldToFit()
{
    if (textView_)
        textView_->setFrame(qxcloud::contentRect(bounds(), cornerRadius_));
}

void QXStatusTextView::drawRect(const QRectF&)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(qxcloud::cloudPath(bounds(), cornerRadius_), cloudColor_.brush());
    painter->restore();
}

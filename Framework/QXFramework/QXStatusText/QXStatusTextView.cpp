/*
 * Puts a clear, non-editable text view in the cloud and configures it in the constructor;
 * afterwards the class only passes text to and from that view.
 */
#include "Framework/QXFramework/QXStatusText/QXStatusTextView.h"

#include "platform/ui/TextView.h"

QXStatusTextView::QXStatusTextView(const QRectF& frame) : QXCloudView(frame)
{

    textView_ = new ui::TextView(bounds());
    textView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(1.0, 0));
    textView_->setEditable(false);
    textView_->setDataDetectorTypes(ui::DataDetectorType::Link);
    textView_->setTextColor(ui::Color::blackColor());

    // Called on the control, this colours the cloud, while the text view above stays clear.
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

ui::View* QXStatusTextView::cloudContent() const
{
    return textView_;
}

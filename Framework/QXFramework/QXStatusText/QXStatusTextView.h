#pragma once

#include "Framework/QXFramework/QXStatusText/QXCloudView.h"

namespace ui {
class TextView;
}

// A read-only, multi-line status description inside a speech bubble, its web links tappable.
// The cloud is drawn in the cloud colour; around it the control stays clear.
class QXStatusTextView : public QXCloudView {
public:
    explicit QXStatusTextView(const QRectF& frame = QRectF());

    ui::TextView* textView() const { return textView_; }
    QString text() const;
    void setText(const QString& text);

protected:
    ui::View* cloudContent() const override;

private:
    ui::TextView* textView_ = nullptr;
};

#pragma once

#include "platform/ui/View.h"

namespace ui {
class ActivityIndicatorView;
class Label;
}

// A one-line loading indicator: a spinner followed by a text ("Wczytuję" unless set
// otherwise), the pair centred in the view (the spinner at the left edge when the text is too
// wide).
class QXLoadingView : public ui::View {
public:
    explicit QXLoadingView(const QRectF& frame = QRectF());

    QString text() const { return text_; }
    void setText(const QString& text);
    ui::Color textColor() const;
    void setTextColor(const ui::Color& color);
    ui::Color textShadowColor() const;
    void setTextShadowColor(const ui::Color& color);

    void startAnimatingSpinner();
    void stopAnimatingSpinner();

    // Made on first use; the view takes ones that are set (deleting those before).
    ui::Label* label();
    void setLabel(ui::Label* label);
    ui::ActivityIndicatorView* spinner();
    void setSpinner(ui::ActivityIndicatorView* spinner);

    void layoutSubviews() override;

private:
    QString text_;
    ui::Label* label_ = nullptr;
    ui::ActivityIndicatorView* spinner_ = nullptr;
};

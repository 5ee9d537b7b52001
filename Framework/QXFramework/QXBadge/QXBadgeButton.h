#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"

// A button drawn as a rounded coloured badge with a count text over a soft shadow. It dims
// while pressed: from touch-down until the finger drags out, and on a tap until 0.1 s after
// the finger lifts.
class QXBadgeButton : public ui::Button {
public:
    explicit QXBadgeButton(const QRectF& frame = QRectF());
    ~QXBadgeButton() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    // Defaults made on first read: bold system font of 16, white text, black at 0.2 for the
    // text's shadow copy, the platform's red badge.
    ui::Font textFont() const;
    void setTextFont(const ui::Font& font);
    ui::Color textColor() const;
    void setTextColor(const ui::Color& color);
    ui::Color textShadowColor() const;
    void setTextShadowColor(const ui::Color& color);
    ui::Color badgeColor() const;
    void setBadgeColor(const ui::Color& color);
    qreal cornerRadius() const { return cornerRadius_; }
    // Negative values are taken as 0.
    void setCornerRadius(qreal radius);
    bool isDimmed() const { return dimmed_; }
    void setDimmed(bool dimmed);

    void pressed();
    void tapped();
    void stopHighlight();

    // As wide as the text plus 12, but never narrower than the given height; that height.
    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(const QRectF& rect) override;

private:
    QString text_;
    mutable ui::Font textFont_;
    mutable ui::Color textColor_;
    mutable ui::Color textShadowColor_;
    mutable ui::Color badgeColor_;
    qreal cornerRadius_ = 3.0;
    bool dimmed_ = false;
};

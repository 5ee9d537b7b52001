#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

// The name and message of a reposted event, drawn above its preview.
class QXLifeRepostHeaderView : public ui::View {
public:
    explicit QXLifeRepostHeaderView(const QRectF& frame = QRectF());

    static ui::Font defaultShowNameFont();
    static ui::Font defaultBodyFont();
    // One line of the name font for a name, plus the body wrapped within the width.
    static qreal heightForWidthWithShowNameMessageBody(qreal width, const QString& showName, const QString& body);

    const QString& showName() const { return showName_; }
    void setShowName(const QString& showName);
    const QString& message() const { return message_; }
    void setMessage(const QString& message);
    const ui::Color& showNameColor() const { return showNameColor_; }
    void setShowNameColor(const ui::Color& color);
    const ui::Color& showNameShadowColor() const { return showNameShadowColor_; }
    void setShowNameShadowColor(const ui::Color& color);
    const ui::Color& messageColor() const { return messageColor_; }
    void setMessageColor(const ui::Color& color);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(const QRectF& rect) override;

private:
    QString showName_;
    QString message_;
    ui::Color showNameColor_;
    ui::Color showNameShadowColor_;
    ui::Color messageColor_;
};

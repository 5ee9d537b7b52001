#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

// A sender: the avatar in a rounded square as high as the view, the name and a hint line
// (such as the event's family description) beside it.
class QXLifeContactHeaderView : public ui::View {
public:
    explicit QXLifeContactHeaderView(const QRectF& frame = QRectF());

    const ui::Image& avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    const QString& showName() const { return showName_; }
    void setShowName(const QString& showName);
    const QString& hint() const { return hint_; }
    void setHint(const QString& hint);
    ui::Color showNameColor() const;
    void setShowNameColor(const ui::Color& color);
    ui::Color showNameShadowColor() const;
    void setShowNameShadowColor(const ui::Color& color);
    ui::Color hintColor() const;
    void setHintColor(const ui::Color& color);

    // Where the texts start: beside the avatar, or at the left edge without one.
    qreal textX() const;

    void drawRect(const QRectF& rect) override;

private:
    ui::Image avatar_;
    QString showName_;
    QString hint_;
    mutable ui::Color showNameColor_;
    mutable ui::Color showNameShadowColor_;
    mutable ui::Color hintColor_;
};

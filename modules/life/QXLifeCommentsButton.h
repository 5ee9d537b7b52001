#pragma once

#include "modules/life/QXLifeDimmingButton.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The self-drawn button under every post: either a short text ("Skomentuj" after creation) or
// the post's counters (a like badge with "Dobre!", the comments icon with "N komentarzy").
// The event screen also uses it, centred, for its "Dobre!" and "Wyślij".
//
// Its enabled flag is its own: a disabled button looks pressed and takes no touches, while the
// control's own enabled state stays untouched.
class QXLifeCommentsButton : public QXLifeDimmingButton {
public:
    // The undimming after a tap.
    static constexpr double kUndimDelay = 0.2;

    explicit QXLifeCommentsButton(const QRectF& frame = QRectF());

    // The count, a blank and the Polish plural of "komentarz" for it (through the strings table).
    static QString commentsLabelStringForCount(quint32 count);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) override;
    bool shouldDrawArrow() const { return shouldDrawArrow_; }
    void setShouldDrawArrow(bool draw);
    bool isTextCentered() const { return textCentered_; }
    void setTextCentered(bool centered) { textCentered_ = centered; }
    qint32 likesCount() const { return likesCount_; }
    void setLikesCount(qint32 count);
    qint32 commentsCount() const { return commentsCount_; }
    void setCommentsCount(qint32 count);
    void setLikesCountCommentsCount(qint32 likes, qint32 comments);

    ui::Color baseColor() const;
    void setBaseColor(const ui::Color& color);
    ui::Color baseDimmedColor() const;
    void setBaseDimmedColor(const ui::Color& color);
    ui::Color contentColor() const;
    void setContentColor(const ui::Color& color);
    const ui::Image& icon() const { return icon_; }
    void setIcon(const ui::Image& icon);
    const ui::Color& badgeTextColor() const { return badgeTextColor_; }
    void setBadgeTextColor(const ui::Color& color);

    // Draws one like badge (its fill the current fill colour) and gives its size.
    QSizeF drawBadgeWithLabelAtPointInContext(const QString& label, const QPointF& point, QPainter* context) const;
    // The badge's width for a label of that measured width: always even.
    static qreal badgeWidthForLabelWidth(qreal labelWidth);

    void drawRect(const QRectF& rect) override;

private:
    bool keepsPressedLook() const override { return !enabled_; }

    QString text_;
    bool enabled_ = false;
    bool shouldDrawArrow_ = false;
    bool textCentered_ = false;
    qint32 likesCount_ = 0;
    qint32 commentsCount_ = 0;
    mutable ui::Color baseColor_;
    mutable ui::Color baseDimmedColor_;
    mutable ui::Color contentColor_;
    ui::Image icon_;
    ui::Color badgeTextColor_;
};

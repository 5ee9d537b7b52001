#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

// One comment of an event: the commenter's avatar in a rounded square, beside it the name on
// one line and the comment wrapped below it. Never lower than the avatar.
class QXLifeCommentView : public ui::View {
public:
    explicit QXLifeCommentView(const QRectF& frame = QRectF());

    static ui::Font senderShowNameFont();
    static ui::Font commentFont();
    static ui::Color defaultSenderShowNameColor();
    static ui::Color defaultCommentColor();
    static qreal viewHeightForWidthAvatarWidthSenderShowNameComment(qreal width, qreal avatarWidth, const QString& senderShowName,
                                                                   const QString& comment);

    const ui::Image& avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    // The two texts do not redraw: the owner sets them before the view is drawn.
    const QString& senderShowName() const { return senderShowName_; }
    void setSenderShowName(const QString& name) { senderShowName_ = name; }
    const QString& comment() const { return comment_; }
    void setComment(const QString& comment) { comment_ = comment; }
    qreal avatarWidth() const { return avatarWidth_; }
    void setAvatarWidth(qreal width);
    qreal avatarCornerRadius() const { return avatarCornerRadius_; }
    void setAvatarCornerRadius(qreal radius);
    const ui::Color& senderShowNameColor() const { return senderShowNameColor_; }
    void setSenderShowNameColor(const ui::Color& color);
    const ui::Color& commentColor() const { return commentColor_; }
    void setCommentColor(const ui::Color& color);

    // The column the texts take.
    QRectF textColumn() const;

    void drawRect(const QRectF& rect) override;

private:
    ui::Image avatar_;
    QString senderShowName_;
    QString comment_;
    qreal avatarWidth_ = 30;
    qreal avatarCornerRadius_ = 5;
    ui::Color senderShowNameColor_;
    ui::Color commentColor_;
};

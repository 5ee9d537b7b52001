#pragma once

#include "modules/life/QXLifeDimmingButton.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace ui {
class ActivityIndicatorView;
}

// The tappable box of an event's attachment preview: a thumbnail (or, while it loads, a grey
// placeholder with a spinner), a bold blue title of one or two lines and a one-line description.
class QXLifePreview : public QXLifeDimmingButton {
public:
    static constexpr double kUndimDelay = 0.1;
    static constexpr qreal kHeight = 68;
    static constexpr qreal kThumbnailWidth = 96;
    static constexpr qreal kThumbnailHeight = 64;

    explicit QXLifePreview(const QRectF& frame = QRectF());

    const ui::Image& thumbnail() const { return thumbnail_; }
    void setThumbnail(const ui::Image& thumbnail);
    const QString& title() const { return title_; }
    void setTitle(const QString& title);
    const QString& description() const { return description_; }
    void setDescription(const QString& description);
    const ui::Image& badge() const { return badge_; }
    void setBadge(const ui::Image& badge);
    ui::ActivityIndicatorView* spinner();
    bool shouldShowThumbnailPlaceholder() const { return shouldShowThumbnailPlaceholder_; }
    void setShouldShowThumbnailPlaceholder(bool show);
    ui::Color descriptionColor() const;
    void setDescriptionColor(const ui::Color& color);

    // Where the thumbnail (or its placeholder) is drawn.
    QRectF thumbnailRect() const;

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void drawRect(const QRectF& rect) override;


private:
    ui::Image thumbnail_;
    QString title_;
    QString description_;
    ui::Image badge_;
    ui::ActivityIndicatorView* spinner_ = nullptr;
    bool shouldShowThumbnailPlaceholder_ = false;
    mutable ui::Color descriptionColor_;
};

/*
 * Lays out a slider between two optional images in a table row. The constructor creates the three
 * views once, and layoutSubviews() places the images first, each one shown narrowing the free
 * span, and gives the slider the rest.
 */
#include "platform/ui/settings/SettingsSliderCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"

#include <cmath>

namespace ui {

SettingsSliderCell::SettingsSliderCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    minimumImage_ = new ImageView();
    maximumImage_ = new ImageView();
    slider_ = new Slider();
    contentView()->addSubview(minimumImage_);
    contentView()->addSubview(slider_);
    contentView()->addSubview(maximumImage_);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

void SettingsSliderCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    qreal left = 10;
    qreal right = content.width() - 10;
    auto placeImage = [&](ImageView* view, bool atLeft) {
        const QSizeF size = view->image() ? view->image().size() : QSizeF();
        view->setHidden(size.isEmpty());
        if (size.isEmpty())
            return;
        const qreal x = atLeft ? left : right - size.width();
        view->setFrame(QRectF(x, std::round((content.height() - size.height()) / 2), size.width(), size.height()));
        if (atLeft)
            left += size.width() + 8;
        else
            right -= size.width() + 8;
    };
    // With a content width of 320, a minimum image 20 wide and no maximum image, left moves from
    // 10 to 38 and right stays 310, so the slider is 272 wide.
    placeImage(minimumImage_, true);
    placeImage(maximumImage_, false);
    const qreal height = slider_->sizeThatFits(QSizeF()).height();
    // Wide images can push left past right; the width then stays at 0.
    slider_->setFrame(QRectF(left, std::round((content.height() - height) / 2), std::max<qreal>(0, right - left), height));
}

} // namespace ui

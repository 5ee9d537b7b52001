/*
 * Puts a title and an editable field side by side in one row and shares the width between them at
 * each layout. The constructor makes the field once; layoutSubviews only sets frames, so it can
 * run any number of times.
 */
#include "platform/ui/settings/SettingsTextFieldCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>

namespace ui {

SettingsTextFieldCell::SettingsTextFieldCell(const QString& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier)
{
    textLabel()->setFont(Font::boldSystemFontOfSize(17));
    textField_ = new TextField();
    textField_->setFont(Font::systemFontOfSize(17));
    textField_->setTextColor(appearance().valueText);
    contentView()->addSubview(textField_);
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

void SettingsTextFieldCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    // The title keeps what it needs up to half the row; the field takes the rest.
    const qreal titleWidth = textLabel()->text().isEmpty()
                                 ? 0
                                 : std::min(std::ceil(textLabel()->sizeThatFits(QSizeF()).width()), content.width() / 2);
    textLabel()->setFrame(QRectF(10, 0, titleWidth, content.height()));
    // In a row 300 wide, a title of 80 puts the field at 100 with a width of 190. A title wanting
    // 200 is held to 150, so the field starts at 170 and gets 120.
    const qreal left = titleWidth > 0 ? 10 + titleWidth + 10 : 10;
    const qreal fieldHeight = std::ceil(textField_->font().lineHeight()) + 4;
    textField_->setFrame(QRectF(left, std::round((content.height() - fieldHeight) / 2),
                                std::max<qreal>(0, content.width() - left - 10), fieldHeight));
}

} // namespace ui

/*
 * Builds the rows of the status lists from one fixed list of codes. Row count, cell content and
 * the code behind a tapped row all index that same list, so a row number means the same status
 * everywhere as long as callers go through statusCodes().
 */
#include "modules/contacts/status/QXStatusRows.h"

#include "modules/contacts/list/QXContactStatusIconView.h"

#include "accounts/QXStatusCodes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <iterator>

const QList<qint32>& QXStatusRows::statusCodes()
{
    // Built once, on the first call, and shared from then on, which is why a reference can be
    // returned.
    static const QList<qint32> codes(std::begin(kQXStatusPickerCodes), std::end(kQXStatusPickerCodes));
    return codes;
}

ui::TableViewCell* QXStatusRows::cellForRow(ui::TableView* tableView, qsizetype row, qint32 currentCode)
{
    static const QString identifier = QStringLiteral("CELLID");
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    }
    // value() yields 0 for a row outside the list, where at() or [] would assert.
    const qint32 code = statusCodes().value(row);
    cell->textLabel()->setText(QXStatusCodeLabel(code));
    cell->imageView()->setImage(QXContactStatusIconView::iconForStatusCodeForSize(code, QSizeF(20, 20)));
    // Set in both cases because a reused cell may still carry the tick of the row it showed
    // before.
    cell->setAccessoryView(QXStatusCodesEqual(code, currentCode) ? new ui::ImageView(ui::Image::imageNamed(QStringLiteral("checked")))
                                                                 : nullptr);
    return cell;
}

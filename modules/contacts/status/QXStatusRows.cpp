#include "modules/contacts/status/QXStatusRows.h"

#include "modules/contacts/list/QXContactStatusIconView.h"

#include "accounts/QXStatusCodes.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

const QList<qint32>& QXStatusRows::statusCodes()
{
    static const QList<qint32> codes{23, 2, 3, 33, 20, 1};
    return codes;
}

QStringList QXStatusRows::statusNames()
{
    QStringList names;
    for (const char* name : {"PoQXadaj ze mną", "Dostępny", "Zaraz wracam", "Nie przeszkadzać", "Niewidoczny", "Niedostępny"})
        names << fnd::localizedString(QString::fromUtf8(name));
    return names;
}

ui::TableViewCell* QXStatusRows::cellForRow(ui::TableView* tableView, qsizetype row, qint32 currentCode)
{
    static const QString identifier = QStringLiteral("CELLID");
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    }
    const qint32 code = statusCodes().value(row);
    cell->textLabel()->setText(statusNames().value(row));
    cell->imageView()->setImage(QXContactStatusIconView::iconForStatusCodeForSize(code, QSizeF(20, 20)));
    cell->setAccessoryView(QXStatusCodesEqual(code, currentCode) ? new ui::ImageView(ui::Image::imageNamed(QStringLiteral("checked")))
                                                                 : nullptr);
    return cell;
}

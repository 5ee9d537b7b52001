// The interlocutor list's rows and the deletion of an interlocutor's conversations.
#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/archive/QXArchiveTableViewCell.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

const QString kInterlocutorRowIdentifier = QStringLiteral("interlocutor");

} // namespace

qsizetype QXArchiveViewControllerIndex::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    // An empty list still reports one row, which tableViewCellForRowAtIndexPath fills with a
    // status text: 0 entries give 1 row, 5 entries give 5.
    const qsizetype count = source().size();
    return count > 0 ? count : 1;
}

ui::TableViewCell* QXArchiveViewControllerIndex::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                const ui::IndexPath& indexPath)
{
    const QVariantList& list = source();
    // Methods that act on a row check it against source(), because row 0 of an empty list is this
    // status row and has no entry behind it.
    if (list.isEmpty()) {
        QString text;
        bool spinning = false;
        if (isSearchEnabled_) {
            spinning = !filteredDataLoaded_;
            text = filteredDataLoaded_ ? QStringLiteral("Nic nie znaleziono") : QStringLiteral("Trwa wyszukiwanie...");
        } else {
            // dataLoaded_ also goes false during a deletion, but the rows are still listed then,
            // so this text appears only when there is nothing to show.
            spinning = !dataLoaded_;
            text = dataLoaded_ ? QStringLiteral("Archiwum jest puste") : QStringLiteral("Trwa wczytywanie...");
        }
        return QXArchiveScreenParts::statusCell(table, kStatusRowTag, table->rowHeight(), fnd::localizedString(text), spinning);
    }
    QXArchiveTableViewCell* cell = QXArchiveScreenParts::dequeueRowCell(table, kInterlocutorRowIdentifier, kRowSpinnerTag);
    const QVariantMap entry = list.value(indexPath.row()).toMap();
    const QString time = QXArchiveScreenParts::timeText(entry.value(QStringLiteral("lastConversationEndTime")).toLongLong(),
                                                        currentCalendar_, dateFormatter_);
    // messageSample is put into an entry by searchInAOLFinishedWithData; a hit without a usable
    // end time has none and gives an empty string here.
    const QString sample = isSearchEnabled_ ? entry.value(QStringLiteral("messageSample")).toString() : QString();
    QXArchiveScreenParts::fillRowCell(cell, titleForRow(indexPath.row()), time, sample, indexPath.row() > 0);
    return cell;
}

void QXArchiveViewControllerIndex::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell,
                                                                             const ui::IndexPath& indexPath)
{
    // The status row is not made by dequeueRowCell and must keep the layout statusCell gave it.
    if (!cell || source().isEmpty())
        return;
    QXArchiveScreenParts::RowLayout layout;
    layout.searching = isSearchEnabled_;
    layout.deleting = spinnerIndexPath_ && *spinnerIndexPath_ == indexPath;
    // Right of the spinner at x 10, 8 points apart, 18 points narrower besides its width.
    layout.deletionX = 10 + 8;
    layout.deletionWidthLoss = 18;
    QXArchiveScreenParts::layoutRowCell(cell, kRowSpinnerTag, layout);
}

void QXArchiveViewControllerIndex::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath)
{
    const QVariantList& list = source();
    if (!list.isEmpty() && indexPath.row() < list.size())
        openEntry(list.at(indexPath.row()).toMap(), titleForRow(indexPath.row()), true, true);
    if (table)
        table->deselectRowAtIndexPathAnimated(indexPath, true);
}

bool QXArchiveViewControllerIndex::tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    // The status row fails the size check, as row 0 is not below 0. dataLoaded_ is false from
    // startDeletion until the archive answers, so no other row can be edited meanwhile.
    return dataLoaded_ && indexPath.row() < source().size();
}

QString QXArchiveViewControllerIndex::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView*,
                                                                                                 const ui::IndexPath&)
{
    return fnd::localizedString(QStringLiteral("Usuń"));
}

void QXArchiveViewControllerIndex::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView*, ui::TableViewCellEditingStyle style,
                                                                                const ui::IndexPath& indexPath)
{
    // A set spinnerIndexPath_ means that a deletion is awaiting confirmation or is running; a
    // second one would overwrite the row the first refers to.
    if (style != ui::TableViewCellEditingStyle::Delete || !dataLoaded_ || spinnerIndexPath_
        || indexPath.row() >= source().size())
        return;
    const QVariantMap entry = source().at(indexPath.row()).toMap();
    // Kept before the user has confirmed, because the alert's answer brings only a button index:
    // startDeletion finds its row through this path, and any other answer clears it.
    spinnerIndexPath_ = indexPath;
    QString title;
    QString message;
    if (entry.value(QStringLiteral("interlocutorType")).toInt() == 2) {
        title = titleForRow(indexPath.row());
        message = QStringLiteral("Czy chcesz usunąć z Archiwum Online rozmowy w tej konferencji?");
    } else {
        bool ok = false;
        const qint64 number = entry.value(QStringLiteral("interlocutorID")).toString().toLongLong(&ok);
        title = ok && context() ? QXArchiveAPI::interlocutorNameWithIdAndContext(number, *context()) : titleForRow(indexPath.row());
        message = QStringLiteral("Czy chcesz usunąć z Archiwum Online rozmowy z tą osobą?");
    }
    // The order of the buttons matters: alertViewDidDismissWithButtonIndex takes index 0 as
    // consent to delete.
    showAlert(title, fnd::localizedString(message), kDeletionAlertTag, {QStringLiteral("Usuń"), QStringLiteral("Anuluj")});
}

void QXArchiveViewControllerIndex::startDeletion()
{
    if (!spinnerIndexPath_ || spinnerIndexPath_->row() >= source().size() || !aolAPI_)
        return;
    const QVariantMap entry = source().at(spinnerIndexPath_->row()).toMap();
    setNetworkActivityIndicatorVisible(true);
    // Stops further edits and the refresh in viewWillAppear until AOLDataReceived or
    // AOLDataNotDeleted sets it again.
    dataLoaded_ = false;
    aolAPI_->deleteRequestWithInterlocutorIDAndInterlocutorType(entry.value(QStringLiteral("interlocutorID")).toString(),
                                                                entry.value(QStringLiteral("interlocutorType")).toInt());
    if (ui::TableView* table = tableView()) {
        table->setEditing(false);
        // The visible cell is laid out again directly, which gives it the spinner without
        // reloading the table; a row scrolled out of view gets it when it is next displayed.
        if (ui::TableViewCell* cell = table->cellForRowAtIndexPath(*spinnerIndexPath_))
            tableViewWillDisplayCellForRowAtIndexPath(table, cell, *spinnerIndexPath_);
    }
}

// The row is not removed here: the list is requested anew, and AOLDataReceived then clears
// spinnerIndexPath_ and shows what is left. Until that answer the row keeps its spinner and
// deletions stay blocked.
void QXArchiveViewControllerIndex::AOLDataDeleted()
{
    setNetworkActivityIndicatorVisible(false);
    if (aolAPI_)
        aolAPI_->interlocutorsRequest();
}

void QXArchiveViewControllerIndex::AOLDataNotDeleted()
{
    // Cleared before the reload, since the row's layout reads it to decide on the spinner.
    spinnerIndexPath_.reset();
    setNetworkActivityIndicatorVisible(false);
    // The list is still the one shown: the row loses its spinner and deletions are allowed again.
    dataLoaded_ = true;
    if (tableView())
        tableView()->reloadData();
    showAlert(QString(), fnd::localizedString(QStringLiteral("Nie udało się usunąć rozmów dla wybranego kontaktu.")), 0);
}

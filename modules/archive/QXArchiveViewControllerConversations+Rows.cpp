// The conversation list's rows, opening a conversation and deleting one.
#include "modules/archive/QXArchiveViewControllerConversations.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/archive/QXArchiveTableViewCell.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

const QString kConversationRowIdentifier = QStringLiteral("conversation");

} // namespace

// An empty list still counts one row, which tableViewCellForRowAtIndexPath fills with the status
// text. Code that takes a row number must therefore check it against source(), as row 0 may exist
// without an entry.
qsizetype QXArchiveViewControllerConversations::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    const qsizetype count = source().size();
    return count > 0 ? count : 1;
}

ui::TableViewCell* QXArchiveViewControllerConversations::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                       const ui::IndexPath& indexPath)
{
    const QVariantList& list = source();
    if (list.isEmpty()) {
        QString text;
        // A search has its own pair of texts, picked by filteredDataLoaded_, and goes before the
        // load state. A failed load also sets dataLoaded_, so loadFailed_ has to be asked before
        // it, or the row would say that there are no conversations.
        if (isSearchEnabled_)
            text = filteredDataLoaded_ ? QStringLiteral("Nic nie znaleziono") : QStringLiteral("Trwa wyszukiwanie...");
        else if (loadFailed_)
            text = QXArchiveScreenParts::kLoadFailedText;
        else
            text = dataLoaded_ ? QStringLiteral("Brak rozmów") : QStringLiteral("Trwa wczytywanie...");
        // The spinner turns while either answer is awaited. With dataLoaded_ true and
        // filteredDataLoaded_ false it turns beside "Trwa wyszukiwanie..."; once both are true the
        // text stands still. This is why code that gives up a search must set filteredDataLoaded_
        // back to true.
        return QXArchiveScreenParts::statusCell(table, kStatusRowTag, QXArchiveScreenParts::kStatusRowHeight,
                                                fnd::localizedString(text), !dataLoaded_ || !filteredDataLoaded_);
    }
    QXArchiveTableViewCell* cell = QXArchiveScreenParts::dequeueRowCell(table, kConversationRowIdentifier, kRowSpinnerTag);
    // value() yields an invalid variant for a row past the end, which becomes an empty map and so
    // a blank row, where at() would need a valid index.
    const QVariantMap entry = list.value(indexPath.row()).toMap();
    const QString time = QXArchiveScreenParts::timeText(entry.value(QStringLiteral("endTime")).toLongLong(), currentCalendar_,
                                                        dateFormatter_);
    // Only searchInAOLFinishedWithData adds "messageSample", and only to the filtered copies, so
    // the plain list has no sample to show.
    const QString sample = isSearchEnabled_ ? entry.value(QStringLiteral("messageSample")).toString() : QString();
    QXArchiveScreenParts::fillRowCell(cell, entry.value(QStringLiteral("contentPreview")).toString(), time, sample,
                                      indexPath.row() > 0);
    return cell;
}

// Places the row's subviews just before it is shown. startDeletion calls it directly as well, to
// bring out the spinner in a row already on screen.
void QXArchiveViewControllerConversations::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell,
                                                                                     const ui::IndexPath& indexPath)
{
    if (!cell)
        return;
    // The status row has no conversation behind it, so it takes no touches and skips the title and
    // sample layout.
    if (source().isEmpty()) {
        cell->setUserInteractionEnabled(false);
        cell->setNeedsDisplay();
        return;
    }
    QXArchiveScreenParts::RowLayout layout;
    layout.searching = isSearchEnabled_;
    layout.deleting = spinnerIndexPath_ && *spinnerIndexPath_ == indexPath;
    // 12 + spinner + 8 from the left, 30 points narrower than the plain row besides the spinner.
    layout.deletionX = 12 + 8;
    // Beside a spinner 20 points wide, title and sample start at 20 + 20 = 40 and lose 30 + 20 =
    // 50 points of width.
    layout.deletionWidthLoss = 30;
    QXArchiveScreenParts::layoutRowCell(cell, kRowSpinnerTag, layout);
}

void QXArchiveViewControllerConversations::tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath)
{
    const QVariantList& list = source();
    // The status row, or a row the list has since lost, opens nothing and is only deselected
    // below.
    if (!list.isEmpty() && indexPath.row() < list.size()) {
        const QVariantMap entry = list.at(indexPath.row()).toMap();
        const auto& make = messagesScreenMaker();
        ui::NavigationController* navigation = navigationController();
        if (make && navigation) {
            // The messages screen gets the simplified pattern only when opened from search
            // results; otherwise it gets none, which is not the same as an empty pattern.
            const std::optional<QString> pattern = isSearchEnabled_ ? std::optional<QString>(cachedSearchPattern_) : std::nullopt;
            if (const auto screen = make(context(), entry.value(QStringLiteral("conversationID")).toString(),
                                         entry.value(QStringLiteral("contentPreview")).toString(), pattern, delegate_))
                navigation->pushViewControllerAnimated(screen, true);
        }
    }
    if (table)
        table->deselectRowAtIndexPathAnimated(indexPath, true);
}

// While a deletion runs dataLoaded_ is false, so no row can be edited until the list is back. The
// status row fails the second test, as 0 < 0 is false.
bool QXArchiveViewControllerConversations::tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    return dataLoaded_ && indexPath.row() < source().size();
}

QString QXArchiveViewControllerConversations::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView*,
                                                                                                         const ui::IndexPath&)
{
    return fnd::localizedString(QStringLiteral("Usuń"));
}

void QXArchiveViewControllerConversations::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView*,
                                                                                        ui::TableViewCellEditingStyle style,
                                                                                        const ui::IndexPath& indexPath)
{
    // One deletion at a time: spinnerIndexPath_ is taken from the moment the question is asked, so
    // a second request is dropped until the first is answered and finished.
    if (style != ui::TableViewCellEditingStyle::Delete || !dataLoaded_ || spinnerIndexPath_
        || indexPath.row() >= source().size())
        return;
    // Remembers the row while the alert is open. alertViewDidDismissWithButtonIndex either goes on
    // to startDeletion with it or resets it.
    spinnerIndexPath_ = indexPath;
    const QVariantMap entry = source().at(indexPath.row()).toMap();
    showAlert(entry.value(QStringLiteral("contentPreview")).toString(),
              fnd::localizedString(QStringLiteral("Czy chcesz usunąć z Archiwum Online tę rozmowę?")), kDeletionAlertTag,
              {QStringLiteral("Usuń"), QStringLiteral("Anuluj")});
}

// Runs once the alert was confirmed. The row is checked again because the list may have changed
// while the question was open.
void QXArchiveViewControllerConversations::startDeletion()
{
    if (!spinnerIndexPath_ || spinnerIndexPath_->row() >= source().size() || !aolAPI_)
        return;
    const QVariantMap entry = source().at(spinnerIndexPath_->row()).toMap();
    setNetworkActivityIndicatorVisible(true);
    // Blocks editing until AOLDataReceived, AOLDataNotReceived or AOLDataNotDeleted sets it again.
    dataLoaded_ = false;
    aolAPI_->deleteRequestWithConversationsID(entry.value(QStringLiteral("conversationID")).toString(), interlocutorId_,
                                              interlocutorType_);
    if (ui::TableView* table = tableView()) {
        table->setEditing(false);
        // Only a row the table has a cell for needs a new layout now; one scrolled in later gets
        // its spinner when it is about to be displayed.
        if (ui::TableViewCell* cell = table->cellForRowAtIndexPath(*spinnerIndexPath_))
            tableViewWillDisplayCellForRowAtIndexPath(table, cell, *spinnerIndexPath_);
    }
}

// The deleted entry isn't taken out here: the whole list is asked for again and AOLDataReceived
// replaces it. Until then spinnerIndexPath_ stays set, so the row keeps its spinner.
void QXArchiveViewControllerConversations::AOLDataDeleted()
{
    setNetworkActivityIndicatorVisible(false);
    if (aolAPI_)
        aolAPI_->conversationsRequestWithInterlocutorIDAndInterlocutorType(interlocutorId_, interlocutorType_);
}

void QXArchiveViewControllerConversations::AOLDataNotDeleted()
{
    // Reset before the reload, as the layout of the rows reads it to decide which one shows a
    // spinner.
    spinnerIndexPath_.reset();
    setNetworkActivityIndicatorVisible(false);
    // The list is still the one shown: the row loses its spinner and deletions are allowed again.
    dataLoaded_ = true;
    if (tableView())
        tableView()->reloadData();
    showAlert(QString(), fnd::localizedString(QStringLiteral("Nie udało się usunąć rozmowy.")), 0);
}

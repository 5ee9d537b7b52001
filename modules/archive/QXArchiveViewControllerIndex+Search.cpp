// The archive-wide search of the interlocutor list.
#include "modules/archive/QXArchiveViewControllerIndex.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/archive/QXArchiveSearchHits.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"

#include <QJsonObject>

#include <algorithm>

void QXArchiveViewControllerIndex::searchBoardTouched()
{
    searchBarCancelButtonClicked(searchBar_);
}

void QXArchiveViewControllerIndex::searchBarTextDidBeginEditing(ui::SearchBar* bar)
{
    if (bar)
        bar->setShowsCancelButtonAnimated(true, true);
    ui::TableView* table = tableView();
    if (!table || !searchBoard_)
        return;
    const QSizeF content = table->contentSize();
    // The board has to cover the rows and also the empty space below a short list: with content
    // 200 high in a table 460 high it becomes 460 high, with content 900 high it becomes 900.
    searchBoard_->setFrame(QRectF(0, 0, content.width(), std::max(content.height(), table->frame().height())));
    table->bringSubviewToFront(searchBoard_);
    searchBoard_->setHidden(false);
}

void QXArchiveViewControllerIndex::searchBarSearchButtonClicked(ui::SearchBar* bar)
{
    if (!bar || !aolAPI_)
        return;
    if (!aolAPI_->searchRequestWithPatternAndInterlocutorIDAndInterlocutorType(bar->text(), std::nullopt, std::nullopt))
        return;
    // The simplified pattern goes back into the bar and is remembered, because
    // searchInAOLFinishedWithData and openEntry use it later.
    bar->setText(QXArchiveAPI::simplifyPattern(bar->text()));
    cachedSearchPattern_ = bar->text();
    isSearchEnabled_ = true;
    // Set before the reload, so that the empty hit list reads as a search still running.
    filteredDataLoaded_ = false;
    interlocutorsFiltered_.clear();
    if (tableView())
        tableView()->reloadData();
    QXArchiveScreenParts::endSearchEntry(bar, searchBoard_);
}

void QXArchiveViewControllerIndex::searchBarCancelButtonClicked(ui::SearchBar* bar)
{
    if (!bar)
        return;
    bar->setText(QString());
    // The last pattern and hits stay stored; an answer arriving after this updates them without
    // switching the search back on.
    isSearchEnabled_ = false;
    if (tableView())
        tableView()->reloadData();
    QXArchiveScreenParts::endCancelledSearch(bar, searchBoard_);
}

void QXArchiveViewControllerIndex::searchInAOLFinishedWithData(const QJsonValue& data)
{
    // Kept whole, because openEntry passes it to the conversations screen together with the
    // pattern.
    cachedSearchData_ = data;
    filteredDataLoaded_ = true;
    // Starting from the full entries keeps fields such as participants, which titleForRow needs; a
    // hit for an interlocutor outside the list is not shown.
    interlocutorsFiltered_ = interlocutors_;
    const QXArchiveSearchHits hits(data, {QStringLiteral("interlocutorID"), QStringLiteral("interlocutorType")});
    // Runs backwards, so that removing entry 1 of 3 shifts only entry 2, which has already been
    // handled.
    for (qsizetype i = interlocutorsFiltered_.size() - 1; i >= 0; --i) {
        QVariantMap entry = interlocutorsFiltered_.at(i).toMap();
        const auto element = hits.elementFor({entry.value(QStringLiteral("interlocutorID")), entry.value(QStringLiteral("interlocutorType"))});
        if (!element) {
            interlocutorsFiltered_.removeAt(i);
            continue;
        }
        // An end time that is no 64-bit number is as good as none.
        const auto endTime = qxCheckedNumber<qint64>(element->value(QStringLiteral("endTime")));
        // The entry still counts as a hit, with the list's own time and no sample.
        if (!endTime)
            continue;
        const QString content = QXArchiveScreenParts::firstMessageContent(*element).value_or(QString());
        entry.insert(QStringLiteral("lastConversationEndTime"), *endTime);
        entry.insert(QStringLiteral("messageSample"), QXArchiveScreenParts::sampleOfText(content, cachedSearchPattern_));
        interlocutorsFiltered_[i] = entry;
    }
    QXArchiveScreenParts::sortNewestFirst(interlocutorsFiltered_, QStringLiteral("lastConversationEndTime"));
    if (tableView())
        tableView()->reloadData();
}

void QXArchiveViewControllerIndex::searchInAOLFailed()
{
    // isSearchEnabled_ stays on, so an empty list now shows the nothing-found text in place of the
    // spinner.
    filteredDataLoaded_ = true;
    if (tableView())
        tableView()->reloadData();
    showAlert(QString(), fnd::localizedString(QStringLiteral("Nie udało się wyszukać danych w archiwum, spróbuj jeszcze raz.")), 0);
}

void QXArchiveViewControllerIndex::updateInterlocutorsFiltered()
{
    // Run by AOLDataReceived during a search: hits whose interlocutor has left the new list, for
    // example through a deletion, disappear. New interlocutors are not added, as only a search can
    // tell whether they match.
    for (qsizetype i = interlocutorsFiltered_.size() - 1; i >= 0; --i) {
        const QVariantMap hit = interlocutorsFiltered_.at(i).toMap();
        const bool listed = std::any_of(interlocutors_.cbegin(), interlocutors_.cend(), [&hit](const QVariant& value) {
            const QVariantMap entry = value.toMap();
            return entry.value(QStringLiteral("interlocutorID")).toString() == hit.value(QStringLiteral("interlocutorID")).toString()
                && entry.value(QStringLiteral("interlocutorType")).toInt() == hit.value(QStringLiteral("interlocutorType")).toInt();
        });
        if (!listed)
            interlocutorsFiltered_.removeAt(i);
    }
}

/*
 * Feeds the table from receivers_ and sections_ and turns taps into moves between them. Recipient
 * rows are looked up by number, contact rows by their position in sections_. A tap ends in
 * takeContactAtIndexPath or putBackReceiverAtRow, where each change to the lists is made first and
 * then reported to the table, because the row counts answered here must agree with the rows
 * inserted and deleted. When a contact cannot return to its old section, the lists are rebuilt and
 * the whole table is reloaded.
 */
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/list/QXContactsPickerSections.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>

qsizetype QXExternalAppsNotificationContactsViewController::numberOfSectionsInTableView(ui::TableView*)
{
    return kFirstContactSection + qsizetype(sections_.size());
}

// A contact section emptied by choosing stays in sections_ and counts 0 rows, so the sections
// after it keep their numbers and the remembered paths stay valid. A section past the end also
// counts 0.
qsizetype QXExternalAppsNotificationContactsViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    if (section == kReceiversSection)
        return receivers_.size();
    const qsizetype index = section - kFirstContactSection;
    return index >= 0 && index < qsizetype(sections_.size()) ? qsizetype(sections_[std::size_t(index)].size()) : 0;
}

// A path in the recipients section gives index 0 - 1 = -1 and so answers null, as does a row
// outside its section.
QXExternalAppsNotificationContactsViewController::Contact
QXExternalAppsNotificationContactsViewController::contactAtIndexPath(const ui::IndexPath& indexPath) const
{
    const qsizetype index = indexPath.section() - kFirstContactSection;
    if (index < 0 || index >= qsizetype(sections_.size()))
        return nullptr;
    const Contacts& section = sections_[std::size_t(index)];
    return indexPath.row() >= 0 && indexPath.row() < qsizetype(section.size()) ? section[std::size_t(indexPath.row())]
                                                                               : nullptr;
}

ui::TableViewCell* QXExternalAppsNotificationContactsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    // Whether a number was found, and not whether a contact was, decides how the row is drawn: a
    // recipient who has since left the contact list still needs a row, because receivers_ still
    // counts it.
    std::optional<qint64> number;
    if (indexPath.section() == kReceiversSection && indexPath.row() >= 0 && indexPath.row() < receivers_.size())
        number = receivers_.at(indexPath.row());
    const Contact contact = number ? contactWithUin(*number) : contactAtIndexPath(indexPath);
    auto* cell = QXContactsPickerSections::contactCell(tableView, kCellIdentifier, contact != nullptr);
    cell->setShouldIgnoreSwipeGesture(true);
    if (number)
        configureCellWithUin(cell, *number);
    else if (contact)
        configureCellWithContact(cell, contact);
    return cell;
}

namespace {

void configureRecipientsAcquaintance(QXContactsContactTableViewCell* cell, bool acquainted)
{
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell->setShowNameColor(acquainted ? toskSettingsThemeColor(kQXThemeExternalAppsNotificationCellActiveTextColor,
                                                               ui::Color::rgb255(29, 115, 204))
                                      : toskSettingsThemeColor(kQXThemeExternalAppsNotificationCellInactiveTextColor,
                                                               ui::Color::rgb255(150, 150, 155)));
}

} // namespace

// Looks the contact up anew, as receivers_ holds only numbers. A number without a contact shows
// its digits and status code 0, and is coloured as not acquainted.
void QXExternalAppsNotificationContactsViewController::configureCellWithUin(QXContactsContactTableViewCell* cell, qint64 number)
{
    const Contact contact = contactWithUin(number);
    const QString name = contact ? contact->showName() : QString();
    cell->setShowName(name.isEmpty() ? QString::number(number) : name);
    // With a contact the cell follows its status through the key path; without one there is
    // nothing to follow, so a fixed code is set.
    if (contact)
        cell->setStatusCodeObservableKeyPath(contact, QStringLiteral("statusCode"));
    else
        cell->setStatusCode(0);
    configureRecipientsAcquaintance(cell, contact && contact->bilateralAcquaintance());
    cell->setAccessoryView(new ui::ImageView(ui::Image::imageNamed(QStringLiteral("checked"))));
}

// The contact is used unchecked and must not be null; tableViewCellForRowAtIndexPath tests it
// before calling.
void QXExternalAppsNotificationContactsViewController::configureCellWithContact(QXContactsContactTableViewCell* cell,
                                                                                const Contact& contact)
{
    const QString name = contact->showName();
    cell->setShowName(name.isEmpty() ? contact->uinString() : name);
    cell->setStatusCodeObservableKeyPath(contact, QStringLiteral("statusCode"));
    const bool acquainted = contact->bilateralAcquaintance();
    configureRecipientsAcquaintance(cell, acquainted);
    cell->textLabel()->setTextColor(acquainted ? ui::Color::blackColor() : ui::Color::grayColor());
    // A reused cell could otherwise still carry the tick set by configureCellWithUin.
    cell->setAccessoryView(nullptr);
}

// Only the first contact section is titled. The later ones get an empty title, from which the two
// header methods below derive a height of 0 and no view, so all contacts stand under one heading.
QString QXExternalAppsNotificationContactsViewController::tableViewTitleForHeaderInSection(ui::TableView*, qsizetype section)
{
    switch (section) {
    case kReceiversSection: return fnd::localizedString(QStringLiteral("Wybrani adresaci"));
    case kFirstContactSection: return fnd::localizedString(QStringLiteral("Kontakty"));
    default: return QString();
    }
}

qreal QXExternalAppsNotificationContactsViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    return QXContactsPickerSections::kRowHeight;
}

qreal QXExternalAppsNotificationContactsViewController::tableViewHeightForHeaderInSection(ui::TableView* tableView,
                                                                                         qsizetype section)
{
    return tableViewTitleForHeaderInSection(tableView, section).isEmpty() ? 0 : QXContactsPickerSections::kHeaderHeight;
}

ui::View* QXExternalAppsNotificationContactsViewController::tableViewViewForHeaderInSection(ui::TableView* tableView,
                                                                                           qsizetype section)
{
    const QString title = tableViewTitleForHeaderInSection(tableView, section);
    return title.isEmpty() ? nullptr : QXContactsPickerSections::headerViewWithTitle(title, tableView->bounds().width());
}

void QXExternalAppsNotificationContactsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView,
                                                                                        const ui::IndexPath& indexPath)
{
    // Comes before the finished check, so a tap on a finished screen does not leave its row
    // highlighted.
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    // After "Gotowe" or "Anuluj" the choice is what was sent, whatever the screen still shows.
    if (isFinished())
        return;
    if (indexPath.section() == kReceiversSection)
        putBackReceiverAtRow(tableView, indexPath.row());
    else
        takeContactAtIndexPath(tableView, indexPath);
}

void QXExternalAppsNotificationContactsViewController::takeContactAtIndexPath(ui::TableView* tableView,
                                                                              const ui::IndexPath& indexPath)
{
    // This shared pointer is a copy, which keeps the contact usable after it is erased from its
    // section below.
    const Contact contact = contactAtIndexPath(indexPath);
    // Recipients are kept by number, so a contact without one cannot be chosen and stays where it
    // is.
    const std::optional<qint64> uin = contact ? contact->uin() : std::nullopt;
    if (!uin)
        return;
    // Checked before anything moves, so a refused tap leaves both lists and the table unchanged.
    // With a limit of 3 the fourth contact is refused; with 0, the first.
    if (limit_ && receivers_.size() >= *limit_) {
        showLimitAlert();
        return;
    }
    // restoreContact later uses only the section of this path; the row there comes from sorting.
    defaultIndexPaths_.insert(contact->uinString(), indexPath);
    Contacts& section = sections_[std::size_t(indexPath.section() - kFirstContactSection)];
    // contactAtIndexPath found a contact at this path, so both the section and the row are in
    // range here.
    section.erase(section.begin() + indexPath.row());
    tableView->deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::None);
    // A new number goes to the end of receivers_: with two already chosen, it gets row 2.
    const qsizetype row = addInterlocutor(*uin);
    tableView->insertRowsAtIndexPathsWithRowAnimation({ui::IndexPath(row, kReceiversSection)}, ui::TableViewRowAnimation::None);
}

// Undoes takeContactAtIndexPath in reverse: the number leaves receivers_ first, then the contact
// returns to its section. A row out of range changes nothing.
void QXExternalAppsNotificationContactsViewController::putBackReceiverAtRow(ui::TableView* tableView, qsizetype row)
{
    const std::optional<qint64> number = removeInterlocutorAtIndex(row);
    if (!number)
        return;
    tableView->deleteRowsAtIndexPathsWithRowAnimation({ui::IndexPath(row, kReceiversSection)}, ui::TableViewRowAnimation::None);
    // A contact no longer on the list comes back as null, which restoreContact answers with an
    // invalid path, leading to the full reload below.
    const ui::IndexPath back = restoreContact(contactWithUin(*number));
    if (back.isValid()) {
        tableView->insertRowsAtIndexPathsWithRowAnimation({back}, ui::TableViewRowAnimation::None);
    } else {
        // Its place went with the sections cut before (or the contact with the list): the list
        // is cut afresh instead.
        reloadContacts();
        // All sections may have changed, so inserting a single row would not describe the
        // difference. The number has already left receivers_, so its contact, if still on the
        // list, is no longer held back as chosen.
        tableView->reloadData();
    }
}

void QXExternalAppsNotificationContactsViewController::showLimitAlert()
{
    (new ui::AlertView(QString(), fnd::localizedString(QStringLiteral("Osiągnąłeś limit odbiorców.")), {},
                       fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
}

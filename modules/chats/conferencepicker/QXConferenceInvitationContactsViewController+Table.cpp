/*
 * Feeds the picker's table and turns taps into moves between its sections. Rows of the two upper
 * sections are drawn from bare numbers, which need not belong to a contact, and rows below them
 * from contact objects. A tap is first checked for mutual acquaintance, then moves the person
 * between a contact section and the added section. In such a move the lists change before the
 * matching row is deleted or inserted, so the row counts the table reads agree with each
 * animation.
 */
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/list/QXContactsPickerSections.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

qsizetype QXConferenceInvitationContactsViewController::numberOfSectionsInTableView(ui::TableView*)
{
    // The two upper sections count even when they are empty, so contact sections always start at
    // kFirstContactSection.
    return kFirstContactSection + qsizetype(contactSections_.size());
}

qsizetype QXConferenceInvitationContactsViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    if (section == kMembersSection)
        return interlocutors().size();
    if (section == kAddedSection)
        return added_.size();
    // Never negative here, as both upper sections have returned above; a section past the end has
    // no rows.
    const qsizetype index = section - kFirstContactSection;
    return index < qsizetype(contactSections_.size()) ? qsizetype(contactSections_[std::size_t(index)].size()) : 0;
}

QXConferenceInvitationContactsViewController::Contact
QXConferenceInvitationContactsViewController::contactAtIndexPath(const ui::IndexPath& indexPath) const
{
    // For the two upper sections this gives -2 and -1, so their rows answer no contact.
    const qsizetype section = indexPath.section() - kFirstContactSection;
    if (section < 0 || section >= qsizetype(contactSections_.size()))
        return nullptr;
    const Contacts& contacts = contactSections_[std::size_t(section)];
    return indexPath.row() >= 0 && indexPath.row() < qsizetype(contacts.size()) ? contacts[std::size_t(indexPath.row())]
                                                                               : nullptr;
}

ui::TableViewCell* QXConferenceInvitationContactsViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                               const ui::IndexPath& indexPath)
{
    // Set only for the two upper sections, and it decides below how the cell is filled: a member
    // or added person is drawn from the number even when a contact exists for it.
    std::optional<qint64> number;
    if (indexPath.section() == kMembersSection)
        number = interlocutors().value(indexPath.row());
    else if (indexPath.section() == kAddedSection)
        number = added_.value(indexPath.row());
    const Contact contact = number ? contactWithUin(*number) : contactAtIndexPath(indexPath);
    auto* cell = QXContactsPickerSections::contactCell(tableView, kCellIdentifier, contact != nullptr);
    if (number)
        configureCellWithUin(cell, *number);
    else if (contact)
        configureCellWithContact(cell, contact);
    return cell;
}

void QXConferenceInvitationContactsViewController::configureAcquaintance(QXContactsContactTableViewCell& cell, bool acquainted,
                                                                        bool textLabel)
{
    cell.setSelectionStyle(acquainted ? ui::TableViewCellSelectionStyle::Gray : ui::TableViewCellSelectionStyle::None);
    cell.setHighlightDisabled(!acquainted);
    cell.setShowNameColor(
        acquainted ? toskSettingsThemeColor(kQXThemeConferenceInvitationCellActiveTextColor, ui::Color::rgb255(29, 115, 204))
                   : toskSettingsThemeColor(kQXThemeConferenceInvitationCellInactiveTextColor, ui::Color::rgb255(150, 150, 155)));
    if (textLabel)
        cell.textLabel()->setTextColor(acquainted ? ui::Color::blackColor() : ui::Color::grayColor());
}

void QXConferenceInvitationContactsViewController::followAcquaintance(QXContactsContactTableViewCell& cell,
                                                                      const Contact& contact, bool textLabel)
{
    // Someone who is not a contact has no acquaintance to follow. The empty look replaces one that
    // a reused cell may carry from its former row, and the row is drawn as inactive.
    if (!contact) {
        cell.setAcquaintanceLook({});
        configureAcquaintance(cell, false, textLabel);
        return;
    }
    // Must be set before the binding below, which reports at once and needs the look in place. The
    // look receives its cell as an argument, so it holds no pointer to one.
    cell.setAcquaintanceLook([textLabel](QXContactsContactTableViewCell& row, bool acquainted) {
        configureAcquaintance(row, acquainted, textLabel);
    });
    // The binding tells the acquaintance at once, then at each change.
    cell.setBilateralAcquaintanceObservableKeyPath(contact, QStringLiteral("bilateralAcquaintance"));
}

void QXConferenceInvitationContactsViewController::configureCellWithUin(QXContactsContactTableViewCell* cell, qint64 number)
{
    const Contact contact = contactWithUin(number);
    const auto profile = context() ? context()->profile() : nullptr;
    // The user's own number may be among the members without being a contact; name and status then
    // come from the profile.
    const bool own = profile && profile->qxId() == QString::number(number);
    QString name;
    if (contact)
        name = contact->showName();
    else if (own)
        name = profile->name();
    // The last resort for the name: someone who is neither a contact nor the user, or whose name
    // is empty, appears as the bare number.
    cell->setShowName(name.isEmpty() ? QString::number(number) : name);
    // A contact's status is bound and follows its changes. Otherwise the row gets a fixed value:
    // the profile's status at this moment for the user, 0 for a stranger.
    if (contact)
        cell->setStatusCodeObservableKeyPath(contact, QStringLiteral("statusCode"));
    else
        cell->setStatusCode(own ? profile->statusCode() : 0);
    cell->setAccessoryView(new ui::ImageView(ui::Image::imageNamed(QStringLiteral("checked"))));
    followAcquaintance(*cell, contact, false);
}

void QXConferenceInvitationContactsViewController::configureCellWithContact(QXContactsContactTableViewCell* cell,
                                                                            const Contact& contact)
{
    const QString name = contact->showName();
    cell->setShowName(name.isEmpty() ? contact->uinString() : name);
    cell->setStatusCodeObservableKeyPath(contact, QStringLiteral("statusCode"));
    // Cells are reused under one identifier, so a check mark left from a member or added row has
    // to be taken off.
    cell->setAccessoryView(nullptr);
    followAcquaintance(*cell, contact, true);
}

QString QXConferenceInvitationContactsViewController::tableViewTitleForHeaderInSection(ui::TableView*, qsizetype section)
{
    // Only the first contact section has a title. The later ones answer an empty text, which the
    // two header methods below turn into no height and no view, so all contacts read as one list
    // under a single heading.
    switch (section) {
    case kMembersSection: return fnd::localizedString(QStringLiteral("Rozmówcy"));
    case kAddedSection: return fnd::localizedString(QStringLiteral("Dodani rozmówcy"));
    case kFirstContactSection: return fnd::localizedString(QStringLiteral("Kontakty"));
    default: return QString();
    }
}

qreal QXConferenceInvitationContactsViewController::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&)
{
    return QXContactsPickerSections::kRowHeight;
}

qreal QXConferenceInvitationContactsViewController::tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section)
{
    return tableViewTitleForHeaderInSection(tableView, section).isEmpty() ? 0 : QXContactsPickerSections::kHeaderHeight;
}

ui::View* QXConferenceInvitationContactsViewController::tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section)
{
    const QString title = tableViewTitleForHeaderInSection(tableView, section);
    if (title.isEmpty())
        return nullptr;
    return QXContactsPickerSections::headerViewWithTitle(title, tableView->bounds().width());
}

// Lets the two upper sections through, as tableViewDidSelectRowAtIndexPath sorts those out. A
// contact passes only with mutual acquaintance; answering none refuses the selection.
std::optional<ui::IndexPath> QXConferenceInvitationContactsViewController::tableViewWillSelectRowAtIndexPath(
    ui::TableView*, const ui::IndexPath& indexPath)
{
    if (indexPath.section() < kFirstContactSection)
        return indexPath;
    const Contact contact = contactAtIndexPath(indexPath);
    if (contact && contact->bilateralAcquaintance())
        return indexPath;
    // A grey row would otherwise ignore the finger without a word.
    if (contact) {
        const QString name = contact->showName().isEmpty() ? contact->uinString() : contact->showName();
        (new ui::AlertView(QString(), notAcquaintedMessage(name), {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
    }
    return std::nullopt;
}

// The name is filled in after the lookup of the translation, so a translated text has to keep the
// %1.
QString QXConferenceInvitationContactsViewController::notAcquaintedMessage(const QString& shownName)
{
    return fnd::localizedString(QStringLiteral("%1 nie ma Cię w swoich kontaktach. Do rozmowy możesz zaprosić tylko osoby, "
                                               "które też mają Cię w kontaktach."))
        .arg(shownName);
}

void QXConferenceInvitationContactsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView,
                                                                                    const ui::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    // Present members cannot be removed here; the tap only loses its highlight.
    if (indexPath.section() == kMembersSection)
        return;
    if (indexPath.section() == kAddedSection) {
        // Between this step and restoreContact the person is in neither list, which is why the
        // deletion and the insertion are two separate table updates, each made right after its own
        // list has changed.
        const std::optional<qint64> number = removeAddedInterlocutorAtIndex(indexPath.row());
        if (!number)
            return;
        tableView->deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Fade);
        const ui::IndexPath back = restoreContact(*number);
        if (back.isValid()) {
            tableView->insertRowsAtIndexPathsWithRowAnimation({back}, ui::TableViewRowAnimation::Fade);
        } else {
            // Its place went with the sections cut before: the list is cut afresh instead.
            reloadContacts();
            tableView->reloadData();
        }
        return;
    }
    const Contact contact = contactAtIndexPath(indexPath);
    // The added section holds numbers, so a contact without one cannot be moved there and stays
    // where it is.
    const std::optional<qint64> uin = contact ? contact->uin() : std::nullopt;
    if (!uin)
        return;
    // Stored as the table's own path, with the two upper sections counted in; restoreContact takes
    // them off again.
    rememberedPlaces_.insert(contact->uinString(), indexPath);
    // The index is in range because contactAtIndexPath found a contact there. A section that loses
    // its last contact stays as an empty one: dropping it would shift the sections after it and
    // make the remembered places wrong.
    Contacts& section = contactSections_[std::size_t(indexPath.section() - kFirstContactSection)];
    section.erase(section.begin() + indexPath.row());
    contacts_.erase(std::remove(contacts_.begin(), contacts_.end(), contact), contacts_.end());
    tableView->deleteRowsAtIndexPathsWithRowAnimation({indexPath}, ui::TableViewRowAnimation::Fade);
    // The row is the index within added_: the third person added gets row 2.
    const qsizetype row = addInterlocutor(*uin);
    tableView->insertRowsAtIndexPathsWithRowAnimation({ui::IndexPath(row, kAddedSection)}, ui::TableViewRowAnimation::Fade);
}

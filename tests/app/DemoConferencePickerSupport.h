#pragma once

#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace app_test {

// Chooses the contact in the conference picker's list, as a tap on its row does.
inline void choosePickerContact(QXConferenceInvitationContactsViewController& picker, qint64 number)
{
    ui::TableView* table = picker.tableView();
    for (qsizetype section = QXConferenceInvitationContactsViewController::kAddedSection + 1;
         section < picker.numberOfSectionsInTableView(table); ++section)
        for (qsizetype row = 0; row < picker.tableViewNumberOfRowsInSection(table, section); ++row) {
            const auto contact = picker.contactAtIndexPath(ui::IndexPath(row, section));
            if (contact && contact->uin() == number) {
                picker.tableViewDidSelectRowAtIndexPath(table, ui::IndexPath(row, section));
                return;
            }
        }
    ADD_FAILURE() << "no row of " << number << " in the picker";
}

} // namespace app_test

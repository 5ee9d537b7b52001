#pragma once

#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "shell/QXActionBarView.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/IMServer.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// A demo test that makes conferences as a user does: the application menu's "Konferencja", the
// people chosen in its picker and "Gotowe".
template <class DemoFixture>
class DemoConferencePicking : public DemoFixture {
protected:
    peer::ConferenceService& conferences() { return this->demo->imServer().conferences(); }
    // The alerts up that say a conference was not made.
    static long refusals()
    {
        const auto alerts = ui::AlertView::visibleAlertViews();
        return std::count_if(alerts.begin(), alerts.end(), [](const ui::AlertView* alert) {
            return alert->message().startsWith(QStringLiteral("Nie udało się utworzyć konferencji"));
        });
    }
    void pickConferenceOf(const std::vector<qint64>& people)
    {
        // The contacts the picker lists are those on the contact list.
        ASSERT_TRUE(qxtest::runUntil([&] {
            return std::all_of(people.begin(), people.end(), [&](qint64 number) {
                return !this->context()->contactsManager()->contactWithUin(number).empty();
            });
        }));
        const auto root = std::dynamic_pointer_cast<QXRootViewController>(this->delegate->rootViewController());
        ASSERT_TRUE(root);
        ui::TestDriver::tap(root->actionBar()->menuButton());
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Konferencja")));
        qxtest::drainEvents();
        const auto picker = this->template presentedOverRoot<QXConferenceInvitationContactsViewController>();
        ASSERT_TRUE(picker);
        ui::TestDriver::layout();
        for (const qint64 number : people)
            choosePickerContact(*picker, number);
        picker->donePressed();
        ASSERT_TRUE(qxtest::runUntil(
            [&] { return !this->template presentedOverRoot<QXConferenceInvitationContactsViewController>(); }));
    }
};

} // namespace app_test

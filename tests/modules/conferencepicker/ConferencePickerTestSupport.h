#pragma once

#include "tests/modules/chats/MessagesTestSupport.h"
#include "tests/modules/chats/conferences/ConferenceMember.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/peer/ConferenceRecords.h"
#include "tests/peer/ConferenceService.h"

#include <atomic>

namespace picker_test {

using namespace messages_test;
using Picker = QXConferenceInvitationContactsViewController;

constexpr qint32 kCarl = 66666;
constexpr qint32 kDora = 55555;

// One invitation packet as the server received it.
struct SentInvitation {
    std::uint64_t conference = 0;
    peer::records::Members members;
    bool operator==(const SentInvitation&) const = default;
};

// The profile signed in to the loopback server with its contact list and conferences; the
// picker presented over a plain screen in the window.
class ConferencePickerTest : public MessagesTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    }
    void TearDown() override
    {
        picker.reset();
        presenter.reset();
        if (bob.client)
            bob.client->disconnect();
        bob.client.reset();
        MessagesTest::TearDown();
    }

    // Signed in, with the configuration refresh the login starts in the background over: a test
    // that ended first would wait for its request while the server cannot answer.
    void signIn()
    {
        MessagesTest::signIn();
        if (::testing::Test::HasFatalFailure())
            return;
        auto settled = std::make_shared<std::atomic<bool>>(false);
        configuration->updateConfiguratorInBackgroundWithProfile(*profile, [settled] { *settled = true; });
        ASSERT_TRUE(qxtest::runUntil([&] { return settled->load(); }));
    }

    std::shared_ptr<QXContactsManagerImpl> contactsManager()
    {
        return std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
    }
    struct ContactSpec {
        qint32 number = 0;
        QString name;
        bool acquainted = true;
        bool favourite = false;
        bool blocked = false;
        qint32 status = 2;
        bool bot = false; // the flag only; the bot status is not sent
    };
    std::shared_ptr<QXContactDataModel> addContact(const ContactSpec& spec)
    {
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(spec.number));
        create->setShowName(spec.name);
        if (spec.favourite)
            create->setFlagFavourite(true);
        if (spec.blocked)
            create->setFlagBlocked(true);
        if (spec.bot)
            create->setFlagBot(true);
        const auto manager = contactsManager();
        create->performOn(*manager->dataModel());
        setStatus(spec.number, spec.status, spec.acquainted);
        const auto found = manager->contactWithUin(spec.number);
        return found.empty() ? nullptr : found.front();
    }

    // Status and capabilities as the IM client reports them; 0x8 is mutual acquaintance.
    void setStatus(qint32 number, qint32 status, bool acquainted = true)
    {
        contactsManager()->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
            *context->client(), quint32(status), 0, QString(), acquainted ? 0x8 : 0, quint32(number));
    }
    // Bob, signed in on a plain client that joins every conference he is invited to.
    void signInBob()
    {
        server->addAccount({kBob, QString(), QStringLiteral("bob")});
        connectPlainClient(bob, bobContext, kBob, QStringLiteral("bob"), bobMember);
        ASSERT_TRUE(qxtest::runUntil([&] { return bobMember->has(QStringLiteral("didLogin %1").arg(kBob)); }));
    }
    // A conference of the profile and Ala made through the server; its id text.
    QString conferenceWithAla()
    {
        ala.client->addDelegate(alaMember);
        messages().createConferenceWithInterlocutors({kAla});
        if (!qxtest::runUntil([&] { return alaMember->conference != 0 && membersOf(alaMember->conference) == 2; }))
            return QString();
        earlierInvitations = ownSession->receivedOfType(144).size();
        return QXMessagesController::conferencesKeyForId(alaMember->conference);
    }
    qsizetype membersOf(quint64 id) { return messages().conferenceForId(id) ? messages().conferenceForId(id)->usersCount() : -1; }

    void open(const QString& conferenceId)
    {
        presenter = std::make_shared<ui::ViewController>();
        window->setRootViewController(presenter);
        picker = Picker::initWithConferenceIdContext(conferenceId, context);
        presenter->presentModalViewControllerAnimated(picker, false);
        ui::TestDriver::layout();
    }
    ui::TableView* table() const { return picker->tableView(); }
    bool doneEnabled() const { return picker->doneItem() && picker->doneItem()->isEnabled(); }
    void pressDone() { ui::TestDriver::tap(picker->doneItem()->customView()); }
    void pressCancel() { ui::TestDriver::tap(picker->cancelItem()->customView()); }

    QXContactsContactTableViewCell* cellAt(qsizetype section, qsizetype row)
    {
        const ui::IndexPath path(row, section);
        table()->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        return dynamic_cast<QXContactsContactTableViewCell*>(table()->cellForRowAtIndexPath(path));
    }
    // A finger on the row, as the user picks it.
    void tapRow(qsizetype section, qsizetype row)
    {
        if (auto* cell = cellAt(section, row))
            ui::TestDriver::tap(cell);
        ui::TestDriver::layout();
    }
    // The row of the shown name among the contact sections, as (section, row).
    std::optional<std::pair<qsizetype, qsizetype>> contactRow(const QString& name)
    {
        for (qsizetype section = 2; section < table()->numberOfSections(); ++section)
            for (qsizetype row = 0; row < table()->numberOfRowsInSection(section); ++row)
                if (auto* cell = cellAt(section, row); cell && cell->showName() == name)
                    return std::pair(section, row);
        return std::nullopt;
    }
    void tapContact(const QString& name)
    {
        const auto at = contactRow(name);
        ASSERT_TRUE(at) << name.toStdString();
        tapRow(at->first, at->second);
    }
    // The names a section's cells show.
    QStringList shownIn(qsizetype section)
    {
        QStringList names;
        for (qsizetype row = 0; row < table()->numberOfRowsInSection(section); ++row)
            if (auto* cell = cellAt(section, row))
                names << cell->showName();
        return names;
    }
    // The contact sections by the names the picker keeps in them.
    QList<QStringList> contactSections()
    {
        QList<QStringList> out;
        for (const auto& section : picker->contactSections()) {
            QStringList names;
            for (const auto& contact : section)
                names << contact->showName();
            out << names;
        }
        return out;
    }
    // Those sent since the conference was set up.
    std::vector<SentInvitation> sentInvitations()
    {
        std::vector<SentInvitation> out;
        const auto frames = ownSession->receivedOfType(144);
        for (std::size_t i = earlierInvitations; i < frames.size(); ++i) {
            const auto& frame = frames[i];
            peer::records::Reader reader(frame.body);
            SentInvitation invitation;
            invitation.conference = reader.u64();
            reader.u32();
            invitation.members = reader.members();
            if (reader.ok())
                out.push_back(invitation);
        }
        return out;
    }

    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<Picker> picker;
    std::size_t earlierInvitations = 0;
    Party bob;
    std::shared_ptr<client_test::FakeClientContext> bobContext = std::make_shared<client_test::FakeClientContext>();
    std::shared_ptr<ConferenceMember> alaMember = std::make_shared<ConferenceMember>();
    std::shared_ptr<ConferenceMember> bobMember = std::make_shared<ConferenceMember>();
};

} // namespace picker_test

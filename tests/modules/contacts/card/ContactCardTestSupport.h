#pragma once

#include "tests/modules/contacts/AddContactTestSupport.h"

#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/contacts/card/QXContactNeighbours.h"

#include "shell/QXAppDelegateModules.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "tests/peer/NotifyNotices.h"
#include "tests/peer/ConferenceServerNotices.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LoadBalancer.h"


namespace contacts_test {

// The chats module as the contact screens reach it: only its scheme is known.
class StandInChatsModule : public QXModuleController {
    QX_CLASS_NAME("QXChatsModuleController")
public:
    using QXModuleController::QXModuleController;
};

// The application with the default theme that writes down the module URLs it is asked to show
// and the outside URLs it is asked to open.
class RecordingApplication : public ThemedApplication, public QXAppDelegateModules {
public:
    QStringList shown;
    // The list only grows, in call order, so a test that compares it after several steps sees them
    // all unless it clears it in between. The animation flag is dropped.
    void showModuleForURLAnimated(const QUrl& url, bool) override { shown << url.toString(); }
};

// What a contact card or the list tells its opener.
class RecordingCardDelegate : public QXContactCardViewControllerDelegate {
public:
    QStringList events;
    void contactCardViewControllerDidFinish(QXContactCardViewController*) override { events << QStringLiteral("finish"); }
    void contactCardViewControllerDidDeleteContact(QXContactCardViewController*) override
    {
        events << QStringLiteral("delete");
    }
    void contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController*) override
    {
        events << QStringLiteral("continueGame");
    }
};

// The invitations list and client: entries kept here, requests written down; the answers are
// given by the test through the delegate the client was made with.
class RecordingInvitations : public QXContactInvitations {
public:
    QList<QVariantMap> entries;
    QStringList calls;
    std::weak_ptr<QXInvitationsAPIDelegate> delegate;

    // The first entry that matches both the user and the type wins. No match gives nullopt, while
    // a matching entry without an invitationId gives an empty string.
    std::optional<QString> invitationWithUserIdAndType(const QString& userId, const QString& type) override
    {
        for (const QVariantMap& entry : entries)
            if (entry.value(QStringLiteral("userId")) == userId && entry.value(QStringLiteral("type")) == type)
                return entry.value(QStringLiteral("invitationId")).toString();
        return std::nullopt;
    }
    QVariantMap getDataForInvitation(const QString& id) override
    {
        for (const QVariantMap& entry : entries)
            if (entry.value(QStringLiteral("invitationId")) == id)
                return entry;
        return {};
    }
    void removeInvitation(const QString& id) override
    {
        entries.removeIf([&](const QVariantMap& entry) { return entry.value(QStringLiteral("invitationId")) == id; });
    }
    // Only writes the request down: the entry stays in the list until someone calls
    // removeInvitation. The additional status is left out of the record, and senderMe appears as 1
    // or 0, as in "change inv-7 cancelled 1".
    void changeInviteStatusToWithAdditionalStatusSenderMe(const QString& id, const QString& status,
                                                          const std::optional<QString>&, bool senderMe) override
    {
        calls << QStringLiteral("change %1 %2 %3").arg(id, status).arg(senderMe);
    }
    void inviteToGameRequestWithUserAndGame(qint64 number, const QString& gameId) override
    {
        calls << QStringLiteral("invite %1 %2").arg(number).arg(gameId);
    }
    std::shared_ptr<QXInvitationsAPIDelegate> answer() const { return delegate.lock(); }
    static QVariantMap preGame(const QString& id, const QString& user, const QString& game)
    {
        return {{QStringLiteral("invitationId"), id}, {QStringLiteral("userId"), user},
                {QStringLiteral("objectId"), game}, {QStringLiteral("type"), QStringLiteral("preGame")}};
    }
};

// A signed-out profile with the loopback IM server, contact-list service and directory behind
// it, a root screen that presents the contact screens, recorded outside URLs and module URLs,
// and the stand-in invitations and game graphics.
class ContactCardTest : public AddContactTest {
protected:
    static constexpr std::uint32_t kAddNotifyPacket = 13;
    static constexpr std::uint32_t kRemoveNotifyPacket = 14;

    void SetUp() override
    {
        // Put in place ahead of the base SetUp, so whatever that does with the themed application
        // already meets the recorder.
        themed = recording;
        AddContactTest::SetUp();
        // A static local runs its initialiser once per process, so the module is registered a
        // single time however many tests use this fixture.
        static const bool registered = [] {
            QXModuleController::registerModuleController<StandInChatsModule>();
            return true;
        }();
        (void)registered;
        ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
        QXContactInvitations::setMaker([this](const std::shared_ptr<QXContextMutable>&, std::weak_ptr<QXInvitationsAPIDelegate> d) {
            invitations->delegate = std::move(d);
            return invitations;
        });
        // The flag is read at each check, not copied, so a test can flip graphicsLoaded halfway
        // through.
        QXContactGames::setGraphicsLoadedCheck([this] { return graphicsLoaded; });
        server.addAccount({12345, QString(), QStringLiteral("secret")});
        server.serverNotices().setAccessToken(kToken);
        balancer.pointTo(QStringLiteral("localhost"), server.port());
        configuration->setAcceptedServerDomain(QStringLiteral("localhost"));
        configuration->setCurrentConfigurator(configuratorWithServices(
            {{QStringLiteral("appmsg"), apiURL(balancer.baseURL())},
             {QStringLiteral("unicontacter"), apiURL(service.baseURL().toString())},
             {QStringLiteral("pubdir"), apiURL(directory.baseURL().toString())}}));
        profile->setQxPassword(QStringLiteral("secret"));
    }
    void TearDown() override
    {
        // The delegate is cleared before the sheet is dismissed, so the cancel press made here is
        // not reported to the screen that showed it.
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets()) {
            sheet->setDelegate({});
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        }
        card.reset();
        AddContactTest::TearDown();
        QXContactInvitations::setMaker({});
        QXContactGames::setGraphicsLoadedCheck({});
        ui::Application::sharedApplication().setURLOpener(nullptr);
    }

    // The settling is skipped when the login never completes, so false means either that the
    // profile was not logged in or that the work after it did not settle.
    bool signIn()
    {
        profile->loginByAppWithStatusCode(2);
        return qxtest::runUntil([&] { return profile->isLogged(); }) && settle();
    }

    // The card of the contact, presented on the root screen.
    QXContactCardViewController& openCard(const std::shared_ptr<QXContactDataModel>& contact)
    {
        // The delegate is set before the card is presented, so no event is missed. Events are then
        // drained and the layout run, so the returned card is ready for its rows to be read. A
        // second call replaces the card held before.
        card = QXContactCardViewController::initWithContextContact(context, contact);
        card->setDelegate(cardOpener);
        card->presentModallyOn(root.get());
        qxtest::drainEvents();
        ui::TestDriver::layout();
        return *card;
    }
    // Needs an earlier openCard, as the card pointer is null until then.
    qsizetype rows(qsizetype section) const { return card->tableView()->numberOfRowsInSection(section); }

    std::vector<std::pair<std::uint32_t, std::uint8_t>> notices(std::uint32_t packet) const
    {
        return peer::notifyNotices(server, packet);
    }

    std::shared_ptr<RecordingApplication> recording = std::make_shared<RecordingApplication>();
    std::shared_ptr<RecordingCardDelegate> cardOpener = std::make_shared<RecordingCardDelegate>();
    std::shared_ptr<RecordingInvitations> invitations = std::make_shared<RecordingInvitations>();
    std::shared_ptr<QXContactCardViewController> card;
    QStringList opened;
    bool graphicsLoaded = false;
    peer::IMServer server;
    peer::LoadBalancer balancer;
};

} // namespace contacts_test

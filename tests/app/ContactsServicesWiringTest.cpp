// The desktop's contacts-manager services: numbers leaving and joining the list reach the
// messages controller, which follows them on the IM server as unknown chat partners.
#include "tests/app/AppDelegateTestSupport.h"

#include "app/QXDesktopContactsServices.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/invitations/QXInvitationsList.h"
#include "modules/invitations/QXInvitationsModule.h"
#include "tests/peer/NotifyNotices.h"


namespace app_test {
namespace {

// Signs the desktop client in against the test server with the contacts manager, messages
// controller and invitations list installed in its context, then calls the contacts services
// directly. Effects are checked on both sides: the controller's own record of whom it listens to,
// and the notify packets the server has received. The makers are static state shared by the whole
// process, so they have to be in place before launch() and put back once the base fixture has torn
// down.
class ContactsServicesWiringTest : public AppDelegateTest {
protected:
    static constexpr std::uint32_t kAddNotifyPacket = 13;
    static constexpr std::uint32_t kRemoveNotifyPacket = 14;

    void SetUp() override
    {
        AppDelegateTest::SetUp();
        saved = QXContextMutable::memberMakers();
        // Starting from a copy of the current makers keeps those that are not replaced below, and
        // leaves saved untouched for TearDown.
        QXContextMemberMakers makers = saved;
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker(
            [](const std::shared_ptr<QXContextMutable>& context) { return std::make_shared<QXDesktopContactsServices>(context); });
        QXMessagesController::registerMemberMaker(makers);
        QXChatsInterlocutorContactManager::registerMemberMaker(makers);
        qxInstallInvitations(makers);
        QXContextMutable::setMemberMakers(makers);
    }
    void TearDown() override
    {
        AppDelegateTest::TearDown();
        QXContextMutable::setMemberMakers(saved);
    }
    std::vector<std::pair<std::uint32_t, std::uint8_t>> notices(std::uint32_t packet) const
    {
        return peer::notifyNotices(server, packet);
    }

    QXContextMemberMakers saved;
};

TEST_F(ContactsServicesWiringTest, ANumberLeavingTheListIsFollowedAsAnUnknownPartnerUntilItComesBack)
{
    launch();
    ASSERT_TRUE(signIn());
    const auto context = delegate->currentContext();
    const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
    // services() is called on the concrete manager, so the cast also proves that the context was
    // built with the maker installed in SetUp.
    ASSERT_TRUE(manager);
    const auto messages = context->messagesController();
    ASSERT_TRUE(messages);
    const auto& services = manager->services();
    EXPECT_EQ(services->messagesControllerClientDelegate(), std::static_pointer_cast<QXClientDelegate>(messages))
        << "a text this account sent is recorded by the messages controller";

    services->listenForUnknownInterlocutor(777);
    // The repeated call is deliberate: a number already followed must not be announced again, so
    // the server's list is expected to hold one entry for 777, not two.
    services->listenForUnknownInterlocutor(777);
    EXPECT_TRUE(messages->isUnknownInterlocutorStatusChangeListened(777));
    // The controller's flag is set by the time the call returns, but the packet reaches the server
    // later, so its arrival has to be waited for.
    ASSERT_TRUE(qxtest::runUntil([&] { return !notices(kAddNotifyPacket).empty(); }));
    EXPECT_EQ(notices(kAddNotifyPacket), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{777, 8}})) << "followed once";

    services->resetListeningForUnknownInterlocutor(777);
    EXPECT_FALSE(messages->isUnknownInterlocutorStatusChangeListened(777));
    ASSERT_TRUE(qxtest::runUntil([&] { return !notices(kRemoveNotifyPacket).empty(); }));
    EXPECT_EQ(notices(kRemoveNotifyPacket), (std::vector<std::pair<std::uint32_t, std::uint8_t>>{{777, 8}}));

    // A game finished with someone drops that person's invitations of the type, no others.
    const auto invitations = context->invitationsList();
    ASSERT_TRUE(invitations);
    invitations->addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("i1"), QStringLiteral("o1"),
                                                                 QStringLiteral("777"), QXInvitationsList::kPreGameType);
    invitations->addToListInvitationIdAndObjectIdAndUserIdAndType(QStringLiteral("i2"), QStringLiteral("o2"),
                                                                 QStringLiteral("778"), QXInvitationsList::kPreGameType);
    // Both invitations have the same type and differ only in the user, so a removal that matched
    // on type alone would also drop i2 and fail the second check.
    services->removeInvitationWithUserIdAndType(QStringLiteral("777"), QXInvitationsList::kPreGameType);
    EXPECT_FALSE(invitations->invitationWithUserIdAndType(QStringLiteral("777"), QXInvitationsList::kPreGameType));
    EXPECT_TRUE(invitations->invitationWithUserIdAndType(QStringLiteral("778"), QXInvitationsList::kPreGameType));

    // The services hold the context weakly: without it they reach nothing.
    QXDesktopContactsServices orphan{std::weak_ptr<QXContextMutable>()};
    // With an empty weak pointer there is no context to lock, so these calls must return quietly
    // and the delegate must come back null. 888 is then looked up in the live controller, to show
    // that nothing reached it by another route.
    orphan.listenForUnknownInterlocutor(888);
    orphan.disableContactRemovalObserving();
    EXPECT_FALSE(orphan.messagesControllerClientDelegate());
    EXPECT_FALSE(messages->isUnknownInterlocutorStatusChangeListened(888));
}

} // namespace
} // namespace app_test

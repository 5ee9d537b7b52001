// Input: the event's type on the first line (an empty line: an event of the old format, whose
// type is inside its data), its data after it. The event goes to a signed-out profile's session
// client as the IM connection hands it over, so every consumer the context registers reads it
// after the client's own parse: the messages controller (server notifications, their states,
// invitations, e-disc tickets), the notification centre and the contacts (games, moves). The
// same bytes are read as a system message and as a life push.
#include "fuzz/driver/OffscreenApplication.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/invitations/QXInvitationsModule.h"
#include "modules/life/QXLifeManager.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Paths.h"
#include "protocol/QXClient.h"
#include "protocol/QXNetwork.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct World {
    QTemporaryDir dataRoot;
    fnd::ScopedManualClock clock; // the timers the consumers start never fire on their own
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
    std::shared_ptr<QXClient> client;
    std::shared_ptr<QXNetwork> network = std::make_shared<QXNetwork>(std::weak_ptr<QXNetworkDelegate>());

    World()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
        fnd::paths::setDataRoot(dataRoot.path());
        QXModuleDataModelRegistry::setModules({});
        QXContextMemberMakers makers;
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        qxInstallInvitations(makers);
        QXMessagesController::registerMemberMaker(makers);
        QXNotificationCenter::registerMemberMaker(makers);
        QXEdiscManager::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        profile->setQxId(QStringLiteral("1000"));
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        client = context->client();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    static World* world = new World;

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\n');
    const QByteArray typeLine = split < 0 ? QByteArray() : input.left(split);
    const QByteArray event = split < 0 ? input : input.mid(split + 1);
    const QString type = typeLine.isEmpty() ? QString() : QString::fromUtf8(typeLine);

    world->client->networkDidReceiveGenericEventDataWithType(*world->network, event, type);
    (void)QXLifeManager::eventIdOfPush(event);
    if (const auto message = QXProfile::systemMessageOfEventData(event)) {
        // Only a message with both texts is ever shown.
        if (message->plain.isNull() || message->caption.isNull())
            __builtin_trap();
    }
    // What the consumers queued runs before the next event, as on the connection's thread.
    QCoreApplication::sendPostedEvents();
    return 0;
}

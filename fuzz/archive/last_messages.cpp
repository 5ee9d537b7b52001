// Input: an answer body of the online archive to a last-messages request. It is parsed as the
// chat page reads it and merged into a page of one chat over a profile store: every listed
// message belongs to the chat, no server id is listed twice and the orders rise from the top.
// The store is rolled back after each input.
#include "fuzz/driver/OffscreenApplication.h"
#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/list/QXChatsActiveChatTableViewDataSource.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatViewOwner.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Runs the merge of archived last messages into a chat page against one long-lived world: a
// profile store in a temporary directory, one saved chat and one page. The first input builds that
// world and later ones reuse it. Each input is parsed, merged through a new list attached to the
// page, and checked by walking the list once. The list is then detached and the store rolled back,
// so an input starts from the saved chat alone.
class Owner : public QXChatsActiveChatViewOwner {
public:
    void updateScrollInChatView(QXChatsActiveChatView*) override {}
    std::shared_ptr<QXContextMutable> context() override { return context_; }
    std::shared_ptr<QXContextMutable> context_;
};

struct World {
    QTemporaryDir dataRoot;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    std::shared_ptr<QXChatsModuleController> module;
    std::shared_ptr<QXChatsChat> chat;
    QXChatsActiveChatView* page = nullptr;

    World()
    {
        // The data root is set before the root manager is made, so that the stores are looked for
        // in the temporary directory.
        fnd::paths::setDataRoot(dataRoot.path());
        QXModuleDataModelRegistry::setModules({});
        QXChatsDataModel::registerInProfileStore();
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        profile->setQxId(QStringLiteral("1000"));
        // The owner must hold its context before the module, the interlocutor and the chat are
        // made, as all three are built from it.
        owner->context_ = QXContextMutable::initWithProfileManager(profile, registry);
        owner->context_->setRootDataManager(root);
        module = QXModuleController::initWithContext<QXChatsModuleController>(owner->context_);
        const auto ala = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(2001, *owner->context_);
        chat = QXChatsChat::activeChatWithInterlocutorsInContext({ala}, *owner->context_);
        // Saving here makes the chat part of the state that the rollback after each input returns
        // to; unsaved, it would be dropped with the merged messages.
        profile->managedObjectContext()->save();
        page = new QXChatsActiveChatView(QRectF(0, 0, 320, 400), 0, owner);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qxFuzzOffscreenApplication();
    // Built on the first call only, after the application, which the page needs as a widget-side
    // object, and never deleted.
    static World* world = new World;

    const QByteArrayView body(reinterpret_cast<const char*>(data), qsizetype(size));
    // "1000" is the number given to the profile in World; the function that turns a number into a
    // name is left empty.
    const QVariantList parsed = QXArchiveAPI::lastMessagesFromData(body, {QStringLiteral("1000"), QStringLiteral("Ja"), {}});
    if (parsed.size() != 2)
        __builtin_trap();
    auto list = QXChatsActiveChatTableViewDataSource::initWithContactsManagerModuleControllerActiveChatLatestChatTag(
        {}, world->module, world->chat, nullptr, 0);
    world->page->setDataSource(list);
    world->page->mergeMessagesFromAOL(parsed);
    QSet<QString> ids;
    // The lowest possible start lets the first message have any order.
    qint64 order = std::numeric_limits<qint64>::min();
    for (const auto& message : list->messages()) {
        if (message->chat() != world->chat)
            __builtin_trap();
        // Messages without a server id may repeat; only a non-empty id counts as a duplicate.
        if (!message->messageId().isEmpty() && ids.contains(message->messageId()))
            __builtin_trap();
        ids.insert(message->messageId());
        // Equal orders pass: 5, 5, 7 is accepted, while 5, 7, 6 traps at 6.
        if (message->order() < order)
            __builtin_trap();
        order = message->order();
    }
    // The page outlives this input's list, so it lets go of it before the rollback discards the
    // messages listed there.
    world->page->setDataSource(nullptr);
    world->profile->managedObjectContext()->rollback();
    return 0;
}

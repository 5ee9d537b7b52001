/*
 * Runs chat tests on a full set of account objects over a temporary data directory. SetUp prepares
 * process-wide registration and the notification observers, then start() builds the managers, the
 * profile and the shared context; TearDown stops these before it removes the observers. Tests add
 * records through person() and append(), which work on that context, and read results from the
 * store or from the recorded notification names. A restart replaces the object graph, while the
 * directory, the clock and the recorded names live on.
 */
#pragma once

#include "tests/support/OwnStores.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "tests/support/EventLoop.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace chats_test {

constexpr qint64 kOwn = 1000;
constexpr qint64 kA = 2001;
constexpr qint64 kB = 2002;

inline const QStringList kChatNotifications = {
    kQXChatsActiveChatWasCreatedNotification, kQXChatsLatestChatWasCreatedNotification,
    kQXChatsChatRemovedFromActiveOrLatestsNotification, kQXChatsChatClearedArchiveNotification};

// One profile with the chats module's records in its store, on an empty data root and a manual
// clock; restart() closes everything and opens the same files again, as a new start would.
class ChatsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A failure here ends SetUp and skips the test body, but TearDown still runs; it then
        // finds null pointers and no tokens.
        ASSERT_TRUE(qxtest::useOwnStores(dataRoot, QStringLiteral("chats")));
        QXModuleDataModelRegistry::setModules({});
        QXChatsDataModel::registerInProfileStore();
        QXContextMutable::setMemberMakers({});
        for (const QString& name : kChatNotifications) {
            // The lambda holds `this`, so each token must be removed before the fixture is
            // destroyed. Observing begins before start(), so names posted while it runs are
            // recorded too.
            tokens.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const fnd::Notification& n) { posted << n.name; }));
        }
        start();
    }

    void TearDown() override
    {
        stop();
        for (const auto token : tokens)
            fnd::NotificationCenter::defaultCenter().removeObserver(token);
        QXModuleDataModelRegistry::setModules({});
    }

    void start()
    {
        // The order is fixed by the arguments: the profile manager needs the root, and the context
        // needs both the profile and the registry.
        root = std::make_shared<QXRootDataManager>();
        profiles = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = profiles->activeProfile();
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
    }

    void stop()
    {
        // Only the fixture's own references are dropped; a chat or message pointer still held by a
        // test keeps its object alive.
        context.reset();
        profile.reset();
        registry.reset();
        profiles.reset();
        root.reset();
        qxtest::drainEvents();
    }

    void restart()
    {
        // save() yields an error or nothing, so false means success. On failure the assertion
        // leaves only restart(): the old objects stay and the calling test goes on.
        ASSERT_FALSE(store()->save());
        stop();
        start();
    }

    std::shared_ptr<store::Context> store() { return profile->managedObjectContext(); }

    std::shared_ptr<QXChatsQXInterlocutor> person(qint64 number)
    {
        return QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context);
    }

    // A message appended as the writers append: next order, the chat's ends kept.
    std::shared_ptr<QXChatsMessage> append(const std::shared_ptr<QXChatsChat>& chat, qint64 author, const QString& body,
                                           int secondsFromNow = 0)
    {
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        // Read before the chat's last message is replaced below. An empty chat gives order 0;
        // after a last order of 4 the new message gets 5.
        const auto last = chat->lastMessage();
        message->setBody(body);
        // Delivered, as every stored message but an own text waiting or refused.
        message->setAcked(true);
        message->setOrder(last ? last->order() + 1 : 0);
        // A negative offset makes a later message older by time, while its order still rises.
        message->setTimestamp(clock->now().addSecs(secondsFromNow));
        message->setInterlocutor(person(author));
        message->setChat(chat);
        if (!chat->firstMessage())
            chat->setFirstMessage(message);
        chat->setLastMessage(message);
        return message;
    }

    // Declared first and so destroyed last, after the members that may still use files in it.
    QTemporaryDir dataRoot;
    fnd::ScopedManualClock clock;
    std::vector<fnd::NotificationCenter::Token> tokens;
    QStringList posted;
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> registry;
    std::shared_ptr<QXProfile> profile;
    std::shared_ptr<QXContextMutable> context;
};

} // namespace chats_test

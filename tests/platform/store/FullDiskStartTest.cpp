// A start while nothing can be written (a file-size limit stands for a full disk): every store on
// the disk is read, whatever left it (a clean close, a kill, an older model), and used in full
// until there is room; what is done meanwhile is written then, and the next start finds it.
#include "StoreTestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/WriteRetry.h"

#include "tests/support/FileSizeLimit.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace store::tests {
namespace {

const StoreOptions kMigrating{true, true, {}};

QStringList bodiesFetched(Context& context, QSet<qint64>* keys = nullptr)
{
    FetchRequest request(kMessage);
    request.setSortDescriptors({SortDescriptor(QStringLiteral("body"))});
    const FetchResult fetched = context.executeFetchRequest(request);
    if (!fetched.ok())
        return {QStringLiteral("(the fetch failed: %1)").arg(fetched.error->description)};
    QStringList bodies;
    for (const ObjectPtr& message : fetched.objects) {
        bodies << message->valueForKey(QStringLiteral("body")).toString();
        if (keys)
            keys->insert(message->objectID().primaryKey());
    }
    return bodies;
}

// A chat with texts of these bodies, inserted and not saved.
ObjectPtr insertChat(Context& context, const QStringList& bodies)
{
    const ObjectPtr chat = context.insertNewObjectForEntityForName(kChat);
    for (const QString& body : bodies) {
        const ObjectPtr text = context.insertNewObjectForEntityForName(kPlain);
        text->setValueForKey(body, QStringLiteral("body"));
        text->setObjectForKey(chat, QStringLiteral("chat"));
    }
    return chat;
}

// The sizes of the store and its journal (0 when there is none): what a start that reads them
// must leave as it found them.
QList<qint64> fileSizes(const QString& path)
{
    return {QFileInfo(path).size(), QFileInfo(path + QStringLiteral("-wal")).size()};
}

enum class LeftBy { CleanClose, Kill, OlderModel };

// A store holding one chat with the texts "a0" and "a1", as the way it was left leaves it.
void leaveStore(const QString& path, LeftBy how)
{
    if (how != LeftBy::Kill) {
        auto context = Context::create(openCoordinator(makeChatModel(how == LeftBy::OlderModel ? 1 : 2), path));
        insertChat(*context, {QStringLiteral("a0"), QStringLiteral("a1")});
        ASSERT_FALSE(context->save());
        return;
    }
    // A process that ends without closing its store leaves the journal beside it.
    const QString answer = qxtest::inChildProcess([&]() -> QString {
        auto context = Context::create(openCoordinator(makeChatModel(2), path));
        insertChat(*context, {QStringLiteral("a0"), QStringLiteral("a1")});
        if (auto error = context->save())
            return error->description;
        new std::shared_ptr<Context>(context); // never closed, as by a kill
        return QString();
    });
    ASSERT_EQ(answer, QString());
    ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0) << "the journal holds the texts";
}

TEST(StoreFullDiskStart, EveryStoreIsUsedInFullWhileItWaitsForRoomAndWrittenOnceThereIsRoom)
{
    struct Case {
        const char* name;
        LeftBy left;
    };
    const Case cases[] = {
        {"left by a clean close", LeftBy::CleanClose},
        {"left by a kill, its journal beside it", LeftBy::Kill},
        {"made by an older model, to migrate", LeftBy::OlderModel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore temp;
        const QString path = temp.path();
        leaveStore(path, c.left);
        if (HasFatalFailure())
            return;
        const QList<qint64> sizesLeft = fileSizes(path);
        const QString answer = qxtest::inChildProcess([&]() -> QString {
            fnd::ScopedManualClock clock;
            QStringList faults;
            auto coordinator = Coordinator::create(makeChatModel(2));
            const auto context = Context::create(coordinator);
            {
                qxtest::FileSizeLimit full(0);
                if (auto error = coordinator->addPersistentStore(path, kMigrating))
                    return QStringLiteral("the store is not added: ") + error->description;
                if (!coordinator->isWaitingForWrites())
                    faults << QStringLiteral("not waiting for room");
                const QStringList stored = bodiesFetched(*context);
                if (stored != QStringList({QStringLiteral("a0"), QStringLiteral("a1")}))
                    faults << QStringLiteral("the store reads as: ") + stored.join(QLatin1Char(','));
                // Unsaved changes are read with the store, by a fetch and by a count alike.
                insertChat(*context, {QStringLiteral("b0"), QStringLiteral("b1")});
                const QStringList all{QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("b0"), QStringLiteral("b1")};
                if (bodiesFetched(*context) != all)
                    faults << QStringLiteral("with unsaved texts it reads as: ") + bodiesFetched(*context).join(QLatin1Char(','));
                const auto counted = context->countForFetchRequest(FetchRequest(kChat));
                if (!counted.ok() || counted.value != 2)
                    faults << QStringLiteral("the chats are not counted with the unsaved one");
                if (!context->save())
                    faults << QStringLiteral("a save was reported as done while nothing could be written");
                clock->advance(fnd::WriteRetry::kLongestDelay);
                if (fileSizes(path) != sizesLeft)
                    faults << QStringLiteral("the store or its journal was written");
            }
            clock->advance(fnd::WriteRetry::kLongestDelay);
            if (context->hasChanges() || fnd::WriteRetry::anyFailing() || coordinator->isWaitingForWrites())
                faults << QStringLiteral("not written once there was room");
            return faults.join(QStringLiteral("; "));
        });
        EXPECT_EQ(answer, QString());

        auto restarted = Context::create(openCoordinator(makeChatModel(2), path));
        QSet<qint64> keys;
        EXPECT_EQ(bodiesFetched(*restarted, &keys),
                  QStringList({QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("b0"), QStringLiteral("b1")}));
        EXPECT_EQ(keys.size(), 4);
        const auto chats = restarted->countForFetchRequest(FetchRequest(kChat));
        EXPECT_EQ(chats.value, 2);
    }
}

// A store that cannot even be made while nothing can be written: what the user does meanwhile
// (a chat and its texts, linked) takes the store's keys once it is made, and is written then.
TEST(StoreFullDiskStart, WhatIsMadeBeforeTheStoreCanBeMadeIsWrittenOnceItIs)
{
    TempStore temp;
    const QString path = temp.path();
    const QString answer = qxtest::inChildProcess([&]() -> QString {
        fnd::ScopedManualClock clock;
        QStringList faults;
        auto coordinator = Coordinator::create(makeChatModel(2));
        const auto context = Context::create(coordinator);
        {
            qxtest::FileSizeLimit full(0);
            if (!coordinator->addPersistentStore(path))
                return QStringLiteral("a store was made while nothing could be written");
            insertChat(*context, {QStringLiteral("b0"), QStringLiteral("b1")});
            context->save();
            clock->advance(fnd::WriteRetry::kLongestDelay);
        }
        clock->advance(fnd::WriteRetry::kLongestDelay);
        if (context->hasChanges() || fnd::WriteRetry::anyFailing())
            faults << QStringLiteral("not written once there was room");
        insertChat(*context, {QStringLiteral("c0")});
        if (auto error = context->save())
            faults << QStringLiteral("a later save failed: ") + error->description;
        return faults.join(QStringLiteral("; "));
    });
    EXPECT_EQ(answer, QString());

    auto restarted = Context::create(openCoordinator(makeChatModel(2), path));
    QStringList texts;
    for (const ObjectPtr& chat : restarted->executeFetchRequest(FetchRequest(kChat)).objects) {
        QStringList inChat;
        for (const ObjectPtr& text : chat->objectsForKey(QStringLiteral("messages")))
            inChat << text->valueForKey(QStringLiteral("body")).toString();
        inChat.sort();
        texts << inChat.join(QLatin1Char('+'));
    }
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("b0+b1"), QStringLiteral("c0")}));
}

// Every user of a file waiting for room shares its one coordinator, also one whose first add
// could not read it (a store to migrate, read once its user adds it with a migration), so two
// users never hand out the same keys; once there is room both write.
TEST(StoreFullDiskStart, AFileWaitingForRoomHasOneCoordinatorWhateverAddGotItThere)
{
    TempStore temp;
    const QString path = temp.path();
    leaveStore(path, LeftBy::OlderModel);
    const QString answer = qxtest::inChildProcess([&]() -> QString {
        fnd::ScopedManualClock clock;
        QStringList faults;
        std::shared_ptr<Context> first;
        std::shared_ptr<Context> second;
        {
            qxtest::FileSizeLimit full(0);
            std::optional<fnd::Error> error;
            const auto coordinator = Coordinator::forStoreFile(path, makeChatModel(2), {}, Coordinator::ContextPool, &error);
            if (!error)
                return QStringLiteral("a store to migrate was added without a migration");
            if (!coordinator->hasPersistentStore())
                coordinator->addPersistentStore(path, kMigrating);
            const auto other = Coordinator::forStoreFile(path, makeChatModel(2), {}, Coordinator::ContextPool, &error);
            if (other != coordinator)
                faults << QStringLiteral("a second coordinator keeps the file");
            first = Context::create(coordinator);
            second = Context::create(other);
            insertChat(*first, {QStringLiteral("b0")});
            insertChat(*second, {QStringLiteral("c0")});
            first->save();
            second->save();
            clock->advance(fnd::WriteRetry::kLongestDelay);
        }
        clock->advance(fnd::WriteRetry::kLongestDelay);
        if (first->hasChanges() || second->hasChanges())
            faults << QStringLiteral("not written once there was room");
        return faults.join(QStringLiteral("; "));
    });
    EXPECT_EQ(answer, QString());
    auto restarted = Context::create(openCoordinator(makeChatModel(2), path));
    EXPECT_EQ(bodiesFetched(*restarted),
              QStringList({QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("b0"), QStringLiteral("c0")}));
}

} // namespace
} // namespace store::tests

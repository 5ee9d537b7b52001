/*
 * Opens store files through coordinators in the states a program can meet: fresh, written with an
 * earlier model version, damaged, foreign or already in use. writeVersion1() makes the old store
 * and answers ID texts, which later checks look up again to show that rows keep their identity
 * through a migration. A store of another model version is taken on when migration is asked for,
 * by options or through MigrationManager. The remaining tests are about sharing: pooled contexts,
 * two threads, one coordinator for a file, and two coordinators on the same file.
 */
#include "StoreTestSupport.h"

#include "platform/store/Errors.h"
#include "platform/store/MappingModel.h"
#include "platform/store/MigrationManager.h"
#include "platform/store/Predicate.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/StoreFiles.h"
#include "platform/store/StoreMetadata.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>

namespace store::tests {

namespace {

// A version-1 chat store with one chat, a plain and an SMS message, a state and a partner.
// Answers the text forms of the chat's and the plain message's IDs.
QStringList writeVersion1(const QString& path, const std::shared_ptr<Model>& model = makeChatModel(1))
{
    auto context = Context::create(openCoordinator(model, path));
    auto chat = context->insertNewObjectForEntityForName(kChat);
    // A value other than false, so the check after the migration can tell a copied value from one
    // that was left out.
    chat->setValueForKey(true, QStringLiteral("exportedToAOL"));
    auto state = context->insertNewObjectForEntityForName(QStringLiteral("ChatsChatState"));
    chat->setObjectForKey(state, QStringLiteral("activeOrLatest"));
    auto who = context->insertNewObjectForEntityForName(QStringLiteral("ChatsQXInterlocutor"));
    who->setValueForKey(qlonglong(1234), QStringLiteral("qxNumber"));
    chat->addObjectForKey(who, QStringLiteral("interlocutors"));
    auto plain = context->insertNewObjectForEntityForName(QStringLiteral("ChatsPlainTextMessage"));
    plain->setValueForKey(QStringLiteral("tekst"), QStringLiteral("body"));
    plain->setObjectForKey(chat, QStringLiteral("chat"));
    plain->setObjectForKey(who, QStringLiteral("interlocutor"));
    auto sms = context->insertNewObjectForEntityForName(QStringLiteral("ChatsSMSMessage"));
    sms->setValueForKey(QStringLiteral("sms"), QStringLiteral("body"));
    sms->setValueForKey(QStringLiteral("+48600"), QStringLiteral("phone"));
    sms->setObjectForKey(chat, QStringLiteral("chat"));
    // The last message is deliberately the SMS: its phone number is read through this relationship
    // after the first migration, and the second migration drops the SMS and must clear the link.
    chat->setObjectForKey(sms, QStringLiteral("lastMessage"));
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so does not
    // compile in a function that returns one. wallModel() does the same.
    EXPECT_FALSE(context->save());
    return {chat->objectID().URIRepresentation(), plain->objectID().URIRepresentation()};
}

std::shared_ptr<Model> wallModel()
{
    auto model = Model::create();
    model->addEntity(QStringLiteral("WallPost")).addAttribute(QStringLiteral("text"), AttributeType::String);
    EXPECT_FALSE(model->finalize());
    return model;
}

} // namespace

TEST(StoreCoordinator, MetadataIsReadableBeforeTheStoreIsAdded)
{
    TempStore temp;
    auto model = makeChatModel(1);
    auto coordinator = openCoordinator(model, temp.path());
    auto metadata = Coordinator::metadataForPersistentStoreAtPath(temp.path());
    ASSERT_TRUE(metadata);
    // The hashes are kept by entity name, so a store can be compared with a model without being
    // opened as a store.
    EXPECT_EQ(metadata.value.value(kStoreModelVersionHashesKey).toMap(), model->entityVersionHashesByName());
    EXPECT_EQ(metadata.value.value(kStoreUUIDKey).toString(), coordinator->storeIdentifier());
    EXPECT_EQ(Coordinator::metadataForPersistentStoreAtPath(temp.path(QStringLiteral("none.db"))).error->code,
              ErrorCode::FileReadNoSuchFile);
}

TEST(StoreCoordinator, AutomaticMigrationKeepsTheData)
{
    TempStore temp;
    const QStringList uris = writeVersion1(temp.path());

    // Without migration a changed model is refused, with the store's hashes in the error.
    auto refused = Coordinator::create(makeChatModel(2));
    auto error = refused->addPersistentStore(temp.path());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::PersistentStoreIncompatibleVersionHash);
    EXPECT_EQ(error->userInfo.value(kMetadataKey).toMap().value(kStoreModelVersionHashesKey).toMap(),
              makeChatModel(1)->entityVersionHashesByName());

    StoreOptions automatic;
    automatic.migratePersistentStoresAutomatically = true;
    automatic.inferMappingModelAutomatically = true;
    {
        auto coordinator = Coordinator::create(makeChatModel(2));
        ASSERT_FALSE(coordinator->addPersistentStore(temp.path(), automatic));
        auto context = Context::create(coordinator);
        // The ID text was taken before the migration. Finding the chat through it shows that the
        // row kept its key and that references saved elsewhere in this form stay valid.
        auto chat = context->objectWithID(context->managedObjectIDForURIRepresentation(uris[0]));
        ASSERT_TRUE(chat);
        EXPECT_TRUE(chat->boolForKey(QStringLiteral("exportedToAOL")));
        EXPECT_EQ(chat->countForKey(QStringLiteral("messages")), 2);
        EXPECT_EQ(chat->objectForKey(QStringLiteral("lastMessage"))->stringForKey(QStringLiteral("phone")), QStringLiteral("+48600"));
        EXPECT_TRUE(chat->objectForKey(QStringLiteral("activeOrLatest")));
        ASSERT_EQ(chat->countForKey(QStringLiteral("interlocutors")), 1);
        FetchRequest unacked(kMessage);
        // Both messages were written before this attribute existed. Matching them with a predicate
        // shows that the rows themselves carry the default, not just objects that have been
        // loaded.
        unacked.setPredicate(key(QStringLiteral("acked")) == false); // the new attribute's default
        EXPECT_EQ(context->countForFetchRequest(unacked).value, 2);
        auto plain = context->existingObjectWithID(context->managedObjectIDForURIRepresentation(uris[1]));
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain.value->objectForKey(QStringLiteral("interlocutor"))->int64ForKey(QStringLiteral("qxNumber")), 1234);
        // Saved here so that the migration to the third version also has to carry over a row of an
        // entity the first version did not have.
        auto draft = context->insertNewObjectForEntityForName(QStringLiteral("ChatsDraft")); // the new entity
        draft->setValueForKey(QStringLiteral("szkic"), QStringLiteral("text"));
        ASSERT_FALSE(context->save());
        EXPECT_EQ(coordinator->storeIdentifier(),
                  Coordinator::metadataForPersistentStoreAtPath(temp.path()).value.value(kStoreUUIDKey).toString());
    }
    // Migrated once: the next opening needs nothing.
    EXPECT_FALSE(Coordinator::create(makeChatModel(2))->addPersistentStore(temp.path()));

    // Dropping an attribute and an entity keeps everything else.
    auto coordinator = Coordinator::create(makeChatModel(3));
    ASSERT_FALSE(coordinator->addPersistentStore(temp.path(), automatic));
    auto context = Context::create(coordinator);
    auto chat = context->objectWithID(context->managedObjectIDForURIRepresentation(uris[0]));
    // Of the two messages the SMS went with its entity, so the plain one is left.
    EXPECT_EQ(chat->countForKey(QStringLiteral("messages")), 1);
    EXPECT_FALSE(chat->objectForKey(QStringLiteral("lastMessage"))); // it pointed at the dropped SMS
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(QStringLiteral("ChatsDraft"))).value, 1);
    // Keys handed out after two migrations must not repeat those of rows that came along, or a new
    // message would take the place of an old one.
    auto newKey = context->insertNewObjectForEntityForName(QStringLiteral("ChatsPlainTextMessage"));
    for (const QString& uri : uris)
        EXPECT_NE(newKey->objectID().URIRepresentation(), uri);
    EXPECT_FALSE(context->save());
}

TEST(StoreCoordinator, AMappingThatCannotBeInferredLeavesTheStoreAlone)
{
    TempStore temp;
    writeVersion1(temp.path());
    auto mandatory = makeChatModel(1)->copy();
    // The attribute is mandatory and has no default, so there is no value that the messages
    // already in the store could be given.
    mandatory->addEntity(kMessage).addAttribute(Attribute::make(QStringLiteral("acked"), AttributeType::Boolean).setOptional(false));
    ASSERT_FALSE(mandatory->finalize());
    auto retyped = makeChatModel(1)->copy();
    retyped->addEntity(QStringLiteral("ChatsDraft")).addAttribute(QStringLiteral("text"), AttributeType::String);
    ASSERT_FALSE(retyped->finalize());

    // The inference is tried on the two models alone first. Opening the store with automatic
    // migration must then fail with the same code.
    auto inferred = MappingModel::inferredMappingModelForSourceModelDestinationModel(makeChatModel(1), mandatory);
    ASSERT_FALSE(inferred);
    EXPECT_EQ(inferred.error->code, ErrorCode::InferredMappingModel);

    StoreOptions automatic{true, true, {}};
    auto coordinator = Coordinator::create(mandatory);
    auto error = coordinator->addPersistentStore(temp.path(), automatic);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::InferredMappingModel);
    // Opening with version 1 and no options works only if the failed attempt left the file in its
    // first version.
    EXPECT_FALSE(Coordinator::create(makeChatModel(1))->addPersistentStore(temp.path()));
}

TEST(StoreCoordinator, ExplicitMigrationFromARenamedBackup)
{
    TempStore temp;
    const QString path = temp.path();
    const QString old = path + QStringLiteral(".old");
    // The store holds a retired module's entities as well; the source model names only the
    // chats, so the retired rows are dropped.
    auto written = Model::modelByMergingModels({makeChatModel(1), wallModel()});
    // The merged model is the one the file is written with, so its recorded hashes include the
    // wall entity, and the check on the backup compares against this model.
    ASSERT_TRUE(written);
    const QStringList uris = writeVersion1(path, written.value);
    {
        // The block closes this coordinator before the file is moved away.
        auto context = Context::create(openCoordinator(written.value, path));
        context->insertNewObjectForEntityForName(QStringLiteral("WallPost"));
        ASSERT_FALSE(context->save());
    }
    // The move frees the original path, so the migration reads from the backup and writes to a
    // separate file. This is why the backup can be compared with its first state afterwards.
    ASSERT_FALSE(StoreFiles::move(path, old));
    MigrationManager manager(makeChatModel(1), makeChatModel(2));
    ASSERT_FALSE(manager.migrateStore(old, path));

    auto coordinator = openCoordinator(makeChatModel(2), path); // no migration needed
    auto context = Context::create(coordinator);
    EXPECT_EQ(context->countForFetchRequest(FetchRequest(kMessage)).value, 2);
    auto chat = context->existingObjectWithID(context->managedObjectIDForURIRepresentation(uris[0]));
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat.value->countForKey(QStringLiteral("interlocutors")), 1);
    // The backup is left as it was.
    auto backup = Coordinator::metadataForPersistentStoreAtPath(old);
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup.value.value(kStoreModelVersionHashesKey).toMap(), written.value->entityVersionHashesByName());

    // A source model that does not match the store is refused and nothing is written.
    const QString elsewhere = temp.path(QStringLiteral("elsewhere.db"));
    // The backup still holds version 1, so version 2 as the source does not match it. The mismatch
    // must be found before the destination is created.
    auto refused = MigrationManager(makeChatModel(2), makeChatModel(3)).migrateStore(old, elsewhere);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, ErrorCode::MigrationMissingSourceModel);
    EXPECT_FALSE(StoreFiles::exists(elsewhere));
}

TEST(StoreCoordinator, ADamagedFileIsMovedAsideAndAnotherStoreMade)
{
    TempStore temp;
    const QString path = temp.path();
    {
        // The inner block closes the file, so the 4096 bytes are written out before the
        // coordinator looks at them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    auto coordinator = Coordinator::create(makeChatModel());
    // This call fails although it clears the way: it moves the damaged file aside and reports
    // where it went. The coordinator is left without a store until the caller tries again, and
    // that second call finds no file and starts a new one.
    auto error = coordinator->addPersistentStore(path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::FileReadCorruptFile);
    const QString movedTo = error->userInfo.value(kMovedToPathKey).toString();
    ASSERT_FALSE(movedTo.isEmpty());
    EXPECT_TRUE(movedTo.startsWith(path + QStringLiteral(".corrupt-")));
    QFile moved(movedTo);
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray(4096, 'x')); // kept, not deleted
    EXPECT_FALSE(coordinator->hasPersistentStore());
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_FALSE(coordinator->addPersistentStore(path)); // a new, empty store
    auto context = Context::create(coordinator);
    context->insertNewObjectForEntityForName(kChat);
    EXPECT_FALSE(context->save());
}

TEST(StoreCoordinator, AStoreThatCannotBeOpenedIsAnErrorAndSavesReportIt)
{
    TempStore temp;
    auto coordinator = Coordinator::create(makeChatModel());
    // The folders on this path do not exist. They are not created on the way, and the open fails.
    auto error = coordinator->addPersistentStore(temp.path(QStringLiteral("missing/folder/x.db")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::PersistentStoreOpen);
    auto context = Context::create(coordinator);
    context->insertNewObjectForEntityForName(kChat);
    // The earlier failure does not stop insertions. It turns up again at the save, as a missing
    // store.
    auto saved = context->save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->code, ErrorCode::NoPersistentStore);

    // A database of something else is refused and left alone.
    const QString foreign = temp.path(QStringLiteral("foreign.db"));
    {
        // A valid database file that lacks what a store writes into its own. Unlike the damaged
        // file above, it must stay where it is.
        SqliteDatabase db;
        ASSERT_FALSE(db.open(foreign));
        ASSERT_FALSE(db.exec("CREATE TABLE mine (x)"));
    }
    auto other = Coordinator::create(makeChatModel());
    error = other->addPersistentStore(foreign);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, ErrorCode::PersistentStoreInvalidType);
    SqliteDatabase db;
    ASSERT_FALSE(db.open(foreign));
    // exec() answers an error, so false means that the query ran and the foreign table is still
    // there.
    EXPECT_FALSE(db.exec("SELECT x FROM mine"));
}

TEST(StoreCoordinator, ContextPoolStrategies)
{
    TempStore temp;
    auto model = makeChatModel();
    auto pooled = openCoordinator(model, temp.path());
    EXPECT_EQ(pooled->moContextStrategy(), Coordinator::ContextPool);
    auto first = pooled->newManagedObjectContext();
    auto chat = first->insertNewObjectForEntityForName(kChat); // never saved
    // Releasing empties the context for its next user. The unsaved chat is dropped, and the
    // pointer still held here finds no context behind it.
    pooled->releaseManagedObjectContext(first);
    EXPECT_EQ(pooled->idleContextCount(), 1u);
    EXPECT_EQ(chat->managedObjectContext(), nullptr);
    auto again = pooled->newManagedObjectContext();
    EXPECT_EQ(again, first); // the idle one is handed out again…
    EXPECT_FALSE(again->hasChanges()); // …without what its last user left behind
    EXPECT_EQ(again->persistentStoreCoordinator(), pooled);
    auto second = pooled->newManagedObjectContext();
    EXPECT_NE(second, first); // none idle: a new one
    // Releasing null is accepted and adds nothing: the count below is 2, for the two contexts
    // released after it.
    pooled->releaseManagedObjectContext(nullptr);
    pooled->releaseManagedObjectContext(again);
    pooled->releaseManagedObjectContext(second);
    EXPECT_EQ(pooled->idleContextCount(), 2u);

    auto perRequest = Coordinator::create(model, Coordinator::NewContextPerRequest);
    auto a = perRequest->newManagedObjectContext();
    perRequest->releaseManagedObjectContext(a);
    // The variable a still holds the released context, so its address cannot have been used again
    // and the comparison shows that a separate one was made.
    EXPECT_NE(perRequest->newManagedObjectContext(), a);
    EXPECT_EQ(perRequest->idleContextCount(), 0u);
    // 7 is not one of the strategies used above, and a coordinator given it hands out no context
    // at all.
    EXPECT_EQ(Coordinator::create(model, 7)->newManagedObjectContext(), nullptr);

    // Idle contexts do not keep their coordinator alive.
    std::weak_ptr<Coordinator> weak = pooled;
    // The test's own pointers have to go before the check. After that, nothing but an idle context
    // holding on to the coordinator could keep it from expiring.
    first.reset();
    again.reset();
    second.reset();
    pooled.reset();
    EXPECT_TRUE(weak.expired());
}

TEST(StoreCoordinator, TwoContextsOnTwoThreadsFromAPooledCoordinator)
{
    TempStore temp;
    auto coordinator = openCoordinator(makeChatModel(), temp.path());
    constexpr int kRounds = 20;
    constexpr int kPerRound = 25;
    // Filled by the worker alone and read here only after join(), so it needs no lock. mainIds
    // stays on the main thread throughout.
    QSet<QString> workerIds;
    std::thread worker([&] {
        for (int round = 0; round < kRounds; ++round) {
            auto context = coordinator->newManagedObjectContext();
            for (int i = 0; i < kPerRound; ++i) {
                auto m = context->insertNewObjectForEntityForName(QStringLiteral("ChatsPlainTextMessage"));
                m->setValueForKey(QStringLiteral("worker"), QStringLiteral("body"));
                workerIds.insert(m->objectID().URIRepresentation());
            }
            EXPECT_FALSE(context->save());
            FetchRequest mine(kMessage);
            mine.setPredicate(key(QStringLiteral("body")) == QStringLiteral("worker"));
            // The predicate leaves out what the main thread saves meanwhile, so the number is
            // exact: after the third round, with round at 2, it is 3 * 25 = 75.
            EXPECT_EQ(context->countForFetchRequest(mine).value, (round + 1) * kPerRound);
            coordinator->releaseManagedObjectContext(context);
        }
    });
    // This context is created directly and not taken from the pool. The worker returns its own
    // before asking again, so the pool holds at most one in the end.
    auto main = Context::create(coordinator);
    QSet<QString> mainIds;
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kPerRound; ++i) {
            auto m = main->insertNewObjectForEntityForName(QStringLiteral("ChatsPlainTextMessage"));
            m->setValueForKey(QStringLiteral("main"), QStringLiteral("body"));
            mainIds.insert(m->objectID().URIRepresentation());
        }
        EXPECT_FALSE(main->save());
        // The result is not used. The fetch makes this thread read the file while the worker may
        // be saving to it.
        main->executeFetchRequest(FetchRequest(kMessage));
    }
    worker.join();
    // 20 rounds of 25 messages on each of two threads make 1000, counted by a context that
    // inserted just half of them. The two sets of IDs must also add up to 1000, so no key was
    // given out twice.
    EXPECT_EQ(main->countForFetchRequest(FetchRequest(kMessage)).value, 2 * kRounds * kPerRound);
    EXPECT_EQ(workerIds.size() + mainIds.size(), 2 * kRounds * kPerRound);
    EXPECT_FALSE(workerIds.intersects(mainIds));
    EXPECT_LE(coordinator->idleContextCount(), 1u);
}

// Users of one file share its coordinator, but not one whose store was refused: the next user
// tries the file again with its own options and is told of its own failure.
TEST(StoreCoordinator, AFileIsSharedOnlyOnceItsStoreIsOpen)
{
    TempStore temp;
    const QStringList uris = writeVersion1(temp.path());
    // The file, the model version and the strategy are the same for every call. What a user gets
    // therefore depends on its options and on whether the file already has an open store.
    const auto open = [&](const StoreOptions& options, std::optional<fnd::Error>& error) {
        return Coordinator::forStoreFile(temp.path(), makeChatModel(2), options, Coordinator::ContextPool, &error);
    };
    std::optional<fnd::Error> error;
    const auto refused = open({}, error);
    ASSERT_TRUE(error);
    ASSERT_FALSE(refused->hasPersistentStore());

    error.reset();
    const auto refusedAgain = open({}, error);
    // The first coordinator is still held, so a different pointer means that the file was tried
    // again and not that an address was reused.
    EXPECT_NE(refusedAgain, refused);
    EXPECT_TRUE(error) << "a user of the file is told why it has no store";

    error.reset();
    // With the migration options the same file opens, even though the two refused coordinators
    // still exist.
    const auto migrated = open(StoreOptions{true, true, {}}, error);
    EXPECT_FALSE(error);
    ASSERT_TRUE(migrated->hasPersistentStore());
    auto context = Context::create(migrated);
    EXPECT_TRUE(context->objectWithID(context->managedObjectIDForURIRepresentation(uris[0])));

    error.reset();
    // These are the empty options that were refused twice before. They now succeed because the
    // store is already open and its coordinator is shared, so no migration is needed.
    EXPECT_EQ(open({}, error), migrated);
    EXPECT_FALSE(error);
}

TEST(StoreCoordinator, TwoCoordinatorsOnOneFileHandOutDistinctKeys)
{
    TempStore temp;
    auto model = makeChatModel();
    auto one = Context::create(openCoordinator(model, temp.path()));
    auto two = Context::create(openCoordinator(model, temp.path()));
    for (int i = 0; i < 50; ++i) {
        // Both contexts insert before either saves, so neither can avoid the other's key by
        // looking at saved rows. A key handed out twice would make a save fail or leave fewer than
        // 50 + 50 = 100 chats.
        one->insertNewObjectForEntityForName(kChat);
        two->insertNewObjectForEntityForName(kChat);
        ASSERT_FALSE(one->save());
        ASSERT_FALSE(two->save());
    }
    EXPECT_EQ(one->countForFetchRequest(FetchRequest(kChat)).value, 100);
}

} // namespace store::tests

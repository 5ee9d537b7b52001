/*
 * Checks how a profile opens its own store file against the model built from the registered
 * modules: plain opening, migration from an older model, and a store that cannot be used. Most
 * tests write a store file directly with chosen declarations, then register modules, then open the
 * file through a new QXProfile and read records before looking at its flags. The order matters:
 * the difference between the model on disk and the registered one is what makes a migration. The
 * root manager and the profile manager are shared by the helpers, so a helper may add a profile
 * record as a side effect.
 */
#include "tests/accounts/AccountsTestSupport.h"

#include "accounts/QXPLWallDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"

#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Errors.h"
#include "platform/store/StoreFiles.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/WriteRetry.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"

#include <QFileInfo>

namespace accounts_test {
namespace {

class ProfileStoreTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The profile manager is built on the root manager, so the root comes first; queued events
        // are then run so that nothing left over from starting up runs inside a test body.
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        qxtest::drainEvents();
    }

    // A store written directly with these module models, holding one record of `entity`.
    void writeStore(qint64 identifier, const std::vector<std::function<void(store::Model&)>>& declarations,
                    const QString& entity, const QVariantMap& values)
    {
        auto model = store::Model::create();
        for (const auto& declare : declarations)
            declare(*model);
        // These store calls return an error that is empty on success, so ASSERT_FALSE means "no
        // error". A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_FALSE(model->finalize());
        auto coordinator = store::Coordinator::create(model);
        // The path is the one the profile with this identifier will use itself, so the file is
        // found in place at the next opening.
        ASSERT_FALSE(coordinator->addPersistentStore(QXProfile::persistentStoreURLWithIdentifier(identifier).toLocalFile()));
        auto context = store::Context::create(coordinator);
        auto record = context->insertNewObjectForEntityForName(entity);
        for (auto it = values.begin(); it != values.end(); ++it)
            record->setValueForKey(it.value(), it.key());
        ASSERT_FALSE(context->save());
    }

    // Returns the manager's profile, making the record first if there is none. The record is
    // created through the root manager, so the manager has to reload before it is asked again.
    std::shared_ptr<QXProfile> profile(qint64 identifier)
    {
        if (!manager->profileWithId(identifier)) {
            root->createProfileForIdentifier(identifier);
            manager->reloadData();
        }
        return manager->profileWithId(identifier);
    }

    // A fresh object for the profile record, so the store is opened again.
    std::shared_ptr<QXProfile> reopened(qint64 identifier)
    {
        // The new object shares the model record with the manager's object, so identifier and
        // store path stay the same while the migration flag and the opening error start afresh.
        return QXProfile::initWithModelProfileManager(profile(identifier)->model(), manager);
    }

    // The request names only an entity, with no filter and no sort order, so a test expecting
    // several records has to sort what it reads.
    static std::vector<store::ObjectPtr> fetchAll(QXProfile& profile, const QString& entity)
    {
        return profile.managedObjectContext()->executeFetchRequest(store::FetchRequest(entity)).objects;
    }

    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
};

// Writes one note into each of two profiles and reads back only the second. If both shared a
// store, two notes would be found there instead of the single "note 2".
TEST_F(ProfileStoreTest, EachProfileKeepsItsStoreUnderItsIdentifier)
{
    QXModuleDataModelRegistry::setModules({notesModule(QStringLiteral("QXNotesDataModel_1_1")), todoModule()});
    for (qint64 identifier : {1, 2}) {
        auto context = profile(identifier)->managedObjectContext();
        auto note = context->insertNewObjectForEntityForName(QStringLiteral("NotesNote"));
        note->setValueForKey(QStringLiteral("note %1").arg(identifier), QStringLiteral("text"));
        ASSERT_FALSE(context->save());
    }
    EXPECT_TRUE(QFileInfo::exists(documentsPath(QStringLiteral("1.profdb"))));
    EXPECT_TRUE(QFileInfo::exists(documentsPath(QStringLiteral("2.profdb"))));

    const auto again = reopened(2);
    const auto notes = fetchAll(*again, QStringLiteral("NotesNote"));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->stringForKey(QStringLiteral("text")), QStringLiteral("note 2"));
    // The file was written with the same modules that now read it, so there is nothing to migrate.
    EXPECT_FALSE(again->databaseMigrated());
    EXPECT_FALSE(QFileInfo::exists(again->persistentStorePlistURL().toLocalFile())) << "no migration, no version file";

    const auto model = again->persistentStoreCoordinator()->managedObjectModel();
    EXPECT_EQ(model->entitiesForConfiguration(QStringLiteral("qx-notes")).size(), 1u);
    EXPECT_EQ(model->entitiesForConfiguration(QStringLiteral("qx-todo")).size(), 1u);
}

// The notes entity is written with the 1_0 declaration and read with 1_1, whose hash differs, so
// the first opening migrates and the second must find the file already up to date.
TEST_F(ProfileStoreTest, AStoreOfAnOlderModuleModelMigratesOnceAndKeepsItsData)
{
    writeStore(1, {declareNotes10, declareTodo10}, QStringLiteral("NotesNote"), {{QStringLiteral("text"), QStringLiteral("stara")}});
    QXModuleDataModelRegistry::setModules({notesModule(QStringLiteral("QXNotesDataModel_1_1")), todoModule()});

    auto first = reopened(1);
    const auto notes = fetchAll(*first, QStringLiteral("NotesNote"));
    EXPECT_TRUE(first->databaseMigrated());
    EXPECT_FALSE(first->storeOpeningError());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->stringForKey(QStringLiteral("text")), QStringLiteral("stara"));
    // The record was written without a value for "pinned"; after the migration it reads as false.
    EXPECT_FALSE(notes.front()->boolForKey(QStringLiteral("pinned")));
    // Migration leaves the earlier store beside the new one under the suffix ".old".
    EXPECT_TRUE(store::StoreFiles::exists(first->persistentStoreURL().toLocalFile() + QStringLiteral(".old")));

    // The version file exists only after a migration. It has to name both the module's controller
    // and the model the store was brought to.
    QFile versions(first->persistentStorePlistURL().toLocalFile());
    ASSERT_TRUE(versions.open(QIODevice::ReadOnly));
    const QByteArray plist = versions.readAll();
    EXPECT_TRUE(plist.contains("QXNotesModuleController"));
    EXPECT_TRUE(plist.contains("QXNotesDataModel_1_1"));

    // Lets go of the first object before the same file is opened again, so the second opening
    // works from what is on disk.
    first.reset();
    const auto second = reopened(1);
    EXPECT_EQ(fetchAll(*second, QStringLiteral("NotesNote")).size(), 1u);
    EXPECT_FALSE(second->databaseMigrated()) << "the next opening needs no migration";
}

// The same store at a start while nothing can be written: its records are read, migrated, with
// what the user adds meanwhile; once there is room the file is migrated and all of it written.
TEST_F(ProfileStoreTest, AStoreOfAnOlderModuleModelIsReadAtAStartOnAFullDiskAndMigratedOnceThereIsRoom)
{
    writeStore(1, {declareNotes10, declareTodo10}, QStringLiteral("NotesNote"), {{QStringLiteral("text"), QStringLiteral("stara")}});
    QXModuleDataModelRegistry::setModules({notesModule(QStringLiteral("QXNotesDataModel_1_1")), todoModule()});
    // Sorted, because the fetch has no order and the result is compared with a fixed list.
    const auto texts = [](QXProfile& profile) {
        QStringList read;
        for (const auto& note : fetchAll(profile, QStringLiteral("NotesNote")))
            read << note->stringForKey(QStringLiteral("text"));
        read.sort();
        return read;
    };
    const QStringList both{QStringLiteral("nowa"), QStringLiteral("stara")};
    // The limit applies to a whole process, so the limited part runs in a child. Its faults come
    // back as one joined string, which is empty when all went well.
    const QString answer = qxtest::inChildProcess([&]() -> QString {
        // Retries wait on this clock, so the test moves it by hand instead of sleeping.
        fnd::ScopedManualClock clock;
        QStringList faults;
        // Declared outside the limited block so that the same open profile, with its unsaved note,
        // is still there when writing becomes possible.
        std::shared_ptr<QXProfile> opened;
        {
            qxtest::FileSizeLimit full(0);
            opened = reopened(1);
            if (texts(*opened) != QStringList{QStringLiteral("stara")})
                faults << QStringLiteral("the store reads as: ") + texts(*opened).join(QLatin1Char(','));
            const auto context = opened->managedObjectContext();
            context->insertNewObjectForEntityForName(QStringLiteral("NotesNote"))->setValueForKey(QStringLiteral("nowa"), QStringLiteral("text"));
            if (texts(*opened) != both)
                faults << QStringLiteral("with the new note it reads as: ") + texts(*opened).join(QLatin1Char(','));
            // The result is ignored on purpose: nothing can be written under the limit. The note
            // has to stay in the context as a pending change.
            context->save();
            // Moves past the longest delay while the limit still holds, so a retry comes due with
            // no room to write.
            clock->advance(fnd::WriteRetry::kLongestDelay);
        }
        // The limit ended with the block above. Each step is one longest retry delay, whatever the
        // loop variable is called, and two steps give retries that depend on one another time to
        // come due.
        for (int minute = 0; minute < 2; ++minute)
            clock->advance(fnd::WriteRetry::kLongestDelay);
        qxtest::drainEvents();
        // Both have to hold: no change left in the context, and no writer anywhere still waiting
        // to try again.
        if (opened->managedObjectContext()->hasChanges() || fnd::WriteRetry::anyFailing())
            faults << QStringLiteral("not written once there was room");
        return faults.join(QStringLiteral("; "));
    });
    EXPECT_EQ(answer, QString());
    // The parent opens the file the child left. Both notes with no migration show that the child
    // brought the file itself up to date, not just its view in memory.
    const auto again = reopened(1);
    EXPECT_EQ(texts(*again), both);
    EXPECT_FALSE(again->databaseMigrated()) << "migrated already";
}

TEST_F(ProfileStoreTest, RetiredWallRecordsAreDroppedAndANewModuleStartsEmpty)
{
    // Copies the wall's entities and their attributes, not relationships, into the model being
    // written, so the file holds records that neither registered module declares.
    const auto declareWall = [](store::Model& model) {
        auto wall = QXPLWallDataModel::dataModel().currentModel();
        for (const store::Entity* entity : wall->entities()) {
            auto& declared = model.addEntity(entity->name());
            for (const store::Attribute& attribute : entity->declaredAttributes())
                declared.addAttribute(attribute);
        }
    };
    writeStore(1, {declareNotes11, declareWall}, QStringLiteral("PLWallEvent"), {{QStringLiteral("text"), QStringLiteral("ściana")}});
    QXModuleDataModelRegistry::setModules({notesModule(QStringLiteral("QXNotesDataModel_1_1")), todoModule()});

    const auto opened = reopened(1);
    ASSERT_TRUE(opened->managedObjectContext());
    EXPECT_TRUE(opened->databaseMigrated());
    const auto model = opened->persistentStoreCoordinator()->managedObjectModel();
    EXPECT_FALSE(model->entityNamed(QStringLiteral("PLWallEvent")));
    EXPECT_TRUE(fetchAll(*opened, QStringLiteral("TodoItem")).empty());
    EXPECT_TRUE(opened->persistentStoreCoordinator()->hasPersistentStore());
}

TEST_F(ProfileStoreTest, HashesMatchWhenEveryEntityOfTheModelIsThere)
{
    auto notes = store::Model::create();
    declareNotes11(*notes);
    notes->finalize();
    auto both = store::Model::create();
    declareNotes11(*both);
    declareTodo10(*both);
    both->finalize();
    auto older = store::Model::create();
    declareNotes10(*older);
    older->finalize();

    const QVariantMap hashes = both->entityVersionHashesByName();
    EXPECT_EQ(QXProfile::matchingHashesBetweenModelAndHashes(*notes, hashes), 1) << "more stored entities than the model";
    EXPECT_EQ(QXProfile::matchingHashesBetweenModelAndHashes(*both, hashes), 2);
    EXPECT_EQ(QXProfile::matchingHashesBetweenModelAndHashes(*older, hashes), -1) << "a hash differs";
    EXPECT_EQ(QXProfile::matchingHashesBetweenModelAndHashes(*both, older->entityVersionHashesByName()), -1)
        << "an entity is missing";
}

TEST_F(ProfileStoreTest, AStoreThatCannotBeOpenedIsReportedAndKeptAside)
{
    // Records of a model no module carries: nothing to migrate from.
    const auto declareForeign = [](store::Model& model) {
        model.addEntity(QStringLiteral("ForeignThing")).addAttribute(QStringLiteral("x"), store::AttributeType::String);
    };
    writeStore(1, {declareForeign}, QStringLiteral("ForeignThing"), {{QStringLiteral("x"), QStringLiteral("cenne")}});
    // And a second profile whose file is damaged.
    {
        // A block of one repeated letter has no SQLite header, so it cannot be read as a database.
        // The inner scope closes the file before a profile opens it.
        QFile damaged(QXProfile::persistentStoreURLWithIdentifier(2).toLocalFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'z'));
    }
    QXModuleDataModelRegistry::setModules({notesModule(QStringLiteral("QXNotesDataModel_1_1"))});

    for (qint64 identifier : {1, 2}) {
        const auto opened = reopened(identifier);
        // Even after a failed opening the profile must offer a context; the failure is told only
        // through storeOpeningError().
        ASSERT_TRUE(opened->managedObjectContext());
        ASSERT_TRUE(opened->storeOpeningError()) << identifier;
        const QString movedTo = opened->storeOpeningError()->userInfo.value(store::kMovedToPathKey).toString();
        EXPECT_TRUE(QFileInfo::exists(movedTo)) << identifier;
        // Only the first file held a readable record to look for; the second was never a database.
        if (identifier == 1) {
            EXPECT_TRUE(storeFilesContain(movedTo, QStringLiteral("cenne"))) << "the records are kept aside";
        }
        EXPECT_TRUE(opened->persistentStoreCoordinator()->hasPersistentStore()) << "a new store in its place";
        // Starting a new store in place of the old one does not count as a migration.
        EXPECT_FALSE(opened->databaseMigrated());
    }
}

} // namespace
} // namespace accounts_test

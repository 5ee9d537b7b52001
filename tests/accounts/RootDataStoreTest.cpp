/*
 * Exercises the root data manager, which keeps the profiles and the module catalog in one store
 * and merges JSON catalogs into it. Each test plays application starts by making a
 * QXRootDataManager, often with a QXProfileManager on top, dropping both and making them again
 * over the same files. A catalog or a damaged store has to be on disk before open(), since it is
 * read there. The later tests cover what a catalog may change in existing records and what happens
 * when the catalog or the store cannot be read or written.
 */
#include "tests/accounts/AccountsTestSupport.h"

#include "accounts/QXMessageModel.h"
#include "accounts/QXPersistentStoreCoordinator.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/catalog/QXBundleModel.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModuleNotificationConditionModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "accounts/catalog/QXPackagesArrayModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Context.h"
#include "platform/store/SqliteDatabase.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace accounts_test {
namespace {

class RootDataStoreTest : public AccountsTest {
protected:
    // Each call stands for one start of the application. Release the previous manager first if the
    // test means a restart.
    std::shared_ptr<QXRootDataManager> open() { return std::make_shared<QXRootDataManager>(); }

    // Puts a catalog where the manager looks for one, in place of the bundled one. The file is
    // closed on return, so a following open() reads all of it.
    void writeCatalog(const QByteArray& json) const
    {
        QFile file(QXRootDataManager::webDefaultsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
};

TEST_F(RootDataStoreTest, FirstRunCreatesTheStoreAndOneActiveProfileFromTheTemplate)
{
    // Has to be asked before open(), because opening creates the store that ends the first run.
    EXPECT_TRUE(QXRootDataManager::isApplicationRunningForFirstTime());
    auto root = open();
    EXPECT_FALSE(QXRootDataManager::isApplicationRunningForFirstTime());
    EXPECT_FALSE(root->storeError());
    ASSERT_EQ(root->modules()->items().size(), 8u); // the bundled catalog
    EXPECT_TRUE(root->modules()->moduleForScheme(QStringLiteral("qx-contacts")));
    EXPECT_FALSE(root->modules()->moduleForScheme(QStringLiteral("qx-nothing")));

    // The first profile appears when the profile manager is built, filled from the catalog's
    // template: six toolbox entries, editable and active.
    auto manager = QXProfileManager::initWithRootDataManager(root);
    ASSERT_EQ(manager->profiles().size(), 1u);
    const auto first = manager->profiles().front();
    EXPECT_EQ(first->identifier(), 1);
    EXPECT_EQ(manager->activeProfile(), first);
    EXPECT_TRUE(first->isEditable());
    const auto toolbox = first->model()->toolboxModules();
    ASSERT_EQ(toolbox.size(), 6u);
    // A toolbox entry names its module by identifier; a null module here would mean that the
    // identifier was never resolved to a catalog record.
    for (const auto& entry : toolbox)
        EXPECT_TRUE(entry->module()) << "each toolbox entry is bound to its catalog module";

    // Reopened: the same single profile, no second one.
    manager.reset();
    // Both are dropped, manager first, so that the next pair reads everything from the file.
    root.reset();
    root = open();
    manager = QXProfileManager::initWithRootDataManager(root);
    ASSERT_EQ(manager->profiles().size(), 1u);
    EXPECT_EQ(manager->activeProfile()->identifier(), 1);
    EXPECT_EQ(manager->activeProfile()->model()->toolboxModules().size(), 6u);
}

TEST_F(RootDataStoreTest, CreatingAProfileTwiceForOneIdentifierGivesOneRecord)
{
    auto root = open();
    const auto first = root->createProfileForIdentifier(4);
    const auto second = root->createProfileForIdentifier(4);
    ASSERT_TRUE(first);
    // The same object is expected, not just an equal one: the second call finds the record instead
    // of inserting another.
    EXPECT_EQ(first, second);
    // Counted over the whole list, since a lookup by identifier would return one record even if
    // there were two.
    int withFour = 0;
    for (const auto& profile : root->profileManager()->profiles())
        withFour += profile->identifierValue() == 4 ? 1 : 0;
    EXPECT_EQ(withFour, 1);
    EXPECT_EQ(root->profileForIdentifier(4), first);
    // Looking up an unknown identifier gives null and creates nothing.
    EXPECT_FALSE(root->profileForIdentifier(9));
}

TEST_F(RootDataStoreTest, SaveAnnouncesItselfBeforeWritingEvenWhenTheWriteFails)
{
    auto root = open();
    const auto profile = root->createProfileForIdentifier(2);
    const QString path = QXRootDataManager::rootDataStorePath();

    // What another reader of the file sees of the profile's name.
    const auto storedName = [&] {
        // A separate connection sees only what has been committed, so this tells whether the write
        // had happened when the notice arrived.
        store::SqliteDatabase db;
        EXPECT_FALSE(db.open(path, store::SqliteDatabase::OpenMode::ReadWrite));
        auto* row = db.prepare("SELECT name FROM t_ProfileModel WHERE identifier = 2");
        // "(none)" stands for no row, or for a query that could not be prepared, as after the
        // table is dropped. A row whose name is not set gives an empty string instead.
        return row && row->step() == 100 /* SQLITE_ROW */ ? row->columnText(0) : QStringLiteral("(none)");
    };

    QStringList seen;
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    fnd::ObserverRegistration observing(center, center.addObserver(QXRootDataManagerWillSaveNotification, root.get(),
                                                                   [&](const fnd::Notification&) { seen << storedName(); }));
    profile->setValueForKey(QStringLiteral("Ala"), QStringLiteral("name"));
    root->save();
    // At the time of the notice the row is already there, since the result is not "(none)", but
    // its name is still empty: "Ala" reaches the file only afterwards.
    EXPECT_EQ(seen, QStringList{QString()});
    EXPECT_EQ(storedName(), QStringLiteral("Ala"));

    // The profiles' table disappears under the manager: the write fails, the notice still comes first.
    {
        store::SqliteDatabase db;
        ASSERT_FALSE(db.open(path, store::SqliteDatabase::OpenMode::ReadWrite));
        // Dropped through a second connection, so the manager learns of it only when its own write
        // fails.
        ASSERT_FALSE(db.exec("DROP TABLE t_ProfileModel"));
    }
    seen.clear();
    profile->setValueForKey(QStringLiteral("Ola"), QStringLiteral("name"));
    root->save();
    // Only the number of notices matters now; with the table gone there is no name to read.
    EXPECT_EQ(seen.size(), 1);
    EXPECT_FALSE(root->saveToStore());
    // A failed save must keep the changes in the context, or the name "Ola" would be lost without
    // a later chance to write it.
    EXPECT_TRUE(root->managedObjectContext()->hasChanges());
}

TEST_F(RootDataStoreTest, PooledCoordinatorHandsOutAnIdleContextBeforeMakingOne)
{
    // Handing out contexts needs no store, so an empty model is enough. Pooling is the strategy
    // when none is named.
    auto coordinator = QXPersistentStoreCoordinator::initWithManagedObjectModel(store::Model::create());
    ASSERT_EQ(coordinator->moContextStrategy(), QXPersistentStoreCoordinator::QXContextPool);
    auto first = coordinator->newManagedObjectContext();
    auto second = coordinator->newManagedObjectContext();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    coordinator->releaseManagedObjectContext(first);
    // Releasing null must not put an entry into the pool; the next request still has to give back
    // the first context.
    coordinator->releaseManagedObjectContext(nullptr);
    EXPECT_EQ(coordinator->newManagedObjectContext(), first) << "the idle context is handed out again";
    // The line above took the only idle context out again, so the pool is empty at this point.
    EXPECT_NE(coordinator->newManagedObjectContext(), first) << "none idle: a new one";

    auto perRequest = QXPersistentStoreCoordinator::initWithManagedObjectModelManagedObjectContextStrategy(
        store::Model::create(), QXPersistentStoreCoordinator::QXNewContextPerRequest);
    auto made = perRequest->newManagedObjectContext();
    perRequest->releaseManagedObjectContext(made);
    // The variable still holds the released context, so its address cannot be reused and a
    // different pointer really means a different context.
    EXPECT_NE(perRequest->newManagedObjectContext(), made);
    auto unknown = QXPersistentStoreCoordinator::initWithManagedObjectModelManagedObjectContextStrategy(
        store::Model::create(), 7);
    // 7 names no strategy; the coordinator is still made, but it hands out no context.
    EXPECT_FALSE(unknown->newManagedObjectContext());
}

// The template below carries another identifier, login, password and authorization along with a
// name and a toolbox. Only the name and the toolbox may reach the existing profile.
TEST_F(RootDataStoreTest, ACatalogTemplateNeverChangesWhoAnExistingProfileIs)
{
    auto root = open();
    const auto profile = root->createProfileForIdentifier(3);
    profile->setValueForKey(QStringLiteral("12345"), QStringLiteral("qxIdentifier"));
    profile->setValueForKey(QStringLiteral("hasło"), QStringLiteral("qxPassword"));
    profile->setValueForKey(true, QStringLiteral("authorized"));
    root->save();

    root->updateWithJSON(R"({"profile": {"ver": 9, "id": 77, "qx_id": "666", "qx_pass": "x", "authorized": false,
                             "name": "Z szablonu", "toolbox_modules": [{"mid": 1, "order": 1, "location": 0}]}})");
    EXPECT_EQ(profile->identifierValue(), 3);
    EXPECT_EQ(profile->qxIdentifier(), QStringLiteral("12345"));
    EXPECT_EQ(profile->qxPassword(), QStringLiteral("hasło"));
    EXPECT_TRUE(profile->authorized());
    // The name had not been set, so the template may fill it; a name already held would stay, as
    // the restart test shows.
    EXPECT_EQ(profile->name(), QStringLiteral("Z szablonu"));
    EXPECT_EQ(profile->toolboxModules().size(), 1u);
    // New profiles are filled from the same template, without its identity either.
    EXPECT_EQ(root->profileToolboxTemplate().value(QStringLiteral("id")).toInt(), 77);
    // The stored template keeps its identity fields as received. They are taken out by
    // templateWithoutIdentity(), not when the catalog is read.
    EXPECT_FALSE(QXProfileModel::templateWithoutIdentity(root->profileToolboxTemplate()).contains(QStringLiteral("qx_pass")));
}

// The template offers empty or default values for the very fields set below. If a start applied it
// over the record, the name would turn empty again and the status would go from 33 back to 2.
TEST_F(RootDataStoreTest, RestartsKeepWhatTheUserTheServerAndTheQueuePutIntoAProfile)
{
    // A template like the bundled one, offering empty and default values for everything.
    writeCatalog(R"({"profile": {"ver": 1, "editable": true, "name": "", "email": "", "status_code": 2,
                                 "status_description": "", "attributes": {}, "messages": [],
                                 "toolbox_modules": []}})");
    auto root = open();
    auto manager = QXProfileManager::initWithRootDataManager(root);
    const auto record = manager->activeProfile()->model();
    ASSERT_EQ(record->int64ForKey(QStringLiteral("statusCode")), 2) << "a new profile is filled from the template";
    record->setValueForKey(QStringLiteral("Ala"), QStringLiteral("name"));
    record->setValueForKey(QStringLiteral("ala@example.pl"), QStringLiteral("email"));
    record->setValueForKey(33, QStringLiteral("statusCode"));
    record->setValueForKey(QStringLiteral("w pracy"), QStringLiteral("statusDescription"));
    // The opposite of the template's value, so a template applied again would show here as well.
    record->setValueForKey(false, QStringLiteral("editable"));
    // Values go through fromUtf8 because "Gdańsk" is not plain ASCII; the names are, so Latin-1 is
    // enough for them.
    for (const auto& [name, value] : {std::pair{"age", "31"}, {"city", "Gdańsk"}, {"_AvatarVersion", "4"}})
        record->setAttributeValueForName(QString::fromUtf8(value), QLatin1String(name));
    // Queues one message through the versioned update. The dictionary has only that key, and the
    // fields set above have to stay as they are.
    record->versionedSetWithDictionary({{QStringLiteral("messages"),
                                         QVariantList{QVariantMap{{QStringLiteral("from"), 10},
                                                                  {QStringLiteral("send_time"), 1000.5},
                                                                  {QStringLiteral("seq_number"), 1},
                                                                  {QStringLiteral("plain_text"), QStringLiteral("czeka")}}}}});
    root->save();

    // Two restarts, because the second reads what the first may have written back; a loss or a
    // doubled message that arises only then would be missed by a single one.
    for (int restart = 0; restart < 2; ++restart) {
        manager.reset();
        root.reset();
        root = open();
        manager = QXProfileManager::initWithRootDataManager(root);
        const auto kept = manager->activeProfile()->model();
        EXPECT_EQ(kept->name(), QStringLiteral("Ala"));
        EXPECT_EQ(kept->email(), QStringLiteral("ala@example.pl"));
        EXPECT_EQ(kept->int64ForKey(QStringLiteral("statusCode")), 33);
        EXPECT_EQ(kept->stringForKey(QStringLiteral("statusDescription")), QStringLiteral("w pracy"));
        EXPECT_FALSE(kept->editable());
        for (const auto& [name, value] : {std::pair{"age", "31"}, {"city", "Gdańsk"}, {"_AvatarVersion", "4"}})
            EXPECT_EQ(kept->attributeValueForName(QLatin1String(name)).toString(), QString::fromUtf8(value)) << name;
        // The template's empty message list must neither clear the queue nor may a restart add the
        // message again.
        ASSERT_EQ(kept->messages().size(), 1u) << "restart " << restart;
        EXPECT_EQ(kept->messages().front()->plainText(), QStringLiteral("czeka"));
    }

    // What the profile lacks, a template still gives; what it holds it keeps.
    const auto record2 = manager->activeProfile()->model();
    // The first message has the sender 10, time 1000.5 and number 1 of the queued one, so it
    // counts as the same and "czeka" stays over "inny". The second is new and is added. Attributes
    // merge by name likewise: "city" is held and kept, "gender" is missing and taken, and "age",
    // which the template does not mention, remains.
    root->updateWithJSON(R"({"profile": {"ver": 2, "name": "Szablon", "status_flags": 64,
        "attributes": {"city": "Radom", "gender": "1"},
        "messages": [{"from": 10, "send_time": 1000.5, "seq_number": 1, "plain_text": "inny"},
                     {"from": 11, "send_time": 2000, "seq_number": 1, "plain_text": "powitanie"}]}})");
    EXPECT_EQ(record2->name(), QStringLiteral("Ala"));
    EXPECT_EQ(record2->int64ForKey(QStringLiteral("statusFlags")), 64);
    EXPECT_EQ(record2->attributeValueForName(QStringLiteral("city")).toString(), QStringLiteral("Gdańsk"));
    EXPECT_EQ(record2->attributeValueForName(QStringLiteral("gender")).toString(), QStringLiteral("1"));
    EXPECT_EQ(record2->attributeValueForName(QStringLiteral("age")).toString(), QStringLiteral("31"));
    QStringList texts;
    for (const auto& message : record2->messages())
        texts << message->plainText();
    // The messages come in no fixed order, so the texts are sorted before they are compared.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("czeka"), QStringLiteral("powitanie")}));
}

TEST_F(RootDataStoreTest, ModuleStatesSurviveRestartsAndCatalogUpdates)
{
    const QByteArray catalog = R"({"modules": {"ver": 1, "items": [
        {"id": 7, "ver": 1, "scheme": "qx-life", "iphone": {"type": 1}},
        {"id": 8, "ver": 1, "scheme": "qx-mail", "iphone": {"type": 1}}]}})";
    writeCatalog(catalog);
    auto root = open();
    ASSERT_TRUE(root->modules()->moduleForIdentifier(7));
    // The address is stored together with a profile switch count, here 3, and is given back only
    // for the same count.
    root->modules()->moduleForIdentifier(7)->setStateURLWithProfileSwitchCntr(
        QUrl(QStringLiteral("qx-life:/index/event?event_id=7")), 3);
    root->save();

    for (int restart = 0; restart < 2; ++restart) {
        root.reset();
        root = open();
        const auto life = root->modules()->moduleForIdentifier(7);
        ASSERT_TRUE(life) << "restart " << restart;
        EXPECT_EQ(life->stateURLWithProfileSwitchCntr(3), QUrl(QStringLiteral("qx-life:/index/event?event_id=7")))
            << "restart " << restart;
        // Module 8 never had a state; an address here would mean that states leak between modules.
        EXPECT_TRUE(root->modules()->moduleForIdentifier(8)->stateURLWithProfileSwitchCntr(3).isEmpty());
    }
    // A newer catalog keeps the state of a module it still lists.
    root->updateWithJSON(R"({"modules": {"ver": 2, "items": [
        {"id": 7, "ver": 2, "scheme": "qx-life", "iphone": {"type": 1}}]}})");
    EXPECT_EQ(root->modules()->moduleForIdentifier(7)->stateURLWithProfileSwitchCntr(3),
              QUrl(QStringLiteral("qx-life:/index/event?event_id=7")));
    // Asked with 4, the state stored under 3 is not given: it belongs to the time before another
    // switch.
    EXPECT_EQ(root->modules()->moduleForIdentifier(7)->stateURLWithProfileSwitchCntr(4), QUrl());
}

TEST_F(RootDataStoreTest, ACatalogWithAListOfTemplatesBindsThemButLeavesNoTemplate)
{
    // The template comes here as a list under "profiles" instead of one object under "profile".
    // Modules 1, 2 and 3 are a full entry, one with a bundle reference and notifications that
    // cannot be used, and one with no "iphone" part.
    writeCatalog(R"({
        "bundles": {"ver": 1, "items": [{"id": 5, "common": {"name": {"pl": "Pakiet"}}, "iphone": {}}]},
        "modules": {"ver": 1, "items": [
            {"id": 1, "common": {"type": 2, "icon": "wspolna.png", "name": {"pl": "Pierwszy"}},
             "iphone": {"bid": 5, "scheme": "qx-one", "icon": "telefon.png", "notifications": [
                 {"URL": "qx-one:/a", "message": "Hej ${sender.name}", "conditions": [{"keypath": "type", "value": "x", "fixedValue": 1}]},
                 {"URL": "qx-one:/b"}]}},
            {"id": 2, "common": {"type": 1}, "iphone": {"bid": 99, "notifications": 7}},
            {"id": 3, "common": {"type": 1}}]},
        "profiles": [{"ver": 2, "toolbox_modules": [{"mid": 1}], "active_bundles": [{"bid": 5}]}]})");
    auto root = open();
    auto manager = QXProfileManager::initWithRootDataManager(root);
    // A list gives no single template, so the first profile is still created but with an empty
    // toolbox.
    EXPECT_TRUE(root->profileToolboxTemplate().isEmpty());
    EXPECT_TRUE(manager->profiles().front()->model()->toolboxModules().empty());

    ASSERT_EQ(root->modules()->items().size(), 2u) << "an entry without a platform dictionary is not kept";
    const auto one = root->modules()->moduleForIdentifier(1);
    ASSERT_TRUE(one);
    // A value in the platform part wins over the common one, "telefon.png" over "wspolna.png"; the
    // name, given only in the common part, is taken from there.
    EXPECT_EQ(one->icon(), QStringLiteral("telefon.png"));
    EXPECT_EQ(one->name(), QStringLiteral("Pierwszy"));
    ASSERT_TRUE(one->bundle());
    EXPECT_EQ(one->bundle()->name(), QStringLiteral("Pakiet"));
    EXPECT_TRUE(one->isInstalled()) << "a web application is always installed";
    auto rules = one->notifications();
    ASSERT_EQ(rules.size(), 2u);
    // Sorted by address, because the rules come in no fixed order: index 0 is then the rule ending
    // in "/a", which has one condition, and index 1 the one ending in "/b", which has none.
    std::sort(rules.begin(), rules.end(), [](auto& a, auto& b) { return a->URL() < b->URL(); });
    EXPECT_EQ(rules[0]->conditions().size(), 1u);
    EXPECT_EQ(rules[0]->conditions().front()->keypath(), QStringLiteral("type"));
    EXPECT_TRUE(rules[0]->conditions().front()->fixedValue());
    EXPECT_TRUE(rules[1]->conditions().empty());

    const auto two = root->modules()->moduleForIdentifier(2);
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->bundle()) << "an identifier naming no record is skipped";
    // The catalog has the number 7 where a list belongs; it is read as no notifications, and the
    // module itself is kept.
    EXPECT_TRUE(two->notifications().empty());
    // Module 2 has type 1, not the web type 2 of module 1, so it is not taken as installed without
    // further evidence.
    EXPECT_FALSE(two->isInstalled());
    EXPECT_FALSE(root->areOthersApplicationsInstalled());

    const QJsonValue bundled = QJsonDocument::fromJson(root->readJSONFromFile()).object();
    EXPECT_TRUE(root->validateProfilerJSON(bundled));
    // Validation looks at the kind of value as well as the key: "modules" with a number in place
    // of a dictionary is refused.
    EXPECT_FALSE(root->validateProfilerJSON(QJsonObject{{QStringLiteral("modules"), 1}}));
}

// The JSON breaks off after a key, so nothing of it can be parsed. Both lists must still exist,
// just empty, and a first profile is made without a template.
TEST_F(RootDataStoreTest, StartsWithAnEmptyCatalogWhenTheCatalogIsUnreadable)
{
    writeCatalog("{\"packages\": ");
    auto root = open();
    EXPECT_TRUE(root->modules()->items().empty());
    EXPECT_TRUE(root->packages()->items().empty());
    auto manager = QXProfileManager::initWithRootDataManager(root);
    ASSERT_EQ(manager->profiles().size(), 1u);
    EXPECT_TRUE(manager->profiles().front()->model()->toolboxModules().empty());
}

TEST_F(RootDataStoreTest, ADamagedStoreIsReportedAndKeptAsideNotReplacedSilently)
{
    // Kept in a variable so that the file set aside can be compared with it byte for byte.
    const QByteArray garbage(8192, 'x');
    {
        QFile file(QXRootDataManager::rootDataStorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    auto root = open();
    ASSERT_TRUE(root->storeError());
    // The error itself says where the damaged file went; without that path nobody could find it
    // again.
    const QString movedTo = root->storeError()->userInfo.value(QStringLiteral("MovedToPath")).toString();
    ASSERT_FALSE(movedTo.isEmpty());
    QFile kept(movedTo);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);

    // The new store works.
    auto manager = QXProfileManager::initWithRootDataManager(root);
    ASSERT_EQ(manager->profiles().size(), 1u);
    // One more start shows that the replacement was really written: no error this time, and the
    // single profile is found rather than made a second time.
    manager.reset();
    root.reset();
    root = open();
    EXPECT_FALSE(root->storeError());
    EXPECT_EQ(root->profiles().size(), 1u);
}

// A store that is whole but cannot be written while it is opened (a file-size limit below what
// its journal needs, a full disk) is not damaged: it stays where it is, read meanwhile (its
// catalog there, no empty store in its place) and waiting to be written; nothing is set aside as
// damaged, and the next start with room opens the same store with everything in it. (Without
// profiles, so that the child process asks no keyring.)
TEST_F(RootDataStoreTest, AStoreThatCannotBeWrittenNowStaysWhereItIs)
{
    // Kept outside the block, so it can be compared after the manager that made the store is gone
    // and the file is closed.
    QString identifier;
    {
        auto root = open();
        ASSERT_FALSE(root->storeError());
        identifier = root->persistentStoreCoordinator()->storeIdentifier();
    }
    const QString path = QXRootDataManager::rootDataStorePath();
    // Matches the store's name with any ending, so journals and copies set aside beside it are
    // listed too.
    const auto filesBeside = [&] {
        return QDir(QFileInfo(path).path()).entryList({QFileInfo(path).fileName() + QStringLiteral("*")}, QDir::Files);
    };

    // The limit stays inside the child process. The first condition that fails comes back as text;
    // an empty answer means that all held.
    const QString answer = qxtest::inChildProcess([&] {
        qxtest::FileSizeLimit limit(20000);
        auto root = open();
        // Checks the setup first: if the store could be opened for writing under this limit, the
        // checks below would prove nothing about the waiting state.
        if (!root->persistentStoreCoordinator()->isWaitingForWrites())
            return QStringLiteral("the store opened for writing under the limit: the case is not made");
        if (root->storeError())
            return QStringLiteral("not read: ") + root->storeError()->description;
        // The identifier tells the original store from a new one made at the same path, which the
        // path alone could not.
        if (root->persistentStoreCoordinator()->storeIdentifier() != identifier)
            return QStringLiteral("another store was read");
        if (root->modules()->items().empty())
            return QStringLiteral("the catalog was not read");
        return QString();
    });
    EXPECT_EQ(answer, QString());
    // A store set aside as damaged would carry ".corrupt-" in its name.
    for (const QString& name : filesBeside())
        EXPECT_FALSE(name.contains(QStringLiteral(".corrupt-"))) << name.toStdString();

    // The parent never had the limit, so this opening can write: the waiting is over and the
    // identifier is still that of the first store.
    auto root = open();
    EXPECT_FALSE(root->storeError());
    EXPECT_FALSE(root->persistentStoreCoordinator()->isWaitingForWrites());
    EXPECT_EQ(root->persistentStoreCoordinator()->storeIdentifier(), identifier);
}

} // namespace
} // namespace accounts_test

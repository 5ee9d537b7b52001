/*
 * Checks how the profile manager and its records behave across calls, saves and restarts. The
 * fixture keeps a root data manager with a profile manager on top: a profile is first created as a
 * record in the root, and the manager finds it after a reload. Tests change state through the
 * manager or a record, then read it back from the same objects, from a second manager opened
 * afterwards, from a direct fetch or from the disk. Deleting happens in two stages, so several
 * tests depend on when the event loop runs and when the manager is reopened.
 */
#include "tests/accounts/AccountsTestSupport.h"

#include "accounts/QXMessageModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/store/Context.h"
#include "tests/support/EventLoop.h"

#include <QFileInfo>

namespace accounts_test {
namespace {

class ProfileManagerTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        qxtest::drainEvents();
    }

    // Stands for a restart: both objects are dropped and built again, so what a test reads
    // afterwards comes from the stores. Pointers from `manager` taken earlier belong to the old
    // pair, so fetch them again.
    void reopen()
    {
        manager.reset();
        root.reset();
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        qxtest::drainEvents(); // the detached profiles go on the next turn
    }

    // A new profile with this identifier on the list.
    std::shared_ptr<QXProfile> addProfile(qint64 identifier)
    {
        // The order matters: the record must exist in the root before the reload, and the manager
        // can return the profile only after it.
        root->createProfileForIdentifier(identifier);
        manager->reloadData();
        return manager->profileWithId(identifier);
    }

    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
    int saves = 0;
    // Declared after `saves`, which its callback increments. Members are destroyed in reverse
    // order, so the observer goes before the counter it writes to.
    fnd::ObserverRegistration savesObserved{fnd::NotificationCenter::defaultCenter(),
                                            fnd::NotificationCenter::defaultCenter().addObserver(
                                                QXRootDataManagerWillSaveNotification, nullptr,
                                                [this](const fnd::Notification&) { ++saves; })};
};

TEST_F(ProfileManagerTest, NewIdentifiersAreAboveEveryProfileAndTheLastOneGiven)
{
    struct Case {
        std::vector<qint64> more; // besides profile 1
        QVariant nextProfileId;
        qint64 expected;
    };
    // The expected number is the larger of the highest identifier plus one and the stored next
    // number. With profiles 1 and 5 and a stored 3 that is 6; with 1 and 2 and a stored 7 it is 7;
    // with profile 1 alone and nothing stored it is 2.
    const Case cases[] = {
        {{5}, 3, 6},
        {{2}, 7, 7},
        {{}, QVariant(), 2},
    };
    for (const Case& c : cases) {
        reopen();
        // Walks a copy of the list, because deleting a profile changes the manager's own list
        // during the loop.
        for (const auto& profile : std::vector(manager->profiles()))
            if (profile->identifier() != 1)
                manager->deleteProfile(profile);
        for (qint64 identifier : c.more)
            addProfile(identifier);
        // Set after the profiles are added, so that the case's value is the one the generator
        // reads.
        manager->model()->setValueForKey(c.nextProfileId, QStringLiteral("nextProfileId"));
        EXPECT_EQ(manager->generateProfieId(), c.expected) << "next " << c.nextProfileId.toString().toStdString();
        // The number handed out is itself what gets stored, not the one after it: 6 in the first
        // case.
        EXPECT_EQ(manager->model()->nextProfileId().toLongLong(), c.expected);
    }
}

TEST_F(ProfileManagerTest, ChangingTheActiveProfileCountsSwitchesOnlyForAnotherProfile)
{
    const auto first = manager->activeProfile();
    const auto second = addProfile(2);
    const qint64 counter = manager->switchCntr();
    const int savesBefore = saves;

    // Choosing the profile that is already active must leave the counter alone and post no save
    // notification.
    manager->setActiveProfile(first);
    EXPECT_EQ(manager->switchCntr(), counter);
    EXPECT_EQ(saves, savesBefore) << "nothing is saved";

    manager->setActiveProfile(second);
    EXPECT_EQ(manager->activeProfile(), second);
    EXPECT_EQ(manager->switchCntr(), counter + 1);
    EXPECT_EQ(second->switchCntr(), counter + 1);
    EXPECT_EQ(saves, savesBefore + 1);

    reopen();
    EXPECT_EQ(manager->activeProfile()->identifier(), 2);
    EXPECT_EQ(manager->switchCntr(), counter + 1);
    EXPECT_EQ(manager->activeProfile()->switchCntr(), counter + 1) << "a profile copies the counter when made";
}

TEST_F(ProfileManagerTest, AnEmptyProfileIsHandedOutUntilItGetsANumber)
{
    const auto template1 = manager->emptyProfile();
    EXPECT_EQ(template1, manager->profiles().front()) << "the first profile is still empty and editable";
    // With a number the first profile no longer counts as empty, so the next call has to make a
    // new one.
    template1->setQxId(QStringLiteral("1001"));

    const auto fresh = manager->emptyProfile();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->identifier(), 2);
    EXPECT_TRUE(fresh->isEditable());
    EXPECT_EQ(fresh->model()->toolboxModules().size(), 6u) << "filled from the template";
    // The new profile has no number yet, so a second call returns the same object and the list
    // stays at two.
    EXPECT_EQ(manager->emptyProfile(), fresh);
    EXPECT_EQ(manager->profiles().size(), 2u);
    EXPECT_FALSE(manager->profileWithId(42));
}

TEST_F(ProfileManagerTest, ADeletedProfileLosesItsStoreAtOnceAndItsRecordAtTheNextStart)
{
    const auto second = addProfile(2);
    // The store file appears only once the context is asked for; without this call the check after
    // the deletion would prove nothing.
    second->managedObjectContext(); // its store exists
    const QString storePath = QXProfile::persistentStoreURLWithIdentifier(2).toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(storePath));

    manager->deleteProfile(second);
    EXPECT_FALSE(QFileInfo::exists(storePath));
    EXPECT_FALSE(manager->profileWithId(2));
    EXPECT_FALSE(root->profileForIdentifier(2));

    // Fetches from the context directly, since the root's own lookup already hides a detached
    // record.
    const auto recordsWithTwo = [&] {
        store::FetchRequest request(QStringLiteral("ProfileModel"));
        request.setPredicate(store::key(QStringLiteral("identifier")) == store::Expression::constant(2));
        return root->managedObjectContext()->executeFetchRequest(request).size();
    };
    EXPECT_EQ(recordsWithTwo(), 1u) << "detached, until the next start";
    reopen();
    EXPECT_EQ(recordsWithTwo(), 0u);
}

TEST_F(ProfileManagerTest, ClearingDetachedRecordsKeepsTheStoreOfALaterProfileWithTheSameIdentifier)
{
    const auto second = addProfile(2);
    manager->deleteProfile(second);
    // The identifier is given again before the next start.
    const auto again = addProfile(2);
    ASSERT_TRUE(again);
    // The new profile's store takes the same path as the deleted one's, while the detached record
    // with identifier 2 is still there. A cleanup that removed stores by identifier alone would
    // delete a file in use.
    again->managedObjectContext();
    const QString storePath = QXProfile::persistentStoreURLWithIdentifier(2).toLocalFile();
    ASSERT_TRUE(QFileInfo::exists(storePath));

    manager->deleteDetachedProfiles();
    EXPECT_TRUE(QFileInfo::exists(storePath));
    EXPECT_EQ(manager->profileWithId(2), again);
}

TEST_F(ProfileManagerTest, ProfileRecordsReadOnlyNewerDictionariesAndRaiseLocalVersionsWhenSaved)
{
    const auto record = manager->activeProfile()->model();
    const qint64 version = record->version().toLongLong();
    const qint64 local = record->localVersion();

    record->setWithDictionary({{QStringLiteral("ver"), version}, {QStringLiteral("name"), QStringLiteral("Stary")}});
    EXPECT_NE(record->name(), QStringLiteral("Stary")) << "neither version is newer";

    // The server version is equal, but a local version higher by 5 is enough for the dictionary to
    // be read.
    record->setWithDictionary({{QStringLiteral("ver"), version}, {QStringLiteral("local_ver"), local + 5},
                               {QStringLiteral("name"), QStringLiteral("Lokalny")}});
    EXPECT_EQ(record->name(), QStringLiteral("Lokalny"));
    EXPECT_EQ(record->localVersion(), local + 5);
    EXPECT_EQ(record->version().toLongLong(), version);

    record->setWithDictionary({{QStringLiteral("ver"), version + 1}});
    EXPECT_EQ(record->version().toLongLong(), version + 1);
    EXPECT_TRUE(record->toolboxModules().empty()) << "no \"toolbox_modules\": no toolbox entries";

    // At the save each changed record counts one local version more, and so does the list.
    const qint64 managerLocal = manager->model()->localVersion();
    record->setAttributeValueForName(QStringLiteral("Kraków"), QStringLiteral("city"));
    root->save();
    // The dictionary without "local_ver" left the value at local + 5, and the save of the changed
    // city adds one.
    EXPECT_EQ(record->localVersion(), local + 6);
    EXPECT_EQ(record->attributeValueForName(QStringLiteral("city")).toString(), QStringLiteral("Kraków"));
    const auto unchanged = addProfile(3)->model();
    const qint64 unchangedLocal = unchanged->localVersion();
    // Changes only the manager's record, so this save must leave profile 3's local version as it
    // was.
    manager->model()->setSwitchCntr(manager->switchCntr() + 10);
    root->save();
    EXPECT_EQ(unchanged->localVersion(), unchangedLocal);
    EXPECT_GT(manager->model()->localVersion(), managerLocal);

    const QVariantMap json = record->proxyForJsonWithDetailLevel(1);
    EXPECT_FALSE(json.contains(QStringLiteral("qx_pass")));
    EXPECT_EQ(json.value(QStringLiteral("attributes")).toMap().value(QStringLiteral("city")).toString(),
              QStringLiteral("Kraków"));
    EXPECT_FALSE(record->proxyForJsonWithDetailLevel(0).contains(QStringLiteral("local_ver")));
}

TEST_F(ProfileManagerTest, QueuedMessagesMergeByTheirSenderTimeAndSequence)
{
    const auto record = manager->activeProfile()->model();
    const auto message = [](double from, double sendTime, double seq, const QString& text) {
        return QVariantMap{{QStringLiteral("from"), from},           {QStringLiteral("send_time"), sendTime},
                           {QStringLiteral("seq_number"), seq},      {QStringLiteral("plain_text"), text},
                           {QStringLiteral("order"), seq}};
    };
    // No version is given here, yet the messages are taken. Both share sender and time and differ
    // only in sequence, so they must stay two.
    record->versionedSetWithDictionary(
        {{QStringLiteral("messages"), QVariantList{message(10, 1000.5, 1, QStringLiteral("a")),
                                                   message(10, 1000.5, 2, QStringLiteral("b"))}}});
    ASSERT_EQ(record->messages().size(), 2u);
    const auto kept = record->messages();

    // The same two messages come again with new texts, and one new message.
    record->versionedSetWithDictionary(
        {{QStringLiteral("messages"), QVariantList{message(10, 1000.5, 2, QStringLiteral("B")),
                                                   message(10, 1000.5, 1, QStringLiteral("A")),
                                                   message(11, 1000.5, 1, QStringLiteral("c"))}}});
    const auto merged = record->messages();
    ASSERT_EQ(merged.size(), 3u);
    int updatedInPlace = 0;
    // Compares pointers, not contents: the two known messages must be the same objects with new
    // texts, and only "c" a new one.
    for (const auto& m : merged)
        updatedInPlace += std::count(kept.begin(), kept.end(), m) ? 1 : 0;
    EXPECT_EQ(updatedInPlace, 2);
    QStringList texts;
    for (const auto& m : merged)
        texts << m->plainText();
    // Sorted because the order of the merged messages is not part of what is checked.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("c")}));

    const QVariantMap json = merged.front()->proxyForJsonWithDetailLevel(1);
    // Holds whichever message comes first, as all three were sent at 1000.5.
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("send_time")).toDouble(), 1000.5);
    EXPECT_FALSE(json.contains(QStringLiteral("gift_secret")));
    EXPECT_TRUE(merged.front()->proxyForJsonWithDetailLevel(0).isEmpty());
    EXPECT_EQ(merged.front()->profileId().toLongLong(), 1);
}

} // namespace
} // namespace accounts_test

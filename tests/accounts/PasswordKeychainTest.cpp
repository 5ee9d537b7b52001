/*
 * Checks where an account's password is kept: in the keychain under the account's identifier, and
 * not in the root store, the account's own store or their journals. Each test fills the stores,
 * closes and reopens them with open(), then compares what the profile gives back with the raw
 * bytes of the files and the keychain item. The cases cover plain saving, a store that cannot be
 * read for lack of room, a store that still keeps passwords in its file, and an identifier given
 * out twice.
 */
#include "tests/accounts/AccountsTestSupport.h"

#include "accounts/QXPersistentStoreCoordinator.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataModel.h"

#include "platform/store/Context.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"

#include <QFile>

namespace accounts_test {
namespace {

// Passwords reach the keychain and nothing else. The file checks run everywhere; what needs the
// keychain itself runs inside the private keyring only.
class PasswordKeychainTest : public AccountsTest {
protected:
    // Closes what is open and builds both objects afresh from the same files, so what a test reads
    // afterwards comes from disk or the keychain. The manager is dropped before the root data it
    // uses, and the pending events are run before the test goes on.
    void open()
    {
        manager.reset();
        root.reset();
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        qxtest::drainEvents();
    }

    // The random part makes the text unique to one test, so a match in a file cannot come from
    // elsewhere; the letters outside ASCII make the UTF-8 form differ from a plain one.
    const QString password = QStringLiteral("Hasło-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
};

TEST_F(PasswordKeychainTest, APasswordNeverReachesAStoreFile)
{
    open();
    const auto profile = manager->activeProfile();
    profile->setQxId(QStringLiteral("4242"));
    profile->setQxPassword(password);
    // All three are saved, so a password on its way into any of these stores would be on disk
    // before the files are searched.
    root->save();
    profile->managedObjectContext()->save();
    manager->save();

    EXPECT_FALSE(storeFilesContain(QXRootDataManager::rootDataStorePath(), password));
    EXPECT_FALSE(storeFilesContain(profile->persistentStoreURL().toLocalFile(), password));
    EXPECT_FALSE(profile->model()->localJson().contains(password));

    // The file checks above have already counted; only the part below is skipped.
    if (!insidePrivateKeyring())
        GTEST_SKIP() << "the keychain half needs the private keyring of scripts/qx test";
    EXPECT_EQ(keychainPassword(1), password.toUtf8());
    // Reopened, so the password can no longer come from the profile object filled above.
    open();
    EXPECT_EQ(manager->activeProfile()->qxId(), QStringLiteral("4242"));
    EXPECT_EQ(manager->activeProfile()->qxPassword(), password) << "read back from the keychain";
    EXPECT_FALSE(storeFilesContain(QXRootDataManager::rootDataStorePath(), password));
}

// A root store left by a kill (its journal holds what the file does not, and the journal's index
// cannot be made on a full disk) waits for room: a save meanwhile writes no keychain item over
// the account's, so the account's password is there when the store is.
TEST_F(PasswordKeychainTest, ARecordMadeWhileTheStoreCannotBeReadWritesNoKeychainItem)
{
    if (!insidePrivateKeyring())
        GTEST_SKIP() << "needs the private keyring of scripts/qx test";
    open();
    const auto account = manager->activeProfile();
    account->setQxId(QStringLiteral("4242"));
    account->setQxPassword(password);
    root->save();
    // Taken while the stores are open; the keychain item is looked up by it after they are closed.
    const qint64 identifier = account->identifier();
    ASSERT_EQ(keychainPassword(identifier), password.toUtf8());
    manager.reset();
    root.reset();

    // The helper's own assertions would end only the helper; the wrapper stops the test as well.
    ASSERT_NO_FATAL_FAILURE(leaveJournalWithoutIndex(QXRootDataManager::rootDataStorePath()));
    {
        // No file can grow until the end of this block, so open() meets a store that waits for
        // room.
        qxtest::FileSizeLimit full(0);
        open();
        EXPECT_TRUE(root->persistentStoreCoordinator()->isWaitingForWrites());
        // The save under test: it must leave the first account's item alone, although the account
        // itself could not be read.
        root->save();
        qxtest::drainEvents();
        // Closed while the limit still holds, so no delayed write can find room after the block.
        manager.reset();
        root.reset();
    }
    EXPECT_EQ(keychainPassword(identifier), password.toUtf8());
    open();
    const auto kept = root->profileForIdentifier(identifier);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->qxPassword(), password);
}

TEST_F(PasswordKeychainTest, APasswordAnOlderStoreKeptInItsFileMovesOnceIntoTheKeychain)
{
    const QString path = QXRootDataManager::rootDataStorePath();
    {
        // Builds a store by hand with the model that keeps passwords in the file. The block ends
        // before open(), so the two coordinators do not hold the file together. addPersistentStore
        // and save return an error, hence ASSERT_FALSE for success.
        QXRootDataModel::registerClasses();
        auto coordinator = QXPersistentStoreCoordinator::initWithManagedObjectModel(QXRootDataModel::modelKeepingPasswordsInFile());
        ASSERT_FALSE(coordinator->addPersistentStore(path));
        auto context = store::Context::create(coordinator);
        auto list = context->insertNewObjectForEntityForNameAs<QXProfileManagerModel>(QStringLiteral("ProfileManagerModel"));
        auto profile = context->insertNewObjectForEntityForNameAs<QXProfileModel>(QStringLiteral("ProfileModel"));
        profile->setIdentifier(1);
        profile->setValueForKey(QStringLiteral("555"), QStringLiteral("qxIdentifier"));
        profile->setValueForKey(password, QStringLiteral("qxPassword"));
        list->addObjectForKey(profile, QStringLiteral("profiles"));
        list->setActiveProfile(profile);
        ASSERT_FALSE(context->save());
    }
    // Without this check the later search for the password could pass just because it was never
    // written.
    ASSERT_TRUE(storeFilesContain(path, password)) << "the older store keeps it in the file";

    open();
    ASSERT_FALSE(root->storeError());
    ASSERT_EQ(manager->profiles().size(), 1u);
    EXPECT_EQ(manager->activeProfile()->qxId(), QStringLiteral("555"));
    EXPECT_EQ(manager->activeProfile()->qxPassword(), password);
    EXPECT_FALSE(storeFilesContain(path, password)) << "cleared from the file, its free pages and its journal";

    if (!insidePrivateKeyring())
        GTEST_SKIP() << "the keychain half needs the private keyring of scripts/qx test";
    EXPECT_EQ(keychainPassword(1), password.toUtf8());
    // The file no longer holds the password, so this second opening can only get it from the
    // keychain.
    open();
    EXPECT_EQ(manager->activeProfile()->qxPassword(), password);
}

TEST_F(PasswordKeychainTest, AnIdentifierUsedAgainNeverInheritsAnOldPassword)
{
    if (!insidePrivateKeyring())
        GTEST_SKIP() << "needs the private keyring of scripts/qx test";
    open();
    manager->activeProfile()->setQxId(QStringLiteral("1001"));
    const auto second = manager->emptyProfile();
    // The first account has identifier 1, so this one gets 2.
    ASSERT_EQ(second->identifier(), 2);
    second->setQxId(QStringLiteral("2002"));
    second->setQxPassword(password);
    root->save();
    ASSERT_EQ(keychainPassword(2), password.toUtf8());

    // Deleting the account must remove its keychain item too; keychainPassword answers "(no item)"
    // when there is none.
    manager->deleteProfile(second);
    EXPECT_EQ(keychainPassword(2), QByteArray("(no item)"));
    const auto again = manager->emptyProfile();
    // With 2 deleted the highest identifier left is 1, so the next account is 2 again.
    ASSERT_EQ(again->identifier(), 2) << "the highest identifier is given again";
    // Reads the keychain anew; an item left behind under 2 would now show up as the new account's
    // password.
    root->loadFromKeyChain();
    EXPECT_TRUE(again->qxPassword().isEmpty());
    open();
    EXPECT_TRUE(manager->profileWithId(2)->qxPassword().isEmpty());
}

} // namespace
} // namespace accounts_test

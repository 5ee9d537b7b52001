/*
 * Plays a user's whole path with two profiles: fill both, save, switch, restart, compare, delete
 * one and restart again. A restart is played by start(), which drops the managers and builds new
 * ones over the same files, so whatever is found afterwards came from disk or from the keyring.
 * Notes go through contexts handed out by the context manager, which ties each one to a profile
 * and so to that profile's store.
 */
#include "tests/accounts/AccountsTestSupport.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManagedObject.h"
#include "accounts/QXProfileManager.h"

#include "platform/store/Context.h"
#include "tests/support/EventLoop.h"

#include <QFileInfo>

namespace accounts_test {
namespace {

// Several profiles with their own stores and contexts: created, switched, saved, reopened and
// deleted, the passwords only in the keychain.
class ProfilesScenarioTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // Modules are registered before start(), so they are in place when the first context is
        // made.
        QXModuleDataModelRegistry::setModules({notesModule(QStringLiteral("QXNotesDataModel_1_1")), todoModule()});
        start();
    }

    void start()
    {
        // Released in the reverse of the order they are built in, so no object outlives one it was
        // built on. Nothing is saved here; a test that wants its changes kept has to save first.
        registry.reset();
        manager.reset();
        root.reset();
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        qxtest::drainEvents();
    }

    // The name given here has a "QX" prefix that the store tests' entity "NotesNote" lacks;
    // QXProfileManagedObject finds the entity from it within the context.
    static void addNote(QXContextMutable& context, const QString& text)
    {
        auto note = QXProfileManagedObject::insertNewProfileManagedObjectInContext(QStringLiteral("QXNotesNote"), context);
        ASSERT_TRUE(note);
        note->setValueForKey(text, QStringLiteral("text"));
    }

    static QStringList notes(QXContextMutable& context)
    {
        const auto request = QXProfileManagedObject::profileManagedObjectFetchRequestInContext(QStringLiteral("QXNotesNote"),
                                                                                              context);
        QStringList texts;
        // An unknown entity gives a marker text, so a failed comparison shows it apart from a
        // store that merely has no notes.
        if (!request)
            return {QStringLiteral("(no such entity)")};
        for (const auto& note : context.profile()->managedObjectContext()->executeFetchRequest(*request).objects)
            texts << note->stringForKey(QStringLiteral("text"));
        return texts;
    }

    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
    std::shared_ptr<QXContextManager> registry;
};

TEST_F(ProfilesScenarioTest, ProfilesLiveSideBySideAcrossRestarts)
{
    // Random for each run, so a match in a file or in the keyring can only come from this run; the
    // prefixes tell which profile a found password belongs to.
    const QString passwordA = QStringLiteral("pa-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString passwordB = QStringLiteral("pb-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner scope releases the profiles and contexts before the restart, so none of them
        // lives on beside the new managers.
        const auto a = manager->activeProfile();
        a->setQxId(QStringLiteral("1001"));
        a->setQxPassword(passwordA);
        const auto b = manager->emptyProfile();
        b->setQxId(QStringLiteral("2002"));
        b->setQxPassword(passwordB);

        auto contextA = registry->contextWithProfile(a);
        auto contextB = registry->contextWithProfile(b);
        addNote(*contextA, QStringLiteral("notatka A"));
        addNote(*contextB, QStringLiteral("notatka B"));
        EXPECT_FALSE(QXProfileManagedObject::profileManagedObjectFetchRequestInContext(QStringLiteral("QXNoSuchThing"), *contextA));
        manager->save();
        // Switched after the save and with no further one in this test, yet the restart below
        // expects both the active profile and its switch count of 1.
        manager->setActiveProfile(b);
        EXPECT_EQ(manager->switchCntr(), 1);
    }

    start();
    ASSERT_EQ(manager->profiles().size(), 2u);
    const auto a = manager->profileWithId(1);
    const auto b = manager->profileWithId(2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(manager->activeProfile(), b);
    EXPECT_EQ(b->switchCntr(), 1);
    EXPECT_EQ(a->qxId(), QStringLiteral("1001"));
    EXPECT_EQ(notes(*registry->contextWithProfile(a)), QStringList{QStringLiteral("notatka A")});
    EXPECT_EQ(notes(*registry->contextWithProfile(b)), QStringList{QStringLiteral("notatka B")});
    // Each file, the root store as well as both profile stores, is searched for both passwords, so
    // one written into the other profile's file would show too.
    for (const QString& file : {QXRootDataManager::rootDataStorePath(), documentsPath(QStringLiteral("1.profdb")),
                                documentsPath(QStringLiteral("2.profdb"))}) {
        EXPECT_FALSE(storeFilesContain(file, passwordA)) << file.toStdString();
        EXPECT_FALSE(storeFilesContain(file, passwordB)) << file.toStdString();
    }
    // Passwords are read back only when the tests run inside a private keyring; elsewhere this
    // part is skipped.
    if (insidePrivateKeyring()) {
        EXPECT_EQ(a->qxPassword(), passwordA);
        EXPECT_EQ(b->qxPassword(), passwordB);
    }

    // Deletes the inactive profile. Its file must be gone at once, and after the restart the other
    // keeps identifier 2, its note and its password; nothing is renumbered.
    manager->deleteProfile(a);
    EXPECT_FALSE(QFileInfo::exists(documentsPath(QStringLiteral("1.profdb"))));
    start();
    ASSERT_EQ(manager->profiles().size(), 1u);
    EXPECT_EQ(manager->activeProfile()->identifier(), 2);
    EXPECT_EQ(notes(*registry->contextWithProfile(manager->activeProfile())), QStringList{QStringLiteral("notatka B")});
    if (insidePrivateKeyring()) {
        EXPECT_EQ(manager->activeProfile()->qxPassword(), passwordB);
    }
}

} // namespace
} // namespace accounts_test

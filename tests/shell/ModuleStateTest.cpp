// Saved module states in the catalog record per profile activation, kept-alive modules, and the
// catalog's notification messages.
#include "tests/accounts/AccountsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include "shell/QXCaller.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/catalog/QXModuleModel.h"
#include "accounts/catalog/QXModuleNotificationModel.h"
#include "accounts/catalog/QXModulesArrayModel.h"
#include "platform/ui/View.h"
#include "tests/support/EventLoop.h"


namespace shell_test {
namespace {

// Follows a module's state from its screen stack into its catalog record and back. The catalog
// below has records for qx-life and qx-chats but none for qx-zeta. The fixture's open puts a
// module on a URL, saving writes that URL with the profile's switch counter, and restoreURL gives
// a URL to open again, which leads to the index once the profile has been activated anew. Modules
// that stay alive are held by the context instead and come back as the same object.
const char* kCatalog = R"({"modules": {"ver": 1, "items": [
    {"id": 1, "common": {"type": 1, "name": {"pl": "Życie"}},
     "iphone": {"scheme": "qx-life", "notifications": [
         {"URL": "qx-life:/index/event?event_id=1", "message": "${sender.name} i ${missing} pisze: ${text}",
          "conditions": [{"keypath": "sender.name", "value": "", "fixedValue": 0}]}]}},
    {"id": 2, "common": {"type": 1}, "iphone": {"scheme": "qx-chats"}}]}})";

class ModuleStateTest : public accounts_test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // Modules are found by scheme, so they have to be registered before the first open.
        registerTestModules();
        // A process-wide switch that outlives the test, so TearDown turns it back on.
        ui::View::setAnimationsEnabled(false);
        root = std::make_shared<QXRootDataManager>();
        // The catalog is loaded before the profile manager and the contexts are built on the same
        // root.
        root->updateWithJSON(kCatalog);
        manager = QXProfileManager::initWithRootDataManager(root);
        contexts = QXContextManager::init();
        first = manager->activeProfile();
        second = manager->emptyProfile();
        qxtest::drainEvents();
    }
    void TearDown() override
    {
        // Kept-alive modules sit in their context under this key. They are let go here, while the
        // accounts the base class set up still exist.
        for (const auto& context : opened)
            context->fromContextsForModulesRemoveObjectForKey(QXModuleController::kQXModuleStayedAlive);
        ui::View::setAnimationsEnabled(true);
        AccountsTest::TearDown();
    }

    std::shared_ptr<QXContextMutable> contextOf(const std::shared_ptr<QXProfile>& profile)
    {
        auto context = contexts->contextWithProfile(profile);
        // Set before a module is opened, as the records with the saved states belong to this root.
        context->setRootDataManager(root);
        opened.push_back(context);
        return context;
    }

    // A module opened as the application opens one: taken for the context, view loaded, the URL
    // applied.
    std::shared_ptr<QXModuleController> open(const QString& url, const std::shared_ptr<QXContextMutable>& context)
    {
        // Only the scheme picks the module, path and parameters are applied later. An unregistered
        // scheme such as qx-none gives null.
        const auto module = QXModuleController::moduleControllerForURLSchemeInContext(QUrl(url).scheme(), context);
        if (!module)
            return nullptr;
        // Called for its effect: asking for the view loads it.
        module->view();
        module->setURL(QUrl(url));
        return module;
    }

    QString restoreURL(const char* scheme) const
    {
        // The result has to carry the scheme even when no state is left, since the tests pass it
        // straight to open, which finds the module by it.
        return QXCaller::callerWithScheme(QString::fromLatin1(scheme))->restoreURL().toString();
    }

    std::shared_ptr<QXRootDataManager> root;
    std::shared_ptr<QXProfileManager> manager;
    std::shared_ptr<QXContextManager> contexts;
    std::shared_ptr<QXProfile> first;
    std::shared_ptr<QXProfile> second;
    std::vector<std::shared_ptr<QXContextMutable>> opened;
};

TEST_F(ModuleStateTest, AStateIsRestoredOnlyWithinItsProfileActivation)
{
    // Leaves first active as it was at the start, but in a later activation, and the state saved
    // below belongs to that one.
    manager->setActiveProfile(second);
    manager->setActiveProfile(first);
    const auto context = contextOf(first);

    const auto left = open(QStringLiteral("qx-life:/index/event?event_id=7"), context);
    ASSERT_TRUE(left && left->model());
    left->viewWillDisappear(false); // leaving the screen saves the state
    EXPECT_EQ(left->model()->state(), QStringLiteral("qx-life:/index/event?event_id=7"));
    // The counter stored beside the URL ties the state to the activation it was saved in.
    EXPECT_EQ(left->model()->profileSwitchCntrForState(), first->switchCntr());

    // Life is not kept alive: a new module rebuilds the stack from the saved state.
    const auto reopened = open(restoreURL("qx-life"), context);
    EXPECT_NE(reopened, left);
    EXPECT_EQ(reopened->url().toString(), QStringLiteral("qx-life:/index/event?event_id=7"));
    // The key event_id names the component and then the parameter, so the screen knows the value
    // as "id".
    EXPECT_EQ(static_cast<QXModuleViewController*>(reopened->viewControllers().back().get())->valueForParameter(QStringLiteral("id")),
              QStringLiteral("7"));

    // Another profile, then back: a later activation drops the state.
    manager->setActiveProfile(second);
    // The profile is the one the state was saved under, only its activation is newer, and that
    // alone makes the module open at its index.
    manager->setActiveProfile(first);
    EXPECT_EQ(open(restoreURL("qx-life"), context)->url().toString(), QStringLiteral("qx-life:/index"));
}

TEST_F(ModuleStateTest, SavingWithoutAURLClearsTheState)
{
    const auto context = contextOf(first);
    const auto module = open(QStringLiteral("qx-life:/index/event?event_id=3"), context);
    // Saves without leaving the screen, so the module is still showing the event when its state is
    // read back.
    module->saveState();
    EXPECT_EQ(open(restoreURL("qx-life"), context)->url().toString(), QStringLiteral("qx-life:/index/event?event_id=3"));

    // The counter passed is the current one, so the index opened below comes from the missing URL
    // and not from an outdated activation.
    module->model()->setStateURLWithProfileSwitchCntr(QUrl(), first->switchCntr());
    EXPECT_TRUE(module->model()->state().isEmpty());
    EXPECT_EQ(open(restoreURL("qx-life"), context)->url().toString(), QStringLiteral("qx-life:/index"));
}

TEST_F(ModuleStateTest, AStateNamingAScreenTheModuleLacksComesBackAtTheDeepestItHas)
{
    const auto context = contextOf(first);
    const auto module = open(QStringLiteral("qx-life:/index"), context);
    ASSERT_TRUE(module && module->model());
    // The restored path ends at the first unknown component: after "gone" the known event is not
    // reached and its parameter is lost, while a "gone" at the end costs nothing before it. An
    // unknown first component gives the index, whereas setURL with such a path on an empty module
    // leaves it empty.
    const struct {
        const char* state;
        const char* restored;
    } cases[] = {
        {"qx-life:/index/gone/event?event_id=3", "qx-life:/index"},
        {"qx-life:/index/event/gone?event_id=3", "qx-life:/index/event?event_id=3"},
        {"qx-life:/gone", "qx-life:/index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Written straight into the record, because a module could not reach such a stack by
        // itself. The current counter keeps the state valid.
        module->model()->setStateURLWithProfileSwitchCntr(QUrl(QString::fromLatin1(c.state)), first->switchCntr());
        const auto restored = open(restoreURL("qx-life"), context);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->url().toString(), QString::fromLatin1(c.restored));
    }
}

TEST_F(ModuleStateTest, AModuleWithoutACatalogRecordAlwaysOpensItsIndex)
{
    const auto context = contextOf(first);
    const auto zeta = open(QStringLiteral("qx-zeta:/index?index_a=1"), context);
    ASSERT_TRUE(zeta);
    EXPECT_FALSE(zeta->model());
    // With no record there is nowhere to keep a state, so saving must pass without effect.
    zeta->saveState();
    EXPECT_EQ(open(restoreURL("qx-zeta"), context)->url().toString(), QStringLiteral("qx-zeta:/index"));
}

TEST_F(ModuleStateTest, ModulesThatStayAliveAreKeptPerContextUntilDropped)
{
    const auto context = contextOf(first);
    const auto chats = open(QStringLiteral("qx-chats:/chat?chat_interlocutors=5"), context);
    ASSERT_TRUE(chats);
    // The second open hands back the same object and applies its URL to the existing stack, which
    // stays at one chat screen.
    EXPECT_EQ(open(QStringLiteral("qx-chats:/chat?chat_interlocutors=6"), context), chats);
    EXPECT_EQ(chats->viewControllers().size(), 1u);
    // Both results live until the comparison is done, so differing pointers really mean two
    // modules and not a reused address.
    EXPECT_NE(open(QStringLiteral("qx-life:/index"), context), open(QStringLiteral("qx-life:/index"), context));
    // A module does not run in the context it was asked for, but in the one which that context
    // keeps for its scheme.
    EXPECT_EQ(chats->moduleContext(), context->contextForModuleScheme(QStringLiteral("qx-chats")));

    // Another profile's context keeps its own.
    const auto other = contextOf(second);
    EXPECT_NE(open(QStringLiteral("qx-chats:/chat"), other), chats);

    context->fromContextsForModulesRemoveObjectForKey(QXModuleController::kQXModuleStayedAlive);
    // chats still holds the old module, so the new one cannot turn up at the same address.
    EXPECT_NE(open(QStringLiteral("qx-chats:/chat"), context), chats);
    EXPECT_EQ(QXModuleController::moduleControllerForURLSchemeInContext(QStringLiteral("qx-none"), context), nullptr);
}

TEST_F(ModuleStateTest, CatalogRulesFormatTheirMessages)
{
    const auto life = root->modules()->moduleForScheme(QStringLiteral("qx-life"));
    ASSERT_TRUE(life);
    ASSERT_EQ(life->notifications().size(), 1u);
    const QVariantMap event{{QStringLiteral("sender"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Ala")}}},
                            {QStringLiteral("text"), QStringLiteral("cześć")}};
    // sender.name is followed through the nested map to "Ala". A path that leads nowhere keeps its
    // placeholder as written, so "${missing}" stays.
    EXPECT_EQ(life->notifications().front()->formattedMessge(event), QStringLiteral("Ala i ${missing} pisze: cześć"));
    // An empty event resolves nothing, and the template comes back whole.
    EXPECT_EQ(life->notifications().front()->formattedMessge({}), QStringLiteral("${sender.name} i ${missing} pisze: ${text}"));
    EXPECT_TRUE(life->isInstalledInApp());
    EXPECT_FALSE(root->modules()->moduleForScheme(QStringLiteral("qx-none")));
}

} // namespace
} // namespace shell_test

// The profile's notification centre as far as the shell counts it: made by the context,
// announcing every change of the set and of each scheme concerned, and counting what belongs
// to the catalog's modules this application has.
#include "tests/accounts/AccountsTestSupport.h"

#include "modules/chats/notifications/QXNotificationCenter.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXProfileManager.h"
#include "accounts/catalog/QXModuleModel.h"
#include "tests/support/EventLoop.h"

namespace {

// The third scheme is in the catalog but is refused by the handler function set in SetUp, which
// separates being listed from being installed.
const char* kCatalog = R"({"modules": {"ver": 1, "items": [
    {"id": 1, "common": {"type": 1}, "iphone": {"scheme": "qx-chats"}},
    {"id": 2, "common": {"type": 1}, "iphone": {"scheme": "qx-life"}},
    {"id": 3, "common": {"type": 1}, "iphone": {"scheme": "qx-elsewhere"}}]}})";

// Sets up a context whose only registered member maker is the notification centre's. The maker has
// to be registered before the context is created, and the catalog loaded before the badge is
// counted.
class NotificationCenterTest : public accounts_test::AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        QXContextMemberMakers makers;
        QXNotificationCenter::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        // Stands in for asking the platform which schemes can be opened. The function is set on
        // the class, not on an object, so TearDown clears it to keep it from reaching other tests.
        QXModuleModel::setURLSchemeHandledFunction(
            [](const QString& scheme) { return scheme == QStringLiteral("qx-chats") || scheme == QStringLiteral("qx-life"); });
        rootData = std::make_shared<QXRootDataManager>();
        rootData->updateWithJSON(kCatalog);
        profiles = QXProfileManager::initWithRootDataManager(rootData);
        contexts = QXContextManager::init();
        context = contexts->contextWithProfile(profiles->activeProfile());
        context->setRootDataManager(rootData);
        qxtest::drainEvents();
    }
    void TearDown() override
    {
        QXModuleModel::setURLSchemeHandledFunction(nullptr);
        // The test's hold on the context ends before the base class takes its surroundings down;
        // the managers and the catalog stay until the fixture itself is destroyed.
        context.reset();
        AccountsTest::TearDown();
    }

    // The cast is unchecked and relies on the maker registered in SetUp having made a
    // QXNotificationCenter.
    QXNotificationCenter& center() { return static_cast<QXNotificationCenter&>(*context->notificationRecords()); }

    std::shared_ptr<QXRootDataManager> rootData;
    std::shared_ptr<QXProfileManager> profiles;
    std::shared_ptr<QXContextManager> contexts;
    std::shared_ptr<QXContextMutable> context;
};

// The two accessors are compared by address, and a second call must give the same object instead
// of making another.
TEST_F(NotificationCenterTest, TheContextMakesOneCentreThatAlsoObservesTheClient)
{
    const auto records = context->notificationRecords();
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(static_cast<void*>(records.get()), static_cast<void*>(context->notificationCenter().get()));
    EXPECT_EQ(context->notificationRecords(), records);
}

TEST_F(NotificationCenterTest, ChangesAreAnnouncedForTheSetAndForEachScheme)
{
    QStringList heard;
    auto& notifications = center();
    // Declared after the list the callbacks write to, so the observations are destroyed before it.
    std::vector<fnd::Observation> observations;
    for (const QString key : {"notifications", "qx-chats", "qx-life"}) {
        // The key is captured by copy because the loop variable is gone by the time a change is
        // announced.
        observations.push_back(notifications.observe(key, fnd::ObservingOption::New, [&heard, key](const fnd::KeyValueChange& change) {
            heard.append(key + QLatin1Char('=') + QString::number(change.newValue.toList().size()));
        }));
    }

    const auto chat = notifications.addNotification({QStringLiteral("qx-chats"), QUrl("qx-chats:/chat?chat_interlocutors=5"),
                                                    QStringLiteral("Ala pisze"), 2, QStringLiteral("msg.caf")});
    notifications.addNotification({QStringLiteral("qx-life"), QUrl("qx-life:/a"), {}, 1, {}});
    notifications.addNotification({QStringLiteral("qx-life"), QUrl("qx-life:/b"), {}, 1, {}});
    // Each change is announced first under its scheme, with that scheme's count, then for the
    // whole set: the second qx-life record gives qx-life=2, then notifications=3.
    EXPECT_EQ(heard, (QStringList{"qx-chats=1", "notifications=1", "qx-life=1", "notifications=2", "qx-life=2", "notifications=3"}));

    // Built without the "msg.caf" given above, so the equality below holds only if that value
    // plays no part in it.
    QXNotification expected(QStringLiteral("qx-chats"), QUrl("qx-chats:/chat?chat_interlocutors=5"), QStringLiteral("Ala pisze"));
    expected.count = 2;
    EXPECT_EQ(notifications.valueForKey(QStringLiteral("qx-chats")).toList(), QVariantList{QVariant::fromValue(expected)});
    EXPECT_TRUE(notifications.valueForKey(QStringLiteral("qx-nothing")).toList().isEmpty());

    heard.clear();
    EXPECT_TRUE(notifications.removeNotification(chat));
    EXPECT_FALSE(notifications.removeNotification(chat));
    EXPECT_EQ(notifications.removeNotificationsWithScheme(QStringLiteral("qx-life")), 2);
    EXPECT_EQ(notifications.removeNotificationsWithScheme(QStringLiteral("qx-life")), 0);
    // Removing by scheme announces once for the whole batch: the set goes from 2 straight to 0.
    // The repeated removals, which find nothing, announce nothing.
    EXPECT_EQ(heard, (QStringList{"qx-chats=0", "notifications=2", "qx-life=0", "notifications=0"}));

    // A record of no scheme belongs to no module: refused, nothing announced.
    heard.clear();
    EXPECT_EQ(notifications.addNotification({QString(), {}, {}, 1, {}}), nullptr);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(notifications.notifications().empty());
}

TEST_F(NotificationCenterTest, TheIconBadgeCountsOnlyModulesOfThisApplication)
{
    auto& notifications = center();
    EXPECT_EQ(notifications.countForAppInstalledModules(), 0);
    int n = 0;
    // The running number gives each record a URL of its own, so the two qx-chats records stay
    // separate.
    for (const char* scheme : {"qx-chats", "qx-chats", "qx-life", "qx-elsewhere", "qx-unknown"})
        notifications.addNotification({QString::fromLatin1(scheme), QUrl(QStringLiteral("%1:/%2").arg(scheme).arg(++n)), {}, 1, {}});
    // Two for qx-chats and one for qx-life; qx-elsewhere is listed but not handled here, and
    // qx-unknown is not in the catalog.
    EXPECT_EQ(notifications.countForAppInstalledModules(), 3);

    // Without the catalog nothing is known to be installed.
    context->setRootDataManager(nullptr);
    EXPECT_EQ(notifications.countForAppInstalledModules(), 0);
}

} // namespace

// The notification centre's records: one per URL in the root store, counted, announced under
// their keys, saved, and still there after a restart.
#include "tests/modules/chats/NotificationsTestSupport.h"

#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace notifications_test {
namespace {

TEST_F(NotificationsTest, NotificationsOfOneURLShareOneRecordCountedOnce)
{
    QStringList heard;
    std::vector<fnd::Observation> observations;
    for (const QString key : {"notifications", "recentNotificationsCount", "qx-chats", "qx-life"}) {
        observations.push_back(center().observe(key, fnd::ObservingOption::New, [&heard, key](const fnd::KeyValueChange& change) {
            const QVariant value = change.newValue;
            heard << key + QLatin1Char('=') + (value.typeId() == QMetaType::QVariantList ? QString::number(value.toList().size()) : value.toString());
        }));
    }

    // Observers of the context follow one module through the centre.
    QList<int> throughContext;
    observations.push_back(context->observe(QStringLiteral("notificationCenter.qx-chats"), fnd::ObservingOption::New,
                                            [&](const fnd::KeyValueChange& change) {
                                                const QVariantList list = change.newValue.toList();
                                                throughContext << (list.isEmpty() ? 0 : list.front().value<QXNotification>().count);
                                            }));

    for (int i = 0; i < 3; ++i)
        center().addNotification(chat(2001, QStringLiteral("Ala: hej %1").arg(i)));
    center().addNotification(QXNotification::notificationWithSchemeUrlAndDescription(
        QStringLiteral("qx-life"), QUrl(QStringLiteral("qx-life:/wall")), QStringLiteral("wpis")));

    EXPECT_EQ(records(), (QStringList{"qx-chats:/chat?chat_interlocutors=2001 3", "qx-life:/wall 1"}));
    EXPECT_EQ(center().countForAppInstalledModules(), 2) << "records, not their counts";
    EXPECT_EQ(center().recentNotificationsCount(), 1);
    // Every addition is heard under the three keys it touches.
    EXPECT_EQ(heard.filter(QStringLiteral("qx-chats=")).size(), 3);
    EXPECT_EQ(heard.filter(QStringLiteral("notifications=")).size(), 4);
    EXPECT_EQ(heard.filter(QStringLiteral("qx-life=")), QStringList{"qx-life=1"});
    EXPECT_EQ(throughContext, (QList<int>{1, 2, 3}));

    // A reader of a scheme's key gets one notification per record, with its count and the
    // text of the first notification.
    const QVariantList chats = center().valueForKey(QStringLiteral("qx-chats")).toList();
    ASSERT_EQ(chats.size(), 1);
    const auto first = chats.front().value<QXNotification>();
    EXPECT_EQ(first.count, 3);
    EXPECT_EQ(first.description, QStringLiteral("Ala: hej 0"));
    EXPECT_EQ(center().valueForKey(QStringLiteral("recentNotificationsCount")).toInt(), 1);

    // The shell's view: one object per record.
    const auto views = center().notifications();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(center().notifications(), views);
}

TEST_F(NotificationsTest, NotificationsWithoutURLAndRemovalsOfUnknownURLsChangeNothing)
{
    center().addNotification(chat(2001, QStringLiteral("Ala")));
    int saves = 0;
    int announced = 0;
    const auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        QXRootDataManagerWillSaveNotification, nullptr, [&](const fnd::Notification&) { ++saves; });
    auto observation = center().observe(QStringLiteral("notifications"), {}, [&](const fnd::KeyValueChange&) { ++announced; });

    center().addNotification(QXNotification::notificationWithSchemeUrlAndDescription(QStringLiteral("qx-chats"), QUrl(), QStringLiteral("x")));
    center().removeNotificationWithURL(QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=2002")));
    center().removeNotificationWithURL(QUrl());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(announced, 0);

    center().removeNotificationWithURL(QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=2001")));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(records().isEmpty());
    fnd::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(NotificationsTest, RecordsOutliveARestartAndLeaveOnlyWhenRemoved)
{
    center().addNotification(chat(2001, QStringLiteral("Ala")));
    center().addNotification(chat(2001, QStringLiteral("Ala znowu")));
    center().addNotification(chat(2002, QStringLiteral("Ola")));

    restartOnTheSameStores();

    EXPECT_EQ(records(), (QStringList{"qx-chats:/chat?chat_interlocutors=2001 2", "qx-chats:/chat?chat_interlocutors=2002 1"}));
    const auto kept = center().notificationWithUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=2001"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->descriptionString(), QStringLiteral("Ala"));
    EXPECT_EQ(kept->proxyForJsonWithDetailLevel(1).value(QStringLiteral("desc_str")).toString(), QStringLiteral("Ala"));

    center().removeNotificationWithURL(QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=2001")));
    center().addNotification(chat(2001, QStringLiteral("Ala po raz trzeci")));
    EXPECT_EQ(records(), (QStringList{"qx-chats:/chat?chat_interlocutors=2001 1", "qx-chats:/chat?chat_interlocutors=2002 1"}))
        << "a removed record starts counting again";
}

TEST_F(NotificationsTest, AnotherProfileHasItsOwnRecordsAndEveryKeyIsAnnouncedOnASwitch)
{
    center().addNotification(chat(2001, QStringLiteral("Ala")));
    QStringList heard;
    std::vector<fnd::Observation> observations;
    for (const QString key : {"notifications", "recentNotificationsCount", "qx-chats", "qx-life", "qx-mail"})
        observations.push_back(center().observe(key, {}, [&heard, key](const fnd::KeyValueChange&) { heard << key; }));
    center().handleCurrentProfileDidChange();
    heard.sort();
    EXPECT_EQ(heard, (QStringList{"notifications", "qx-chats", "qx-life", "qx-mail", "recentNotificationsCount"}));

    const auto other = registry->contextWithProfile(manager->emptyProfile());
    other->setRootDataManager(root);
    EXPECT_TRUE(other->notificationCenter()->notificationModels().empty());
    other->notificationCenter()->addNotification(chat(3001, QStringLiteral("Ewa")));
    EXPECT_EQ(records(), QStringList{"qx-chats:/chat?chat_interlocutors=2001 1"});
}

} // namespace
} // namespace notifications_test

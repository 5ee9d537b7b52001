// How a counted notification is made heard: a sound while the application is active, a
// desktop notification while it is not, nothing during do-not-disturb.
#include "tests/modules/chats/NotificationsTestSupport.h"

namespace notifications_test {
namespace {

TEST_F(NotificationsTest, WhileActiveTheSoundPlaysAndNothingIsShown)
{
    auto vibrating = chat(2001, QStringLiteral("Ala"));
    vibrating.vibration = true;
    center().addNotification(vibrating);
    center().addNotification(chat(2002, QStringLiteral("Ola"), QString()));
    EXPECT_EQ(heard(), (QStringList{"sound msg_snd.wav", "vibrate"}));
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_TRUE(center().scheduledLocalNotifications().empty());
    EXPECT_FALSE(center().localNotificationScheduled());
}

TEST_F(NotificationsTest, WhileInactiveADesktopNotificationReopensItsModuleURL)
{
    application.enterBackground();
    auto vibrating = chat(2001, QStringLiteral("Ala: hej"));
    vibrating.vibration = true;
    center().addNotification(vibrating);
    center().addNotification(chat(2002, QStringLiteral("Ola: cześć"), QString()));
    EXPECT_TRUE(heard().isEmpty()) << "no sound and no vibration in the background";
    ASSERT_EQ(presenter->shown.size(), 2u);
    const ui::LocalNotification& first = presenter->shown[0].notification;
    EXPECT_EQ(first.alertBody(), QStringLiteral("Ala: hej"));
    EXPECT_EQ(first.soundName(), QStringLiteral("msg_snd.wav"));
    EXPECT_EQ(first.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(first.userInfo(), (QVariantMap{{"module_url", "qx-chats:/chat?chat_interlocutors=2001"}, {"scheme", "qx-chats"}}));
    EXPECT_TRUE(presenter->shown[1].notification.soundName().isEmpty());
    EXPECT_TRUE(center().localNotificationScheduled());
    EXPECT_EQ(center().scheduledLocalNotifications().size(), 2u);

    // Answering the first brings the application back, which opens the chat.
    presenter->shown[0].answer();
    EXPECT_EQ(appDelegate->opened, QStringList{"qx-chats:/chat?chat_interlocutors=2001"});
    EXPECT_EQ(application.applicationState(), ui::Application::State::Active);
    EXPECT_FALSE(center().localNotificationScheduled());

    // The chat screen removes the record it shows, and with it what was kept of its notification.
    center().removeNotificationWithURL(QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=2001")));
    EXPECT_EQ(center().scheduledLocalNotifications().size(), 1u);
}

TEST_F(NotificationsTest, AServerNotificationInTheBackgroundShowsItsBodyAndOpensTheRecentList)
{
    const auto serverNotification = QXNotification::notificationWithSchemeUrlAndDescription(
        QStringLiteral("qx-chats"), QUrl(QStringLiteral("qx-chats:/notifications/77")), QStringLiteral("Server notification"));
    application.enterBackground();
    center().addNotification(serverNotification);
    EXPECT_TRUE(presenter->shown.empty()) << "without its item there is no text to show";

    center().addNotificationAndNotificationData(serverNotification, {{"id", "77"}, {"body", "Ala zaprasza Cię do gry"}});
    ASSERT_EQ(presenter->shown.size(), 1u);
    EXPECT_EQ(presenter->shown[0].notification.alertBody(), QStringLiteral("Ala zaprasza Cię do gry"));
    EXPECT_EQ(presenter->shown[0].notification.userInfo().value("module_url"), QVariant("qx-recent:/index"));
    EXPECT_EQ(records(), QStringList{"qx-chats:/notifications/77 2"});

    presenter->shown[0].answer();
    EXPECT_EQ(appDelegate->opened, QStringList{"qx-recent:/index"});
}

TEST_F(NotificationsTest, BeforeSystemFiveOneDesktopNotificationPerModuleIsKept)
{
    struct Case {
        QString systemVersion;
        std::size_t keptChats;
    };
    const Case cases[] = {{"4.3", 1}, {"4.10", 1}, {"5.0", 2}, {"5.1.1", 2}, {"10.0", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemVersion.toStdString());
        ui::Device::currentDevice().setSystemVersion(c.systemVersion);
        center().removeNotificationsWithScheme(QStringLiteral("qx-chats"));
        center().removeNotificationsWithScheme(QStringLiteral("qx-life"));
        ASSERT_TRUE(center().scheduledLocalNotifications().empty());
        application.enterBackground();
        center().addNotification(chat(2001, QStringLiteral("Ala")));
        center().addNotification(QXNotification::notificationWithSchemeUrlAndDescription(
            QStringLiteral("qx-life"), QUrl(QStringLiteral("qx-life:/wall")), QStringLiteral("wpis")));
        center().addNotification(chat(2002, QStringLiteral("Ola")));

        std::size_t chats = 0;
        for (const auto& [identity, kept] : center().scheduledLocalNotifications()) {
            if (kept->userInfo().value("scheme") == QVariant("qx-chats")) {
                ++chats;
                if (c.keptChats == 1) {
                    EXPECT_EQ(kept->alertBody(), QStringLiteral("Ola")) << "the newer one stays";
                }
            }
        }
        EXPECT_EQ(chats, c.keptChats);
        EXPECT_EQ(center().scheduledLocalNotifications().size(), c.keptChats + 1) << "another module's stays";
        application.becomeActive();
    }
}

} // namespace
} // namespace notifications_test

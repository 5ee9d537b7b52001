#pragma once

#include "modules/chats/notifications/QXNotificationCenter.h"
#include "modules/chats/notifications/QXNotificationCenterApplication.h"

#include "accounts/QXNotificationModel.h"
#include "accounts/catalog/QXModuleModel.h"
#include "platform/media/QXAudioEngineProtocol.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Device.h"
#include "platform/ui/LocalNotification.h"
#include "platform/ui/NotificationPresenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shell/QXAppDelegateModules.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "tests/accounts/ProfileSignInTestSupport.h"
#include "tests/support/EventLoop.h"

namespace notifications_test {

// Two modules of this application (chats and the life feed, registered as module classes) and
// one that is not (mail); the life feed and the mail carry notification rules.
inline const char* kCatalog = R"({"modules": {"ver": 1, "items": [
    {"id": 1, "common": {"type": 1, "name": {"pl": "Rozmowy"}}, "iphone": {"scheme": "qx-chats"}},
    {"id": 2, "common": {"type": 1, "name": {"pl": "Strefa"}}, "iphone": {"scheme": "qx-life", "notifications": [
        {"URL": "qx-life:/event?id=1", "message": "${sender.name} zaprasza", "alert": 1,
         "conditions": [{"keypath": "type", "value": "life/invite", "fixedValue": 1}]},
        {"URL": "qx-life:/wall", "message": "Nowy wpis: ${post.title}", "sound": "msg_snd.wav",
         "conditions": [{"keypath": "type", "value": "life/post", "fixedValue": 1}, {"keypath": "post.title", "value": "", "fixedValue": 0}]}]}},
    {"id": 3, "common": {"type": 1, "name": {"pl": "Poczta"}}, "iphone": {"scheme": "qx-mail", "notifications": [
        {"URL": "", "message": "Listów: ${mail.count}", "alert": 1, "conditions": [{"keypath": "mail.count"}]},
        {"URL": "qx-mail:/inbox", "message": "bez warunków"}]}}]}})";

class ChatsModuleForNotifications : public QXModuleController {
    QX_CLASS_NAME("QXChatsModuleController")
public:
    using QXModuleController::QXModuleController;
};
class LifeModuleForNotifications : public QXModuleController {
    QX_CLASS_NAME("QXLifeModuleController")
public:
    using QXModuleController::QXModuleController;
};

// The application's sound player: writes down what it was asked.
class RecordingAudioEngine : public QXAudioEngineProtocol {
public:
    void playSound(const QString& name) override { heard << QStringLiteral("sound ") + name; }
    void vibrate() override { heard << QStringLiteral("vibrate"); }
    QStringList heard;
};

// The application delegate as the centre and the notifications see it: active while the shared
// application is, its sound player, and, as the shell's delegate does, an answered desktop
// notification opens its "module_url" the way every module URL is opened.
class RecordingAppDelegate : public ui::ApplicationDelegate,
                             public QXAppDelegateModules,
                             public QXNotificationCenterApplication {
public:
    bool isApplicationActive() const override
    {
        return ui::Application::sharedApplication().applicationState() == ui::Application::State::Active;
    }
    std::shared_ptr<QXAudioEngineProtocol> audioEngine() const override { return engine; }
    void showModuleForURLAnimated(const QUrl& url, bool) override { opened << url.toString(); }
    void applicationDidReceiveLocalNotification(ui::Application*, std::shared_ptr<ui::LocalNotification> n) override
    {
        showModuleForURLAnimated(QUrl(n->userInfo().value(QStringLiteral("module_url")).toString()), true);
    }

    std::shared_ptr<RecordingAudioEngine> engine = std::make_shared<RecordingAudioEngine>();
    QStringList opened;
};

// The desktop: keeps what it shows and how to answer it.
class RecordingPresenter : public ui::NotificationPresenter {
public:
    struct Shown {
        ui::LocalNotification notification;
        std::function<void()> answer;
    };
    void presentNotification(const ui::LocalNotification& notification, std::function<void()> opened) override
    {
        shown.push_back({notification, std::move(opened)});
    }
    std::vector<Shown> shown;
};

// One profile (12345) with its context on an empty data root and the catalog above; the
// context's notification centre is the real one, the application delegate and the desktop
// record. The application starts active, on a system of version 5.0.
class NotificationsTest : public accounts_test::SignInTest {
protected:
    void SetUp() override
    {
        SignInTest::SetUp();
        static const bool registered = [] {
            QXModuleController::registerModuleController<ChatsModuleForNotifications>();
            QXModuleController::registerModuleController<LifeModuleForNotifications>();
            return true;
        }();
        (void)registered;
        QXModuleModel::setURLSchemeHandledFunction(&QXModuleController::isURLSchemeHandled);
        QXContextMemberMakers makers;
        QXNotificationCenter::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        QXNotificationCenter::setApplication(appDelegate);
        application.setDelegate(appDelegate);
        application.setNotificationPresenter(presenter);
        application.becomeActive();
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        ui::Device::currentDevice().setSystemVersion(QStringLiteral("5.0"));
        root->updateWithJSON(kCatalog);
    }
    void TearDown() override
    {
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        window.reset();
        application.cancelAllLocalNotifications();
        application.becomeActive();
        application.setDelegate({});
        QXNotificationCenter::setApplication(nullptr);
        ui::Device::currentDevice().setSystemVersion(QString());
        SignInTest::TearDown();
        QXContextMutable::setMemberMakers({});
    }

    // The application ends and starts again on the same stores, with the same configuration.
    void restartOnTheSameStores()
    {
        end();
        startOnTheSameStores();
    }
    // The application ends, its stores closed.
    void end()
    {
        context.reset();
        profile.reset();
        registry.reset();
        manager.reset();
        root.reset();
        qxtest::drainEvents();
    }
    void startOnTheSameStores()
    {
        root = std::make_shared<QXRootDataManager>();
        manager = QXProfileManager::initWithRootDataManager(root);
        registry = QXContextManager::init();
        profile = manager->activeProfile();
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(root);
        context->setConfiguratorManager(configuration);
        SignInTest::application->currentContext = context;
    }

    QXNotificationCenter& center() { return *context->notificationCenter(); }
    QStringList heard() const { return appDelegate->engine->heard; }
    static QXNotification chat(qint64 number, const QString& text, const QString& sound = QStringLiteral("msg_snd.wav"))
    {
        return QXNotification::initWithSchemeUrlAndDescriptionSoundFileVibration(
            QStringLiteral("qx-chats"), QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(number)), text,
            sound, false);
    }
    // What the records hold, "<url> <count>", sorted.
    QStringList records()
    {
        QStringList out;
        for (const auto& record : center().notificationModels())
            out << QStringLiteral("%1 %2").arg(record->url()).arg(record->count());
        out.sort();
        return out;
    }

    ui::Application& application = ui::Application::sharedApplication();
    std::shared_ptr<RecordingAppDelegate> appDelegate = std::make_shared<RecordingAppDelegate>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::unique_ptr<ui::Window> window;
};

} // namespace notifications_test

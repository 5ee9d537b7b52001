// A web app's page calling the client through the bridge, as the application delegate takes
// the calls: the client id of the last welcome, the rate limits, the agreements and the
// will-close question, every handler's statuses, and the replies written for the page's script.
#include "tests/app/AppDelegateTestSupport.h"

#include "app/QXDesktopStartup.h"
#include "platform/ui/WebView.h"
#include "protocol/QXNetwork.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebViewController.h"
#include "tests/peer/IMSession.h"
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"
#include "shell/QXExternalAppPage.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXAppsSideRequest.h"
#include "shell/webapps/QXExternalAppCall.h"
#include "shell/webapps/QXNotificationRecipientsPicker.h"
#include "tests/peer/AppsService.h"
#include "tests/peer/web/NotificationServices.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace app_test {
namespace {

// A page that keeps the replies it is given.
class BridgeRecordingPage : public ui::ViewController, public QXExternalAppPage {
public:
    void evaluateJSinWebView(const QString& script) override { scripts << script; }
    // The reply texts as the page's onReceive gets them.
    QStringList replies() const
    {
        QStringList texts;
        for (const QString& script : scripts) {
            const QString prefix = QStringLiteral("qxrpc.onReceive('");
            if (!script.startsWith(prefix) || !script.endsWith(QStringLiteral("')")))
                return texts << QStringLiteral("not a reply: ") + script;
            const QString literal = script.mid(prefix.size(), script.size() - prefix.size() - 2);
            QString text;
            for (qsizetype i = 0; i < literal.size(); ++i) {
                if (literal[i] != u'\\' || i + 1 == literal.size()) {
                    text += literal[i];
                    continue;
                }
                const QChar next = literal[++i];
                if (next == u'n')
                    text += u'\n';
                else if (next == u'r')
                    text += u'\r';
                else if (next == u'u') {
                    text += QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16));
                    i += 4;
                } else
                    text += next;
            }
            texts << text;
        }
        return texts;
    }
    QStringList scripts;
};

class BridgeNeighbours : public RecordingNeighbours {
public:
    std::optional<QString> contactNumberTextWithCid(const std::shared_ptr<QXContextMutable>&, qint64 cid) override
    {
        return cids.contains(cid) ? std::optional<QString>(cids.value(cid)) : std::nullopt;
    }
    QHash<qint64, QString> cids{{5, QStringLiteral("2001")}, {6, QString()}};
};

class BridgeAppStandIn : public QXBaseModuleController {
public:
    BridgeAppStandIn(std::shared_ptr<QXContextMutable> context, QUrl url, QString scheme)
        : QXBaseModuleController(std::move(context)), url(std::move(url)), scheme(std::move(scheme))
    {
    }
    QString moduleURL() const override { return QStringList{scheme, url.toString(), QStringLiteral("x")}.join(QStringLiteral(" @ ")); }
    QUrl url;
    QString scheme;
};

class WebBridgeTest : public AppDelegateTest {
protected:
    void SetUp() override
    {
        AppDelegateTest::SetUp();
        neighbours = bridgeNeighbours;
        configurationService.setAPIURL(QStringLiteral("extapps"), apps.serviceURL());
        configurationService.setOutletEntry(QStringLiteral("auth"),
                                            QJsonObject{{QStringLiteral("embedded"), apps.outletTemplate()}});
        configurationService.setAPIEntry(QStringLiteral("notifications"),
                                         QJsonObject{{QStringLiteral("url"), notifications.notificationsBase()}});
        qxInstallToolboxServices();
    }
    void TearDown() override
    {
        dismissAlerts();
        AppDelegateTest::TearDown();
    }

    void start()
    {
        launch();
        delegate->toolbox()->setWebAppMaker([this](const std::shared_ptr<QXContextMutable>& context, const QUrl& url,
                                                   const QString& scheme, const QString&, const QUrl&,
                                                   const std::shared_ptr<ui::ViewController>&) {
            madeApps.push_back(std::make_shared<BridgeAppStandIn>(context, url, scheme));
            return madeApps.back();
        });
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto client = delegate->appsAPI();
            return apps.listRequests() == 1 && client && client->appsAPIAction() == QXAppsAPI::ActionNone;
        }));
        delegate->dismissLoginViewController();
        delegate->showModuleForDefaultURLAnimated(false);
    }

    // The page's call, as the web screen hands it on; the rate limits' clock moves on first.
    void call(const QByteArray& json, const QString& app = QStringLiteral("mostek"), bool later = true)
    {
        if (later)
            clock->advance(fnd::seconds(5));
        const QString url = QXExternalAppCall::kPrefix + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
        delegate->respondForMessageFromExternalApplicationToWebViewController(*QXExternalAppCall::messageFromURLText(url), app,
                                                                             page);
    }
    void welcome(const QString& clientId = QStringLiteral("c1"))
    {
        call(QStringLiteral(R"({"id":0,"method":"welcome","params":{"client_id":"%1"}})").arg(clientId).toUtf8());
    }
    // Presses each title on the alert on top, in turn; false when one is missing.
    bool answer(const QStringList& titles)
    {
        for (const QString& title : titles) {
            if (!qxtest::runUntil([&] { return !alerts().empty(); }))
                return false;
            press(alerts().back(), title);
        }
        return true;
    }
    // The next reply's JSON object, once it came.
    QJsonObject nextReply()
    {
        const qsizetype wanted = seen + 1;
        if (!qxtest::runUntil([&] { return page->scripts.size() >= wanted; }))
            return QJsonObject{{QStringLiteral("none"), true}};
        seen = wanted;
        return QJsonDocument::fromJson(page->replies().at(wanted - 1).toUtf8()).object();
    }
    static QJsonObject statusReply(int id, int status)
    {
        return {{QStringLiteral("id"), id}, {QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), status}}}};
    }

    std::shared_ptr<BridgeNeighbours> bridgeNeighbours = std::make_shared<BridgeNeighbours>();
    std::unique_ptr<peer::WebServiceFixture> web = peer::WebServiceFixture::https();
    peer::AppsService apps{*web, kNumberText, kToken};
    peer::NotificationServices notifications{*web};
    std::shared_ptr<BridgeRecordingPage> page = std::make_shared<BridgeRecordingPage>();
    std::vector<std::shared_ptr<BridgeAppStandIn>> madeApps;
    qsizetype seen = 0;
};

// What every call answered, with the questions it asked on the way.
struct CallCase {
    const char* name;
    const char* json;
    QStringList presses;
    int status; // -1: an empty result
};

TEST_F(WebBridgeTest, WithoutTheWelcomesClientIdActingCallsAnswer1AfterTheirQuestions)
{
    start();
    const CallCase cases[] = {
        {"openChat", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[123]}})", {"Tak", "OK"}, 1},
        {"openBrowserURL", R"({"id":1,"method":"openBrowserURL","params":{"client_id":"c1","url":"https://qx.pl"}})", {"OK"}, 1},
        {"openApp", R"({"id":1,"method":"openApp","params":{"client_id":"c1","shortname":"plansza"}})", {"Tak", "OK"}, 1},
        {"notifyPrompt",
         R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"friend":5}}}})",
         {}, 1},
        {"close", R"({"id":1,"method":"close","params":{}})", {}, 0},
        {"updateData", R"({"id":1,"method":"updateData"})", {}, 0},
    };
    for (const char* round : {"before any welcome", "another client id"}) {
        if (QByteArray(round) == "another client id") {
            welcome(QStringLiteral("c2"));
            nextReply();
        }
        for (const auto& c : cases) {
            moduleLog().clear();
            call(c.json);
            ASSERT_TRUE(answer(c.presses)) << round << ": " << c.name;
            EXPECT_EQ(nextReply(), statusReply(1, c.status)) << round << ": " << c.name;
            EXPECT_TRUE(moduleLog().isEmpty()) << round << ": " << c.name;
        }
    }
    EXPECT_TRUE(opened.isEmpty()) << "no link went to the system";
    EXPECT_TRUE(madeApps.empty()) << "no app opened";
    EXPECT_TRUE(notifications.sentNotifications.isEmpty());
}

TEST_F(WebBridgeTest, EveryHandlerAnswersItsStatus)
{
    start();
    welcome();
    const QJsonObject welcomed = nextReply();
    EXPECT_EQ(welcomed.value(QStringLiteral("id")), 0);
    EXPECT_EQ(welcomed.value(QStringLiteral("result")).toObject().value(QStringLiteral("app_host_id")).toString(),
              QStringLiteral("MQX ") + delegate->appVersionDotRevision());
    EXPECT_EQ(welcomed.value(QStringLiteral("result")).toObject().value(QStringLiteral("caps")).toVariant().toStringList(),
              (QStringList{"welcome", "openChat", "openBrowserURL", "notifyPrompt", "openApp", "close", "updateData"}));
    EXPECT_EQ(delegate->extAppsClientID(), QStringLiteral("c1"));

    const QString longMessage(1001, u'm');
    const QByteArray tooLong = QStringLiteral(R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[123],"message":"%1"}})")
                                   .arg(longMessage).toUtf8();
    const QByteArray longTitle = QStringLiteral(R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"%1","uri":"u"}}})")
                                     .arg(QString(101, u't')).toUtf8();
    const QByteArray longURI = QStringLiteral(R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"%1"}}})")
                                   .arg(QString(401, u'u')).toUtf8();
    const QStringList chat{"Tak", "OK"};
    const CallCase cases[] = {
        {"uin [] cid []", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[],"cid":[]}})", chat, 4},
        {"nobody named", R"({"id":1,"method":"openChat","params":{"client_id":"c1"}})", chat, 4},
        {"both named", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[123],"cid":[5]}})", chat, 4},
        {"two numbers", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[123,124]}})", chat, 4},
        {"uin [0]", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[0]}})", chat, 4},
        {"uin not a list", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":123}})", chat, 4},
        {"a 1001-character message", tooLong.constData(), chat, 4},
        {"a message that is no text", R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[1],"message":{}}})", chat, 4},
        {"unknown cid", R"({"id":1,"method":"openChat","params":{"client_id":"c1","cid":[777]}})", chat, 3},
        {"a contact without a number", R"({"id":1,"method":"openChat","params":{"client_id":"c1","cid":["6"]}})", chat, 3},
        {"a link", R"x({"id":1,"method":"openBrowserURL","params":{"client_id":"c1","url":"javascript:alert(1)"}})x", {"OK"}, 4},
        {"an empty link", R"({"id":1,"method":"openBrowserURL","params":{"client_id":"c1","url":""}})", {"OK"}, 4},
        {"no short name", R"({"id":1,"method":"openApp","params":{"client_id":"c1","shortname":""}})", {"Tak", "OK"}, 4},
        {"an app the service does not know", R"({"id":1,"method":"openApp","params":{"client_id":"c1","shortname":"brak"}})",
         {"Tak", "OK"}, 1},
        {"a 101-character title", longTitle.constData(), {}, 4},
        {"a 401-character address", longURI.constData(), {}, 4},
        {"no title", R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"uri":"u"}}})", {}, 4},
        {"limit 0", R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"limit":0}}}})", {}, 4},
        {"limit as text", R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"limit":"3"}}}})", {}, 4},
        {"target no object", R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":7}}})", {}, 4},
        {"friend no number", R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"friend":"x"}}}})", {}, 4},
        {"friend not listed", R"({"id":1,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"friend":777}}}})", {}, 3},
        {"updateData", R"({"id":1,"method":"updateData","params":{}})", {}, 0},
        {"unknown method", R"({"id":1,"method":"fly","params":{"client_id":"c1"}})", {}, -1},
        {"no method", R"({"id":1})", {}, -1},
    };
    for (const auto& c : cases) {
        moduleLog().clear();
        call(c.json);
        ASSERT_TRUE(answer(c.presses)) << c.name;
        const QJsonObject expected = c.status < 0 ? QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("result"), QJsonObject()}}
                                                  : statusReply(1, c.status);
        EXPECT_EQ(nextReply(), expected) << c.name;
        EXPECT_TRUE(alerts().empty()) << c.name;
        EXPECT_TRUE(moduleLog().isEmpty()) << c.name;
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(madeApps.empty());
    EXPECT_TRUE(notifications.sentNotifications.isEmpty());
}

TEST_F(WebBridgeTest, TheActingCallsDoWhatTheyAnswer)
{
    start();
    welcome();
    nextReply();
    // Chats with a number, and with a contact's number, the message in the field.
    moduleLog().clear();
    call(R"({"id":"a","method":"openChat","params":{"client_id":"c1","uin":[123],"cid":[],"message":"Zagramy? a&b"}})");
    ASSERT_TRUE(answer({"Tak", "OK"}));
    EXPECT_EQ(nextReply().value(QStringLiteral("result")).toObject().value(QStringLiteral("status")), 0);
    ASSERT_EQ(moduleLog().size(), 1) << moduleLog().join(u'\n').toStdString();
    EXPECT_TRUE(moduleLog().first().startsWith(QStringLiteral("QXChatsViewControllerChat interlocutors=123&message=")));
    EXPECT_EQ(QXChatsCaller::chatMessageFromParameterValue(moduleLog().first().section(QStringLiteral("message="), 1)),
              QStringLiteral("Zagramy? a&b"));
    moduleLog().clear();
    call(R"({"id":"b","method":"openChat","params":{"client_id":"c1","cid":["5"],"message":""}})");
    ASSERT_TRUE(answer({"Tak", "OK"}));
    EXPECT_EQ(nextReply().value(QStringLiteral("result")).toObject().value(QStringLiteral("status")), 0);
    EXPECT_EQ(moduleLog(), QStringList{QStringLiteral("QXChatsViewControllerChat interlocutors=2001")});

    call(R"({"id":2,"method":"openBrowserURL","params":{"client_id":"c1","url":"https://qx.pl/a?b=1"}})");
    ASSERT_TRUE(answer({"OK"}));
    EXPECT_EQ(nextReply(), statusReply(2, 0));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://qx.pl/a?b=1")});

    // Another app, with its parameter path as its scheme.
    call(R"({"id":3,"method":"openApp","params":{"client_id":"c1","shortname":"plansza/poziom/2"}})");
    ASSERT_TRUE(answer({"Tak", "OK"}));
    EXPECT_EQ(nextReply(), statusReply(3, 0));
    ASSERT_EQ(madeApps.size(), 1u);
    EXPECT_EQ(madeApps.front()->scheme, QStringLiteral("plansza/poziom/2"));
    EXPECT_EQ(madeApps.front()->url.path(), QStringLiteral("/apps/page/plansza"));
    EXPECT_EQ(apps.extraURLs().last(), QStringLiteral("/poziom/2"));

    // A listed friend is notified at once, without the picker.
    call(R"({"id":4,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"Gramy?","uri":"https://qx.pl/#app/mostek","target":{"friend":5,"limit":null}}}})");
    EXPECT_EQ(nextReply(), statusReply(4, 0));
    ASSERT_EQ(notifications.sentNotifications.size(), 1);
    EXPECT_EQ(notifications.sentNotifications.first(),
              QByteArray("to[]=user,2001&body=Gramy%3F&sender=user,12345&family=extapps/by_user&clientId=c1"
                         "&uri=https%3A%2F%2Fqx.pl%2F%23app%2Fmostek"));
    notifications.failNotifications = true;
    call(R"({"id":5,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"x","uri":"u","target":{"friend":5}}}})");
    EXPECT_EQ(nextReply(), statusReply(5, 1)) << "refused by the service";
}

TEST_F(WebBridgeTest, WithoutAFriendThePickerChoosesAndAnswersLater)
{
    start();
    page->view(); // a screen on the window, which the picker is presented over
    delegate->rootViewController()->presentModalViewControllerAnimated(page, false);
    welcome();
    nextReply();
    const QByteArray prompt = R"({"id":8,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"Gramy?","uri":"https://qx.pl/#app/mostek","target":{"limit":3.9}}}})";

    // No picker made: nobody can choose, the call is refused at once.
    QXNotificationRecipientsPicker::setMaker({});
    call(prompt);
    EXPECT_EQ(nextReply(), statusReply(8, 1));

    std::vector<QXNotificationRecipientsPicker::Prompt> prompts;
    QXNotificationRecipientsPicker::Respond respond;
    const auto picker = std::make_shared<ui::ViewController>();
    QXNotificationRecipientsPicker::setMaker([&](const std::shared_ptr<QXContextMutable>& context,
                                                 const QXNotificationRecipientsPicker::Prompt& given,
                                                 QXNotificationRecipientsPicker::Respond answer) {
        EXPECT_EQ(context, delegate->currentContext());
        prompts.push_back(given);
        respond = std::move(answer);
        return picker;
    });
    call(prompt);
    qxtest::drainEvents();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].message, QStringLiteral("Gramy?"));
    EXPECT_EQ(prompts[0].clientId, QStringLiteral("c1"));
    EXPECT_EQ(prompts[0].limit, 3);
    EXPECT_EQ(prompts[0].uri, QStringLiteral("https://qx.pl/#app/mostek"));
    EXPECT_EQ(page->modalViewController(), picker) << "over the app's screen";
    EXPECT_EQ(page->scripts.size(), seen) << "no reply while the picker is open";
    respond(0);
    EXPECT_EQ(nextReply(), statusReply(8, 0));
    QXExternalAppsNotificationContactsViewController::registerRecipientsPicker();
}

// While a confirmed openApp waits for the app information, the page calls again; the call
// that comes later goes its own way and never runs on the openApp's confirmation.
struct MeanwhileCase {
    const char* name;
    const char* agreements; // the page's app's, as stored
    const char* json;       // id 11
    bool later;             // false: within the rate limit's interval
    QStringList presses;
    int status;             // what the later call answers before the information comes; -1: nothing yet
};

TEST_F(WebBridgeTest, AConfirmedOpenAppRunsOnlyItselfWhateverThePageCallsMeanwhile)
{
    start();
    welcome();
    nextReply();
    const MeanwhileCase cases[] = {
        {"chat disabled", R"({"enabled":["apps"],"disabled":["chat"]})",
         R"({"id":11,"method":"openChat","params":{"client_id":"c1","uin":[123],"message":"hej"}})", true, {}, 1},
        {"notify disabled", R"({"enabled":["apps"],"disabled":["notify"]})",
         R"({"id":11,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"friend":5}}}})",
         true, {}, 1},
        {"a link declined", R"({"enabled":["apps"]})",
         R"({"id":11,"method":"openBrowserURL","params":{"client_id":"c1","url":"https://qx.pl/x"}})", true, {"Anuluj"}, 1},
        {"the agreement question still on screen", R"({"enabled":["apps"]})",
         R"({"id":11,"method":"openChat","params":{"client_id":"c1","uin":[123]}})", true, {}, -1},
        {"rate-limited", R"({"enabled":["apps"]})",
         R"({"id":11,"method":"openApp","params":{"client_id":"c1","shortname":"gra"}})", false, {}, 7},
    };
    for (const auto& c : cases) {
        moduleLog().clear();
        const auto madeBefore = madeApps.size();
        delegate->appsAPI()->storeAppAgreementsForApp(QJsonDocument::fromJson(c.agreements).object().toVariantMap(),
                                                      QStringLiteral("mostek"));
        call(R"({"id":10,"method":"openApp","params":{"client_id":"c1","shortname":"powolna"}})");
        ASSERT_TRUE(answer({"OK"})) << c.name;
        ASSERT_TRUE(qxtest::runUntil([&] { return web->stalledAnswers() == 1; })) << c.name;

        call(c.json, QStringLiteral("mostek"), c.later);
        ASSERT_TRUE(answer(c.presses)) << c.name;
        if (c.status >= 0) {
            EXPECT_EQ(nextReply(), statusReply(11, c.status)) << c.name;
        }
        web->releaseStalled();
        EXPECT_EQ(nextReply(), statusReply(10, 0)) << c.name << ": the openApp is answered";
        ASSERT_EQ(madeApps.size(), madeBefore + 1) << c.name << ": and the other app opens";
        EXPECT_EQ(madeApps.back()->scheme, QStringLiteral("powolna")) << c.name;
        if (c.status < 0) {
            ASSERT_TRUE(answer({"Nie"})) << c.name;
            EXPECT_EQ(nextReply(), statusReply(11, 1)) << c.name;
        }
        qxtest::drainEvents();
        EXPECT_EQ(page->scripts.size(), seen) << c.name << ": one reply per call";
        EXPECT_TRUE(moduleLog().filter(QStringLiteral("QXChatsViewControllerChat")).isEmpty()) << c.name;
        EXPECT_TRUE(alerts().empty()) << c.name;
        // The same app opens anew for the next case.
        if (ui::ViewController* presenting = madeApps.back()->presentingViewController())
            presenting->dismissModalViewControllerAnimated(false);
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(notifications.sentNotifications.isEmpty());
}

TEST_F(WebBridgeTest, AnOpenAppWhoseRequestAnotherReplacesIsAnsweredAndTheOtherRuns)
{
    start();
    welcome();
    nextReply();
    delegate->appsAPI()->storeAppAgreementsForApp({{QStringLiteral("enabled"), QStringList{QStringLiteral("apps")}}},
                                                  QStringLiteral("mostek"));
    call(R"({"id":10,"method":"openApp","params":{"client_id":"c1","shortname":"powolna"}})");
    ASSERT_TRUE(answer({"OK"}));
    ASSERT_TRUE(qxtest::runUntil([&] { return web->stalledAnswers() == 1; }));
    call(R"({"id":11,"method":"openApp","params":{"client_id":"c1","shortname":"plansza"}})");
    ASSERT_TRUE(answer({"OK"}));
    EXPECT_EQ(nextReply(), statusReply(10, 1)) << "its request was given up";
    EXPECT_EQ(nextReply(), statusReply(11, 0));
    ASSERT_EQ(madeApps.size(), 1u);
    EXPECT_EQ(madeApps.front()->scheme, QStringLiteral("plansza"));
    web->releaseStalled();
    qxtest::drainEvents();
    EXPECT_EQ(page->scripts.size(), seen);
    EXPECT_EQ(madeApps.size(), 1u);
}

// An answer that waits (for the user, the picker or a service) carries its own call's id,
// also when the page has called again meanwhile.
struct LaterAnswerCase {
    const char* name;
    const char* app;
    const char* json; // id 4
    QStringList presses;
    int pickerAnswer;  // -1: no picker
    QStringList thenPresses;
    int status;        // what id 4 is answered at last
};

TEST_F(WebBridgeTest, AnAnswerThatComesLaterCarriesItsOwnCallsIdOnce)
{
    start();
    page->view(); // the picker is presented over it
    delegate->rootViewController()->presentModalViewControllerAnimated(page, false);
    QXNotificationRecipientsPicker::Respond respond;
    QXNotificationRecipientsPicker::setMaker(
        [&](const std::shared_ptr<QXContextMutable>&, const QXNotificationRecipientsPicker::Prompt&,
            QXNotificationRecipientsPicker::Respond answer) {
            respond = std::move(answer);
            return std::make_shared<ui::ViewController>();
        });
    welcome();
    nextReply();
    const char* friendPrompt =
        R"({"id":4,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u","target":{"friend":5}}}})";
    const char* pickerPrompt = R"({"id":4,"method":"notifyPrompt","params":{"client_id":"c1","params":{"title":"t","uri":"u"}}})";
    const char* openChat = R"({"id":4,"method":"openChat","params":{"client_id":"c1","uin":[123]}})";
    const LaterAnswerCase cases[] = {
        {"a friend's notification on its way", "mostek", friendPrompt, {}, -1, {}, 0},
        {"the picker's Gotowe", "mostek", pickerPrompt, {}, 0, {}, 0},
        {"the picker's Anuluj", "mostek", pickerPrompt, {}, 1, {}, 1},
        {"Nie, stored on its way", "nie", openChat, {"Nie"}, -1, {}, 1},
        {"Zawsze, stored on its way", "zawsze", openChat, {"Zawsze"}, -1, {"OK"}, 0},
    };
    for (const auto& c : cases) {
        moduleLog().clear();
        respond = {};
        call(c.json, QString::fromLatin1(c.app));
        ASSERT_TRUE(answer(c.presses)) << c.name;
        call(R"({"id":5,"method":"updateData"})", QString::fromLatin1(c.app));
        EXPECT_EQ(nextReply(), statusReply(5, 0)) << c.name;
        if (c.pickerAnswer >= 0) {
            ASSERT_TRUE(respond) << c.name;
            respond(c.pickerAnswer);
        }
        ASSERT_TRUE(answer(c.thenPresses)) << c.name;
        EXPECT_EQ(nextReply(), statusReply(4, c.status)) << c.name;
        qxtest::drainEvents();
        EXPECT_EQ(page->scripts.size(), seen) << c.name << ": nothing more";
        EXPECT_TRUE(alerts().empty()) << c.name;
    }
    EXPECT_EQ(moduleLog(), QStringList{QStringLiteral("QXChatsViewControllerChat interlocutors=123")})
        << "the chat allowed for ever opens, after its own question";
    EXPECT_EQ(notifications.sentNotifications.size(), 1);
    page->dismissModalViewControllerAnimated(false);
    QXExternalAppsNotificationContactsViewController::registerRecipientsPicker();
}

TEST_F(WebBridgeTest, ALinkTheSystemDoesNotOpenIsRefusedAndTheAppStaysOpen)
{
    start();
    page->view(); // the app's screen, on the window
    delegate->rootViewController()->presentModalViewControllerAnimated(page, false);
    ui::Application::sharedApplication().setURLOpener([this](const QUrl& url) {
        opened << url.toString();
        return url.host() != QLatin1String("nie.example");
    });
    welcome();
    nextReply();
    struct LinkCase {
        const char* url;
        int status;
    };
    const LinkCase cases[] = {
        {"ftp://qx.pl/plik", 1},        {"ftps://qx.pl/plik", 1}, {"sftp://qx.pl/plik", 1},
        {"news://qx.pl/grupa", 1},      {"nntp://qx.pl/grupa", 1},
        {"https://nie.example/a", 1}, // the system's opener fails
        {"https://qx.pl/a", 0},
    };
    for (const auto& c : cases) {
        call(QStringLiteral(R"({"id":2,"method":"openBrowserURL","params":{"client_id":"c1","url":"%1"}})")
                 .arg(QString::fromLatin1(c.url))
                 .toUtf8());
        ASSERT_TRUE(answer({"OK"})) << c.url;
        EXPECT_EQ(nextReply(), statusReply(2, c.status)) << c.url;
        EXPECT_EQ(page->presentingViewController() != nullptr, c.status != 0) << c.url << ": open while nothing opened";
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://nie.example/a"), QStringLiteral("https://qx.pl/a")}));
}

TEST_F(WebBridgeTest, WelcomesOfOneClientIdAreLimitedAndOthersAnswer)
{
    start();
    welcome(QStringLiteral("c1"));
    EXPECT_TRUE(nextReply().value(QStringLiteral("result")).toObject().contains(QStringLiteral("caps")));
    clock->advance(fnd::seconds(3.0));
    call(R"({"id":0,"method":"welcome","params":{"client_id":"c1"}})", QStringLiteral("mostek"), false);
    EXPECT_EQ(nextReply(), statusReply(0, 7)) << "within 3.0 s";
    call(R"({"id":0,"method":"welcome","params":{"client_id":"c2"}})", QStringLiteral("mostek"), false);
    EXPECT_TRUE(nextReply().value(QStringLiteral("result")).toObject().contains(QStringLiteral("caps")));
    call(R"({"id":0,"method":"welcome","params":{"client_id":"c2"}})", QStringLiteral("mostek/a/b"), false);
    EXPECT_EQ(nextReply(), statusReply(0, 7)) << "the app's name is cut at its first slash";
    EXPECT_EQ(delegate->extAppsClientID(), QStringLiteral("c2"));
}

TEST_F(WebBridgeTest, AgreementsAreAskedOnceAndKeptUnderTheAppsName)
{
    start();
    welcome();
    nextReply();
    const QByteArray openChat = R"({"id":1,"method":"openChat","params":{"client_id":"c1","uin":[123]}})";
    call(openChat, QStringLiteral("gra/poziom/3"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts().back()->title(), QStringLiteral("Zgoda"));
    EXPECT_EQ(alerts().back()->message(), QStringLiteral("Czy zezwalasz na rozpoczęcie rozmowy?"));
    EXPECT_EQ(alerts().back()->buttonTitleAtIndex(0), QStringLiteral("Nie"));
    press(alerts().back(), QStringLiteral("Zawsze"));
    ASSERT_TRUE(qxtest::runUntil([&] { return apps.changeCount() == 1 && !alerts().empty(); }));
    EXPECT_EQ(apps.changes().front().kind, QStringLiteral("enabled"));
    EXPECT_EQ(apps.changes().front().shortName, QStringLiteral("gra"));
    EXPECT_EQ(alerts().back()->message(), QStringLiteral("Rozpoczęcie rozmowy spowoduje zamknięcie aplikacji Gra. Czy chcesz kontynuować?"))
        << "the title from the stored list";
    press(alerts().back(), QStringLiteral("OK"));
    EXPECT_EQ(nextReply(), statusReply(1, 0));

    call(openChat, QStringLiteral("gra"));
    ASSERT_TRUE(qxtest::runUntil([&] { return !alerts().empty(); }));
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_TRUE(alerts().back()->message().startsWith(QStringLiteral("Rozpoczęcie rozmowy"))) << "only the will-close question";
    press(alerts().back(), QStringLiteral("Anuluj"));
    EXPECT_EQ(nextReply(), statusReply(1, 1));

    // "Nie" stores the refusal: the next call is refused without a question.
    const QByteArray openApp = R"({"id":2,"method":"openApp","params":{"client_id":"c1","shortname":"plansza"}})";
    call(openApp, QStringLiteral("inna"));
    ASSERT_TRUE(answer({"Nie"}));
    EXPECT_EQ(nextReply(), statusReply(2, 1));
    EXPECT_EQ(apps.changes().back().kind, QStringLiteral("disabled"));
    call(openApp, QStringLiteral("inna"));
    EXPECT_EQ(nextReply(), statusReply(2, 1));
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(madeApps.empty());
    EXPECT_EQ(apps.changeCount(), 2);
    EXPECT_EQ(delegate->appsAPI()->getAppAgreementsForApp(QStringLiteral("inna"))->value(QStringLiteral("disabled")).toStringList(),
              QStringList{QStringLiteral("apps")});
}

TEST_F(WebBridgeTest, RepliesCarryTheIdUnchangedAndUnreadableCallsGetNone)
{
    start();
    const QString id = QStringLiteral("q'uote \\ \u2028 \"ż\"");
    call(QJsonDocument(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("method"), QStringLiteral("updateData")}})
             .toJson(QJsonDocument::Compact));
    EXPECT_EQ(nextReply().value(QStringLiteral("id")).toString(), id);
    call(R"({"method":"updateData"})");
    EXPECT_EQ(nextReply(), (QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("status"), 0}}}})) << "no id, none back";
    for (const QByteArray& broken : {QByteArray("[1]"), QByteArray("{\"method\":"), QByteArray("\"close\"")})
        call(broken);
    call("{\"method\":\"updateData\",\"pad\":\"" + QByteArray(QXExternalAppCall::kMaxCallBytes, 'x') + "\"}");
    qxtest::drainEvents();
    EXPECT_EQ(page->scripts.size(), 2) << "dropped: no reply";
    EXPECT_EQ(delegate->extAppJSONRPC().value(QStringLiteral("method")), QStringLiteral("updateData"));
}

TEST_F(WebBridgeTest, CloseFromTheProfilePageClosesItWithAnEmptyResult)
{
    start();
    delegate->setAccountPageMaker([this](const std::shared_ptr<QXContextMutable>&, const QUrl&, const QString&, const QString&,
                                         std::weak_ptr<QXWebViewControllerDelegate>) { return page; });
    delegate->startEditProfile();
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->migrationViewController() == page; }));
    call(R"({"id":9,"method":"close"})", QString());
    EXPECT_EQ(nextReply(), (QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("result"), QJsonObject()}}));
    EXPECT_EQ(delegate->migrationViewController(), nullptr);
    EXPECT_EQ(page->presentingViewController(), nullptr);
}

// The same calls made by real pages in the web engine.
class WebBridgePageTest : public WebBridgeTest {
protected:
    static constexpr auto kLoadLimit = std::chrono::seconds(30);

    bool openPage(const QString& name)
    {
        delegate->toolbox()->setWebAppMaker(qxDesktopWebApp);
        delegate->showWebAppForURLSchemeTitleIconAnimated(web->url(QStringLiteral("/apps/page/") + name), name,
                                                          name, QUrl(), false);
        app = std::dynamic_pointer_cast<QXWebAppController>(delegate->toolbox()->extAppWebViewController());
        if (!app)
            return false;
        return loaded(web->url(QStringLiteral("/apps/page/") + name));
    }
    bool loaded(const QUrl& url)
    {
        return qxtest::runUntil([&] {
            ui::TestDriver::layout();
            const auto screen = app->webViewController();
            return screen && screen->webView() && !screen->webView()->isLoading() && screen->webView()->URL() == url
                && evaluate(QStringLiteral("typeof qxrpc")) == QStringLiteral("object");
        }, kLoadLimit);
    }
    QVariant evaluate(const QString& script)
    {
        QVariant result;
        bool done = false;
        app->webViewController()->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kLoadLimit)) << script.toStdString();
        return result;
    }
    // What the page's qxrpc.onReceive got, once it has `count` replies.
    QStringList pageReplies(qsizetype count)
    {
        QStringList replies;
        qxtest::runUntil([&] {
            replies = QJsonDocument::fromJson(evaluate(QStringLiteral("JSON.stringify(qxrpc.replies)")).toString().toUtf8())
                          .toVariant()
                          .toStringList();
            return replies.size() >= count;
        }, kLoadLimit);
        return replies;
    }

    std::shared_ptr<QXWebAppController> app;
};

TEST_F(WebBridgePageTest, ThePageGetsEachReplyUnchangedAndOpenChatOnlyFillsTheField)
{
    start();
    ASSERT_TRUE(openPage(QStringLiteral("mostek")));
    evaluate(QStringLiteral(R"(qxCall('welcome', qxClient(), "q'uote \\   ż"))"));
    evaluate(QStringLiteral("qxCall('updateData', qxClient(), 7)"));
    const QStringList replies = pageReplies(2);
    ASSERT_EQ(replies.size(), 2);
    const QJsonObject welcomed = QJsonDocument::fromJson(replies[0].toUtf8()).object();
    EXPECT_EQ(welcomed.value(QStringLiteral("id")).toString(), QStringLiteral("q'uote \\   ż"));
    EXPECT_EQ(welcomed.value(QStringLiteral("result")).toObject().value(QStringLiteral("app_host_id")).toString(),
              QStringLiteral("MQX ") + delegate->appVersionDotRevision());
    EXPECT_EQ(replies[1], QStringLiteral(R"({"id":7,"result":{"status":0}})"));
    EXPECT_EQ(delegate->extAppsClientID(), QStringLiteral("mostek-1"));

    moduleLog().clear();
    const auto screen = app->webViewController();
    evaluate(QStringLiteral("document.getElementById('openChat').click()"));
    ASSERT_TRUE(answer({"Tak", "OK"}));
    ASSERT_TRUE(qxtest::runUntil([&] { return !moduleLog().filter(QStringLiteral("QXChatsViewControllerChat")).isEmpty(); }));
    EXPECT_EQ(app->presentingViewController(), nullptr) << "the web app closed";
    const QString chat = moduleLog().filter(QStringLiteral("QXChatsViewControllerChat")).first();
    EXPECT_TRUE(chat.startsWith(QStringLiteral("QXChatsViewControllerChat interlocutors=123&message=")));
    EXPECT_EQ(QXChatsCaller::chatMessageFromParameterValue(chat.section(QStringLiteral("message="), 1)),
              QStringLiteral("Cześć! Zagramy w Mostek?"));
    const QJsonObject done{{QStringLiteral("status"), 0}};
    EXPECT_EQ(QJsonDocument::fromJson(pageReplies(3).value(2).toUtf8()).object().value(QStringLiteral("result")), done)
        << "the closed page still holds its reply";
    qxtest::drainEvents();
    for (const peer::IMSession* session : server.sessions())
        EXPECT_TRUE(session->receivedOfType(QXNetwork::kPacketClientText).empty()) << "nothing sent";
}

TEST_F(WebBridgePageTest, AFrameOfAnotherOriginOrAPageOfAnotherHostIsNotHeard)
{
    start();
    ASSERT_TRUE(openPage(QStringLiteral("ramka")));
    ASSERT_TRUE(qxtest::runUntil([&] { return evaluate(QStringLiteral("window.frameCalled || ''")) == QStringLiteral("called"); },
                                 kLoadLimit));
    evaluate(QStringLiteral("qxCall('updateData', {}, 'main')"));
    EXPECT_EQ(pageReplies(1), QStringList{QStringLiteral(R"({"id":"main","result":{"status":0}})")});
    EXPECT_FALSE(delegate->extAppsClientID()) << "the frame's welcome was not taken";

    // The main frame moved to another host: its call is dropped; back home, calls count again.
    const QUrl other = web->baseURLWithHost(QStringLiteral("localhost")).resolved(QUrl(QStringLiteral("/apps/page/mostek")));
    evaluate(QStringLiteral("location.href = '%1'").arg(other.toString()));
    ASSERT_TRUE(loaded(other));
    evaluate(QStringLiteral("qxCall('welcome', qxClient(), 'other')"));
    const QUrl home = web->url(QStringLiteral("/apps/page/mostek"));
    evaluate(QStringLiteral("location.href = '%1'").arg(home.toString()));
    ASSERT_TRUE(loaded(home));
    evaluate(QStringLiteral("qxCall('updateData', {}, 'home')"));
    EXPECT_EQ(pageReplies(1), QStringList{QStringLiteral(R"({"id":"home","result":{"status":0}})")});
    EXPECT_FALSE(delegate->extAppsClientID()) << "the other host's welcome was not taken";
    EXPECT_EQ(delegate->extAppJSONRPC().value(QStringLiteral("id")), QStringLiteral("home"));
}

} // namespace
} // namespace app_test

// The bridge app, which this test lists on the demo (the demo shows no fixture): its page asks to notify
// contacts, the picker opens over it, two demo contacts are chosen and "Gotowe" sends the
// notification to the demo's service, and the page gets its reply.
#include "tests/app/DemoTestSupport.h"

#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/web/QXWebAppController.h"
#include "shell/web/QXWebViewController.h"
#include "shell/webapps/QXAppsAPI.h"
#include "tests/peer/AppsService.h"
#include "tests/peer/DemoInvitations.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/web/NotificationServices.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"

#include <QJsonDocument>

namespace app_test {
namespace {

using DemoBridgeTest = DemoTest;
// Takes a web app's page through one whole notification. Calls are made by running script in the
// page, the native picker is driven by its table methods, and the result is read on both sides: in
// the page's list of replies and in the demo's record of what was sent. The first call has to be
// answered before the second opens the picker, and the second reply is due only after
// donePressed(). This limit bounds the waits that depend on the page.
constexpr auto kBridgePageLimit = std::chrono::seconds(30);

TEST_F(DemoBridgeTest, ThePagesNotifyPromptSendsToTheTwoContactsChosenInThePicker)
{
    // The bridge's page is a fixture: the demo's toolbox shows it only to this test.
    demo->apps().setListsBridgeApp(true);
    // Signing in comes after the bridge app is listed, so the list of apps the client then loads
    // already has it.
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    // An idle client alone does not show that the list has come, so it must also hold apps before
    // one is opened by its address.
    ASSERT_TRUE(qxtest::runUntil([&] {
        const auto client = delegate->appsAPI();
        return client && client->appsAPIAction() == QXAppsAPI::ActionNone && !client->myApps().empty();
    }));

    EXPECT_TRUE(delegate->openURLStringInApp(QStringLiteral("https://www.qx.pl/#app/mostek")));
    std::shared_ptr<QXWebAppController> app;
    ASSERT_TRUE(qxtest::runUntil([&] {
        app = std::dynamic_pointer_cast<QXWebAppController>(delegate->toolbox()->extAppWebViewController());
        return app != nullptr;
    }));
    // The script's result comes in a callback, so this waits for it and makes the call look
    // synchronous. When time runs out the result is an invalid QVariant and the failed expectation
    // names the script.
    const auto evaluate = [&](const QString& script) {
        QVariant result;
        bool done = false;
        app->webViewController()->webView()->evaluateJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(qxtest::runUntil([&] { return done; }, kBridgePageLimit)) << script.toStdString();
        return result;
    };
    // The order of the conditions matters: evaluate() uses the web view without checking it, so
    // the view has to exist and have finished loading first. typeof gives "undefined" for a
    // missing name instead of raising an error, so the question can be asked before the page has
    // set itself up.
    ASSERT_TRUE(qxtest::runUntil([&] {
        ui::TestDriver::layout();
        const auto screen = app->webViewController();
        return screen && screen->webView() && !screen->webView()->isLoading()
            && evaluate(QStringLiteral("typeof qxrpc")) == QStringLiteral("object");
    }, kBridgePageLimit));
    // Waits for at least count replies and returns all there are, or what had come when time ran
    // out; callers check the size themselves. The page hands its array over as one JSON text,
    // which is parsed back into strings.
    const auto replies = [&](qsizetype count) {
        QStringList texts;
        qxtest::runUntil([&] {
            texts = QJsonDocument::fromJson(evaluate(QStringLiteral("JSON.stringify(qxrpc.replies)")).toString().toUtf8())
                        .toVariant()
                        .toStringList();
            return texts.size() >= count;
        }, kBridgePageLimit);
        return texts;
    };

    evaluate(QStringLiteral("qxCall('welcome', qxClient(), 1)"));
    ASSERT_EQ(replies(1).size(), 1);
    // The last argument is the call's id, which the reply carries back as "id":2.
    evaluate(QStringLiteral("qxCall('notifyPrompt', qxClient({params: {title: 'Zagraj ze mną!', uri: "
                            "'https://www.qx.pl/#app/mostek'}}), 2)"));
    std::shared_ptr<QXExternalAppsNotificationContactsViewController> picker;
    ASSERT_TRUE(qxtest::runUntil([&] {
        picker = std::dynamic_pointer_cast<QXExternalAppsNotificationContactsViewController>(app->modalViewController());
        return picker && picker->isViewLoaded() && !picker->sections().empty();
    }));
    ui::TestDriver::layout();
    // The first contact shown each time, whatever group it heads.
    for (int chosen = 0; chosen < 2; ++chosen) {
        // Starts at the first contact section and passes over empty ones: with 0, 0 and 3 rows it
        // stops at the third. It is worked out again for the second choice, as the first may have
        // changed the rows.
        qsizetype section = QXExternalAppsNotificationContactsViewController::kFirstContactSection;
        while (section < picker->numberOfSectionsInTableView(picker->tableView())
               && picker->tableViewNumberOfRowsInSection(picker->tableView(), section) == 0)
            ++section;
        picker->tableViewDidSelectRowAtIndexPath(picker->tableView(), ui::IndexPath(0, section));
        clock->advance(fnd::seconds(1));
        ui::TestDriver::layout();
    }
    // Read before the picker is finished with; their order is also the order expected in the
    // request.
    const QList<qint64> receivers = picker->receivers();
    ASSERT_EQ(receivers.size(), 2);
    // Asking for one reply returns all that are there, so a size of 1 shows that the second call
    // is still waiting.
    EXPECT_EQ(replies(1).size(), 1) << "no reply while the picker is open";
    picker->donePressed();

    const QStringList got = replies(2);
    ASSERT_EQ(got.size(), 2);
    // Compared as text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(got[1], QStringLiteral(R"({"id":2,"result":{"status":0}})"));
    const auto& sent = demo->invitations().notifications().sentNotifications;
    ASSERT_EQ(sent.size(), 1);
    // The last three values go in with a single arg() call. Escaped text contains sequences such
    // as %3A, and in separate calls their %3 could be taken for a placeholder still to be filled.
    EXPECT_EQ(sent.first(), QStringLiteral("to[]=user,%1&to[]=user,%2&body=%3&sender=user,%4&family=extapps/by_user"
                                           "&clientId=mostek-1&uri=%5")
                                .arg(receivers[0])
                                .arg(receivers[1])
                                .arg(QXAppsAPI::formEscaped(QStringLiteral("Zagraj ze mną!")), demo->settings().number,
                                     QXAppsAPI::formEscaped(QStringLiteral("https://www.qx.pl/#app/mostek")))
                                .toUtf8());
}

} // namespace
} // namespace app_test

/*
 * Takes a call sent by a web page, has it checked, runs the matching handler and sends the result
 * back as script run in that page. The pending call and its screen are shared state: the first
 * method stores both, and the later ones read them instead of taking arguments. A reply therefore
 * goes to the screen stored when it is sent, while its id comes from the call it was built for.
 */
#include "shell/QXAppDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ViewController.h"
#include "shell/QXExternalAppPage.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXExternalAppCall.h"

void QXAppDelegate::respondForMessageFromExternalApplicationToWebViewController(const QString& message,
                                                                                const std::optional<QString>& app,
                                                                                const std::shared_ptr<ui::ViewController>& screen)
{
    const auto call = QXExternalAppCall::callFromMessage(message);
    if (!call) {
        qCInfo(lcQXUI) << "web page's call dropped: no JSON object within the size bound";
        return;
    }
    // Stored before the check is asked for, because the check is given this field. A message that
    // fails to parse leaves the earlier call and screen in place.
    extAppJSONRPC_ = *call;
    extAppWebViewController_ = screen;
    if (const auto client = appsAPI())
        client->checkMethodsAgreementForMessageAndApp(extAppJSONRPC_, app.value_or(QString()));
}

void QXAppDelegate::takeActionWithMessageFromExternalApp()
{
    const auto client = appsAPI();
    if (!client)
        return;
    // The handlers may replace the pending call (a page's call during a dialog): the reply is
    // this one's.
    const QVariantMap call = extAppJSONRPC_;
    // A call without an id starts from an empty map, so its reply holds the result alone.
    QVariantMap reply = QXAppsAPI::getRespondIdFromMessage(call).value_or(QVariantMap());
    QVariantMap result;
    const QString method = QXAppsAPI::getMethodNameFromMessage(call);
    std::optional<QVariantMap> answer;
    if (method == QLatin1String("welcome")) {
        answer = client->handleWelcomMethodWithMessage(call);
        // The welcome answer is a wrapper: the client id stays here and just the inner result goes
        // to the page.
        extAppsClientID_ = answer->value(QStringLiteral("clientId")).toString();
        result = answer->value(QStringLiteral("result")).toMap();
    } else if (method == QLatin1String("openChat")) {
        answer = client->handleOpenChatMethodWithMessage(call);
    } else if (method == QLatin1String("openBrowserURL")) {
        answer = client->handleOpenBrowserURLMethodWithMessage(call);
    } else if (method == QLatin1String("openApp")) {
        answer = client->handleOpenAppMethodWithMessage(call);
    } else if (method == QLatin1String("updateData")) {
        answer = client->handleUpdateDataMethodWithMessage(call);
    } else if (method == QLatin1String("notifyPrompt")) {
        answer = client->handleNotifyPromptWithMessage(call);
        // The picker or the notifications service answers later.
        if (!answer)
            return;
    } else if (method == QLatin1String("close")) {
        // When a migration screen was there to remove, the close handler is not run and the page
        // gets an empty result.
        if (!removeMigrationController())
            answer = client->handleCloseMethodWithMessage(call);
    }
    // An unknown method leaves the answer unset and is still replied to, with an empty result.
    if (method != QLatin1String("welcome") && answer)
        result = *answer;
    reply.insert(QStringLiteral("result"), result);
    sendReplyToExternalApp(reply);
}

void QXAppDelegate::forceRespondToExternalApp(qint32 status)
{
    // Read from the field at this moment, with no copy: the status answers the call stored last.
    QVariantMap reply = QXAppsAPI::getRespondIdFromMessage(extAppJSONRPC_).value_or(QVariantMap());
    reply.insert(QStringLiteral("result"), QVariantMap{{QStringLiteral("status"), status}});
    sendReplyToExternalApp(reply);
}

void QXAppDelegate::sendReplyToExternalApp(const QVariantMap& reply)
{
    // A reply is dropped when the stored screen is gone or is of another kind.
    if (auto* page = dynamic_cast<QXExternalAppPage*>(extAppWebViewController().get()))
        page->evaluateJSinWebView(QXExternalAppCall::replyScript(reply));
}

#include "shell/QXAppDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ViewController.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXBridgeCall.h"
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
    extAppJSONRPC_ = *call;
    extAppWebViewController_ = screen;
    if (const auto client = appsAPI())
        client->checkMethodsAgreementForMessageAndApp(
            std::make_shared<QXBridgeCall>(*call, QXAppsAPI::bridgeNameOfApp(app.value_or(QString())), screen));
}

void QXAppDelegate::takeActionWithMessageFromExternalApp(const std::shared_ptr<QXBridgeCall>& pending)
{
    const auto client = appsAPI();
    if (!client || !pending)
        return;
    const QVariantMap& call = pending->message();
    QVariantMap result;
    const QString method = pending->method();
    std::optional<QVariantMap> answer;
    if (method == QLatin1String("welcome")) {
        answer = client->handleWelcomMethodWithMessage(call);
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
        answer = client->handleNotifyPromptWithMessage(pending);
        // The picker or the notifications service answers later, through the call.
        if (!answer)
            return;
    } else if (method == QLatin1String("close")) {
        if (!removeMigrationController())
            answer = client->handleCloseMethodWithMessage(call);
    }
    if (method != QLatin1String("welcome") && answer)
        result = *answer;
    pending->respondWithResult(result);
}

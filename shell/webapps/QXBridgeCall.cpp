/*
 * Answers a page's call at most once, building the reply from the stored message and running it as
 * script in the page's screen.
 */
#include "shell/webapps/QXBridgeCall.h"

#include "platform/foundation/Log.h"
#include "platform/ui/ViewController.h"
#include "shell/QXExternalAppPage.h"
#include "shell/webapps/QXAppsAPI.h"
#include "shell/webapps/QXExternalAppCall.h"

#include <utility>

QXBridgeCall::QXBridgeCall(QVariantMap message, QString appName, std::shared_ptr<ui::ViewController> screen)
    : message_(std::move(message)), appName_(std::move(appName)), screen_(std::move(screen))
{
}

QString QXBridgeCall::method() const
{
    return QXAppsAPI::getMethodNameFromMessage(message_);
}

void QXBridgeCall::respondWithResult(const QVariantMap& result)
{
    if (answered_) {
        qCWarning(lcQXUI) << "a second reply to the page's call" << method() << "dropped";
        return;
    }
    // Set before the script runs, so a reply made from within it is dropped.
    answered_ = true;
    QVariantMap reply = QXAppsAPI::getRespondIdFromMessage(message_).value_or(QVariantMap());
    reply.insert(QStringLiteral("result"), result);
    // Taking the screen out ends this call's hold on it when the function returns; a screen of
    // another type receives nothing, yet the call counts as answered.
    const auto screen = std::exchange(screen_, nullptr);
    if (auto* page = dynamic_cast<QXExternalAppPage*>(screen.get()))
        page->evaluateJSinWebView(QXExternalAppCall::replyScript(reply));
}

void QXBridgeCall::respondWithStatus(qint32 status)
{
    respondWithResult({{QStringLiteral("status"), status}});
}

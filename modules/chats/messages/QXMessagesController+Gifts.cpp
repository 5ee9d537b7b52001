/*
 * Accepts a gift announced by a server notification. The request is put together on the main
 * thread, sent from a worker because both the id look-up and the sending block, and its status
 * brought back to the main thread. Status 200 consumes the notification; otherwise the user sees
 * an alert and the notification stays.
 */
#include "modules/chats/messages/QXMessagesController.h"

#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "Framework/QXFramework/QXUtils/QXUtils.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXStatusCodes.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/HttpConnection.h"
#include "platform/ui/AlertView.h"

namespace {

// Escapes all but letters, digits and "-._~", so a value such as "a&b" becomes "a%26b" and cannot
// start a new field in the form body. The result is plain ASCII, which makes the Latin-1
// conversion lossless.
QString formEscaped(const QVariant& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

void showOkAlert(const QString& message)
{
    auto* alert = new ui::AlertView(QString(), fnd::localizedString(message), {}, QStringLiteral("OK"), {});
    alert->show();
}

} // namespace

void QXMessagesController::acceptGiftFromNotification(const QXServerNotificationPtr& gift)
{
    const auto context = context_.lock();
    if (!gift || !context)
        return;
    const auto profile = context->profile();
    // A missing profile, an empty access token and an unavailable status lead to the same alert,
    // and no request is sent.
    if (!profile || profile->accessToken().isEmpty() || !QXStatusCodeIsAvailable(profile->statusCode())) {
        showOkAlert(kGiftNotLoggedInText);
        return;
    }
    const QUrl url(QStringLiteral("%1/tavoshopMyProductAccept/%2")
                       .arg(QXConfigurator::shopServer(), formEscaped(gift->argForKey(QStringLiteral("giftId")))));
    // The four values go into one arg() call on purpose. Chained calls would search the text
    // already filled in, and an escaped "%26" contains "%2", which the next call would take for a
    // placeholder.
    const QByteArray body = QStringLiteral("isVisible=%1&rand=%2&transactionId=%3&time=%4")
                                .arg(formEscaped(gift->argForKey(QStringLiteral("isVisible"))),
                                     formEscaped(gift->gift().value(QStringLiteral("rand"))),
                                     formEscaped(gift->argForKey(QStringLiteral("transactionId"))),
                                     formEscaped(gift->argForKey(QStringLiteral("time"))))
                                .toUtf8();
    // Copied out here so that the worker block deals with plain values and does not touch the
    // profile.
    const QString alias = profile->qxIdAlias();
    std::weak_ptr<QXMessagesController> weak = weak_from_this();
    // The master-id look-up and the request block: both run on a worker, the answer comes
    // back to the main thread.
    fnd::dispatchBackground([weak, gift, url, body, alias] {
        const std::optional<QString> masterId = QXUtils::masterId(alias);
        // Stays 0 when no master id is found; nothing is sent then and the answer below counts as
        // a failure.
        int status = 0;
        if (masterId) {
            net::HttpRequest request = qxPutRequestWithURLBody(url, body);
            request.setValueForHTTPHeaderField(QStringLiteral("TavoInternalAuth %1 masterId/%2").arg(alias, *masterId),
                                               QStringLiteral("Authorization"));
            status = net::HttpConnection::sendSynchronousRequest(request).statusCode();
        }
        // The controller is locked here and not on the worker, so the block never keeps it alive
        // during the request. If it has gone by now, the answer is dropped without an alert.
        fnd::dispatchMain([weak, gift, status] {
            const auto self = weak.lock();
            if (!self)
                return;
            if (status == 200 && self->serverNotifications_)
                self->serverNotifications_->consumeNotificationWithNotification(gift);
            else
                self->displayGiftAcceptanceError();
        });
    });
}

void QXMessagesController::displayGiftAcceptanceError()
{
    showOkAlert(kGiftAcceptanceFailedText);
}

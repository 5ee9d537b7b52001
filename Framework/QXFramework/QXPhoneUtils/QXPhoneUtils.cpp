/*
 * Builds a tel URL from the gateway number in the user defaults and the user's number, then has
 * the application open it. An invalid URL is how dialURLForUin() reports failure, and dialForUin()
 * then opens nothing.
 */
#include "Framework/QXFramework/QXPhoneUtils/QXPhoneUtils.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QRegularExpression>

QUrl QXPhoneUtils::dialURLForUin(const QString& uin)
{
    const QString gateway = fnd::UserDefaults::standardUserDefaults()->stringForKey(kQXPhoneGatewayNumberKey).trimmed();
    // Both numbers end up in a URL the phone dials: only digits may pass.
    static const QRegularExpression gatewayPattern(QStringLiteral("^\\+?[0-9]+$"));
    static const QRegularExpression uinPattern(QStringLiteral("^[0-9]+$"));
    // An empty number fails here too, since both patterns need at least one digit.
    if (!gatewayPattern.match(gateway).hasMatch() || !uinPattern.match(uin).hasMatch())
        return QUrl();
    // Gateway "+123" and uin "456" give "tel:+123,,456".
    return QUrl(QStringLiteral("tel:%1,,%2").arg(gateway, uin));
}

bool QXPhoneUtils::dialForUin(const QString& uin)
{
    const QUrl url = dialURLForUin(uin);
    if (!url.isValid())
        return false;
    return ui::Application::sharedApplication().openURL(url);
}

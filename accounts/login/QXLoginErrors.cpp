/*
 * Makes the sign-in failures as errors of one domain, with a code for callers to compare and a
 * localised text to show, and puts such texts in an alert.
 */
#include "accounts/login/QXLoginErrors.h"

#include "accounts/QXConnectionFailure.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"

fnd::Error noNetworkError()
{
    return fnd::Error(kQXLoginInterfaceProviderErrorDomain, kQXLoginNoNetworkErrorCode,
                      fnd::localizedString(QStringLiteral("Internet connection not avaliable!")));
}

fnd::Error connectionFailureError(const QXClient& client, const QXConfiguratorManager* configuration)
{
    // A missing network is sorted out first, so it carries code 1 here too; other causes share
    // code 3 and differ only in their text.
    if (QXConnectionFailureCauseOf(client, configuration) == QXConnectionFailureCause::NoNetwork)
        return noNetworkError();
    return fnd::Error(kQXLoginInterfaceProviderErrorDomain, kQXLoginConnectionErrorCode,
                      QXConnectionFailureText(client, configuration));
}

fnd::Error badPasswordError()
{
    return fnd::Error(kQXLoginInterfaceProviderErrorDomain, kQXLoginBadPasswordErrorCode,
                      fnd::localizedString(QStringLiteral("Bad password!")));
}

void showLoginAlert(const QString& message, std::weak_ptr<ui::AlertViewDelegate> delegate, int tag)
{
    auto* alert = new ui::AlertView(QString(), message, std::move(delegate),
                                    fnd::localizedString(QStringLiteral("OK")), {});
    // Set before the alert is shown, so a delegate serving several alerts can tell them apart by
    // tag.
    alert->setTag(tag);
    alert->show();
}

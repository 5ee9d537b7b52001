#include "shell/web/QXWebAppAbuseViewController.h"

#include "shell/webapps/QXAppsAPI.h"

std::shared_ptr<QXWebAppAbuseViewController> QXWebAppAbuseViewController::initWithContextAndDelegateAndShortName(
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXWebAppController>& delegate,
    const QString& shortName)
{
    return std::make_shared<QXWebAppAbuseViewController>(context, delegate, shortName);
}

QXWebAppAbuseViewController::QXWebAppAbuseViewController(std::weak_ptr<QXContextMutable> context,
                                                         std::weak_ptr<QXWebAppController> delegate, QString shortName)
    : QXWebAppFeedbackViewController(std::move(context), std::move(delegate), std::move(shortName),
                                     QStringLiteral("Zgłoś nadużycie"), QStringLiteral("Opis nadużycia..."))
{
}

void QXWebAppAbuseViewController::send(const std::shared_ptr<QXContextMutable>& context, const QString& text,
                                       const QString& name)
{
    QXAppsAPI::initWithContext(context)->addAbuseForApp(text, name);
}

/*
 * Turns the shared feedback screen into an abuse report by supplying its title, hint, messages and
 * the service call. The base class decides when each is used: it checks the text, calls send and
 * closes the screen.
 */
#include "shell/web/QXWebAppAbuseViewController.h"

#include "platform/foundation/StringTable.h"
#include "shell/webapps/QXAppsAPI.h"

std::shared_ptr<QXWebAppAbuseViewController> QXWebAppAbuseViewController::initWithContextAndDelegateAndShortName(
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXWebAppController>& delegate,
    const QString& shortName)
{
    return std::make_shared<QXWebAppAbuseViewController>(context, delegate, shortName);
}

// Title and hint are passed untranslated, because the base constructor looks both up in the string
// table.
QXWebAppAbuseViewController::QXWebAppAbuseViewController(std::weak_ptr<QXContextMutable> context,
                                                         std::weak_ptr<QXWebAppController> delegate, QString shortName)
    : QXWebAppFeedbackViewController(std::move(context), std::move(delegate), std::move(shortName),
                                     QStringLiteral("Zgłoś nadużycie"), QStringLiteral("Opis nadużycia..."))
{
}

// The base class has already cut `name` at its first "/", so it goes to the service unchanged.
void QXWebAppAbuseViewController::send(const std::shared_ptr<QXContextMutable>& context, const QString& text,
                                       const QString& name, std::function<void(bool accepted)> finished)
{
    QXAppsAPI::initWithContext(context)->addAbuseForApp(text, name, std::move(finished));
}

QString QXWebAppAbuseViewController::nothingToSendMessage() const
{
    return fnd::localizedString(QStringLiteral("Opisz nadużycie, zanim je zgłosisz."));
}

// The base class reads this before the service answers, so the message does not depend on the
// screen still being there.
QString QXWebAppAbuseViewController::sentMessage() const
{
    return fnd::localizedString(QStringLiteral("Dziękujemy, zgłoszenie zostało wysłane."));
}

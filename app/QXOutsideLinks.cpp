/*
 * Installs the application's URL opener, which tries the launcher and, when that returns false,
 * shows an alert worded for mail or for pages before returning false itself.
 */
#include "app/QXOutsideLinks.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

void QXOutsideLinks::install(Launcher launcher)
{
    // Replaced before the capture, since calling an empty std::function throws.
    if (!launcher)
        launcher = &ui::Application::openURLOnDesktop;
    ui::Application::sharedApplication().setURLOpener([launcher = std::move(launcher)](const QUrl& url) {
        if (launcher(url))
            return true;
        (new ui::AlertView(QString(), notOpenedMessage(url), {}, fnd::localizedString(QStringLiteral("OK")), {}))->show();
        return false;
    });
}

QString QXOutsideLinks::notOpenedMessage(const QUrl& url)
{
    return fnd::localizedString(url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0
                                    ? kMailNotOpenedMessage
                                    : kPageNotOpenedMessage);
}

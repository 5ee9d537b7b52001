/*
 * Builds a scheme's URLs and decides who opens them. index, show and restore go through the
 * virtual URL builders and end in openURL, so a subclass that overrides baseURL changes the index
 * and show URLs with it, while restoreURL is made from the scheme alone.
 */
#include "shell/QXCaller.h"

#include "shell/QXAppDelegateModules.h"
#include "shell/QXClassNames.h"
#include "shell/QXModuleController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

QXCaller::QXCaller(QString scheme) : scheme_(std::move(scheme)) {}

QXCaller::~QXCaller() = default;

QString QXCaller::schemeForCallerClassName(const QString& className)
{
    return QXClassNames::urlSchemeForCallerClassName(className);
}

QUrl QXCaller::baseURL() const
{
    return QUrl(scheme_ + QStringLiteral(":/"));
}

QUrl QXCaller::indexURL() const
{
    return QUrl(baseURL().toString() + QStringLiteral("index"));
}

QUrl QXCaller::showURL() const
{
    return QUrl(baseURL().toString() + QStringLiteral("show"));
}

QUrl QXCaller::restoreURL() const
{
    return QUrl(scheme_ + QStringLiteral(":"));
}

void QXCaller::index()
{
    openURL(indexURL());
}

void QXCaller::show()
{
    openURL(showURL());
}

void QXCaller::restore()
{
    openURL(restoreURL());
}

bool QXCaller::openURL(const QUrl& url)
{
    ui::Application& application = ui::Application::sharedApplication();
    if (QXModuleController::isURLSchemeHandled(url.scheme())) {
        const std::shared_ptr<QXAppDelegateModules> opener = QXAppDelegateModules::current();
        // A registered module scheme does not fall back to the system: without an opener the URL
        // is dropped and the caller gets false.
        if (!opener) {
            qCWarning(lcQX) << "no application delegate opens module URLs; dropped" << url.scheme();
            return false;
        }
        opener->showModuleForURLAnimated(url, application.applicationState() == ui::Application::State::Active);
        // True means only that the URL was handed over; the opener returns no result.
        return true;
    }
    return application.openURL(url);
}

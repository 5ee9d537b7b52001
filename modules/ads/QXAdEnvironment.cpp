/*
 * Connects the ads to the running application through a set of replaceable functions. One shared
 * environment is built from the application delegate on first use; setCurrent overwrites that same
 * object, so references from current() see the new functions. openLanding goes through the shared
 * environment, while screenPixels asks the main screen directly.
 */
#include "modules/ads/QXAdEnvironment.h"

#include "accounts/QXContextMutable.h"
#include "modules/chats/QXChatsCaller.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"
#include "shell/QXAppDelegate.h"

namespace {

QXAdEnvironment& installed()
{
    static QXAdEnvironment environment = QXAdEnvironment::ofApplicationDelegate();
    return environment;
}

} // namespace

const QXAdEnvironment& QXAdEnvironment::current()
{
    return installed();
}

void QXAdEnvironment::setCurrent(QXAdEnvironment environment)
{
    installed() = std::move(environment);
}

QXAdEnvironment QXAdEnvironment::ofApplicationDelegate()
{
    QXAdEnvironment environment;
    // The delegate is looked up on each call, not when the environment is built, so a change of
    // context is seen at once; without a delegate the answer is null.
    environment.context = []() -> std::shared_ptr<QXContextMutable> {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        return delegate ? delegate->currentContext() : nullptr;
    };
    environment.appVersion = [] {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        return delegate ? delegate->appVersion() : QString();
    };
    environment.openURLInApp = [](const QUrl& url) {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        return delegate && delegate->openURLInApp(url);
    };
    environment.openChat = [](qint64 uid, const QString& message, bool forceSend) {
        if (const auto caller = QXChatsCaller::caller())
            caller->activeChatWithInterlocutorAndMessageForceSend(uid, message, forceSend);
    };
    return environment;
}

bool QXAdEnvironment::openLanding(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Only http and https pass: a "tel:" link ends in the alert and false. The opener is tested
    // before the call because calling an empty std::function throws.
    const bool web = url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
    // A web page that opens nothing is told by the application's opener, as every outside link.
    if (web)
        return current().openURLInApp && current().openURLInApp(url);
    (new ui::AlertView(QString(), fnd::localizedString(kLandingNotOpenedMessage), {}, fnd::localizedString(QStringLiteral("OK")), {}))
        ->show();
    return false;
}

QSizeF QXAdEnvironment::screenPixels()
{
    const ui::Screen& screen = ui::Screen::mainScreen();
    // For example, 320 × 480 points at scale 2 give 640 × 960 pixels.
    return screen.bounds().size() * screen.scale();
}

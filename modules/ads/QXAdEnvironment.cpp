#include "modules/ads/QXAdEnvironment.h"

#include "accounts/QXContextMutable.h"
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
    environment.context = []() -> std::shared_ptr<QXContextMutable> {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        return delegate ? delegate->currentContext() : nullptr;
    };
    environment.appVersion = [] {
        const auto delegate = QXAppDelegate::sharedAppDelegate();
        return delegate ? delegate->appVersion() : QString();
    };
    return environment;
}

QSizeF QXAdEnvironment::screenPixels()
{
    const ui::Screen& screen = ui::Screen::mainScreen();
    return screen.bounds().size() * screen.scale();
}

// The desktop client: the phone's 320 x 480 point screen in a window.
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowHost.h"

#include <QApplication>
#include <QUrl>

#include <memory>

namespace {

// "--scale 2" draws the screen at twice its size; an argument with a scheme is a URL the
// application was opened with.
struct Options {
    qreal scale = 1;
    QVariantMap launch;
};

Options parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QStringLiteral("--scale") && i + 1 < arguments.size()) {
            options.scale = arguments[++i].toDouble();
        } else if (arg.startsWith(QStringLiteral("--scale="))) {
            options.scale = arg.mid(8).toDouble();
        } else if (arg == QStringLiteral("--data-root")) {
            ++i; // read by the paths
        } else if (!arg.startsWith(QLatin1Char('-'))) {
            const QUrl url(arg, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty())
                options.launch.insert(ui::ApplicationLaunchOptionsURLKey, url);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // The web pages' engine shares GL contexts; that must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    fnd::paths::initFromArguments(QApplication::arguments());
    fnd::installLogSinks();

    const Options options = parseOptions(QApplication::arguments());
    ui::Screen::mainScreen().setScale(options.scale);

    auto window = std::make_unique<ui::Window>(ui::Screen::mainScreen().bounds());
    window->setBackgroundColor(ui::Color::blackColor());
    auto root = std::make_shared<ui::ViewController>();
    root->view()->setBackgroundColor(ui::Color::whiteColor());
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    ui::WindowHost host;
    host.show();
    ui::Application::sharedApplication().launchWithOptions(options.launch);
    const int status = QApplication::exec();
    window.reset();
    return status;
}

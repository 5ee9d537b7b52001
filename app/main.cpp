// The desktop client: the phone's 320 x 480 point screen in a window.
#include "accounts/QXConfiguratorManager.h"
#include "app/QXDataRootLock.h"
#include "app/QXDesktopStartup.h"
#include "app/QXLinkForwarder.h"
#include "app/QXRefusalWindow.h"
#include "platform/foundation/CommandLine.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ToolkitSettings.h"
#include "platform/foundation/StopSignals.h"
#include "platform/foundation/WholeFile.h"
#include "platform/foundation/WriteRetry.h"
#include "platform/net/CookieStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowingPlatform.h"
#include "platform/ui/WindowHost.h"
#include "shell/QXAppDelegate.h"

#include "QXBundleVersion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <unistd.h>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The screen drawn at most ten times its size: already far more than any display shows.
constexpr int kMostScale = 10;

// What `qx --help` prints: every option of the client's own, and where the toolkit's are.
constexpr char kUsage[] =
    "Usage: qx [OPTION]... [LINK]\n"
    "The QX messenger: the phone's 320 x 480 screen in a window.\n"
    "\n"
    "  --data-root DIR       keep the client's data in DIR (else QX_DATA_ROOT, else\n"
    "                        ~/.local/share/QX/QX); one client runs on a data root\n"
    "  --server URL          the deployment whose configuration service is at URL\n"
    "                        (https; else QX_CONFIGURATION_BASE)\n"
    "  --configuration-base URL\n"
    "                        the same as --server\n"
    "  --configuration-test-base URL\n"
    "                        the configuration service of the test environment\n"
    "  --scale N             draw the screen N times its size (above 0, at most 10)\n"
    "  -h, --help            print this help and end\n"
    "  --version             print the version and end\n"
    "  LINK                  a qx: link to open (qx:123, qx:/add_contact?qxid=123);\n"
    "                        handed to the client that already runs on the data root\n"
    "\n"
    "A value is given as \"--flag VALUE\" or \"--flag=VALUE\". The options of the Qt toolkit\n"
    "(-platform NAME, -style NAME, -reverse, -qwindowgeometry GEOMETRY and the others it\n"
    "knows) are taken too, and what follows --webEngineArgs goes to the page engine.\n";

// Where the page engine's own arguments start: nothing of the client's comes after it.
const QLatin1String kWebEngineArguments("--webEngineArgs");

// The client's own flags that take a value.
constexpr const char* kValueFlags[] = {"--data-root", "--server", "--configuration-base", "--configuration-test-base",
                                       "--scale"};

// What the command line asks besides a start: the help or the version, printed on the standard
// output before anything is opened or made. Null when it asks for a start.
const char* answerInsteadOfStart(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == kWebEngineArguments)
            break;
        // (A flag's value never starts with "-": "--data-root --help" asks for the help.)
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return kUsage;
        if (arg == QLatin1String("--version"))
            return "qx " QX_BUNDLE_VERSION "\n";
    }
    return nullptr;
}

// The toolkit's own options, which it takes out of the command line as the application is made
// (with one dash or two): those that take the next argument as their value (or "=VALUE"), then
// those that take none.
constexpr const char* kToolkitValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "style", "stylesheet", "display", "geometry", "title", "icon", "name", "visual", "ncols", "cmap",
    "qmljsdebugger"};
constexpr const char* kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "testability", "sync"};

// Whether arguments[i] is an option of the toolkit's; past its value then.
bool isToolkitOption(const QStringList& arguments, qsizetype& i)
{
    QString name = arguments[i].mid(arguments[i].startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    const bool valueJoined = equals >= 0;
    if (valueJoined)
        name.truncate(equals);
    for (const char* option : kToolkitValueOptions) {
        if (name == QLatin1String(option)) {
            if (!valueJoined && i + 1 < arguments.size())
                ++i;
            return true;
        }
    }
    if (valueJoined)
        return false;
    return std::any_of(std::begin(kToolkitFlags), std::end(kToolkitFlags),
                       [&](const char* flag) { return name == QLatin1String(flag); });
}

// An option neither the client nor the toolkit knows: a word of the user's that would otherwise
// be passed over (a mistyped "--data-rot DIR" would start on the default data root). Read before
// the toolkit is started, which would otherwise speak first (of a display it cannot open, of a
// runtime folder it makes). Empty when there is none.
QString unknownOption(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == kWebEngineArguments)
            break;
        if (!arg.startsWith(QLatin1Char('-')) || arg.size() == 1)
            continue;
        bool known = false;
        for (const char* flag : kValueFlags) {
            if (fnd::commandLine::flagValue(arguments, i, QLatin1String(flag))) {
                known = true;
                break;
            }
        }
        if (!known && !isToolkitOption(arguments, i))
            return arg;
    }
    return {};
}

// The page engine logs as errors the certificate checks it leaves to the client (every page of
// the demo, whose authority the client trusts, gives a dozen), and the handshakes it then
// retries: none asks anything of the user. Its log keeps only what ends it, unless the user
// names another level after --webEngineArgs (the last one given counts).
constexpr char kQuietPageEngine[] = "--log-level=3";

// `argv` with that level given to the page engine, as the toolkit reads the engine's arguments;
// the pointers stay valid as long as `argv` and the result do.
std::vector<char*> withQuietPageEngine(int argc, char** argv)
{
    std::vector<char*> given(argv, argv + argc);
    const auto engine = std::find_if(given.begin(), given.end(),
                                     [](const char* arg) { return QLatin1String(arg) == kWebEngineArguments; });
    static char marker[] = "--webEngineArgs";
    static char quiet[sizeof kQuietPageEngine];
    std::copy(std::begin(kQuietPageEngine), std::end(kQuietPageEngine), quiet);
    if (engine == given.end())
        given.insert(given.end(), {marker, quiet});
    else
        given.insert(engine + 1, quiet);
    given.push_back(nullptr);
    return given;
}

// "--scale 2" draws the screen at twice its size; an argument with a scheme is a link the
// client was opened with. ("--data-root DIR" is read by the paths; "--server URL", the
// configuration service of the deployment to use, by the configuration manager.)
struct Options {
    qreal scale = 1;
    QUrl launch;
    // What is wrong with the command line, said in a "qx: " line before the client ends; empty
    // when nothing is.
    QString refusal;
};

Options parseOptions(const QStringList& arguments)
{
    using fnd::commandLine::flagValue;
    Options options;
    // A flag without its value is refused rather than run on a default the user did not name,
    // or with the next flag taken for a folder or an address. (An address given but not usable
    // is refused by the configuration manager, which says so on screen too.)
    const QString missing = fnd::commandLine::flagWithoutValue(
        arguments, {QLatin1String("--data-root"), QLatin1String("--server"), QLatin1String("--configuration-base"),
                     QLatin1String("--configuration-test-base"), QLatin1String("--scale")});
    if (!missing.isEmpty()) {
        options.refusal = QStringLiteral("%1 is given without its value").arg(missing);
        return options;
    }
    // Of a flag given twice, each reader would take its own one (the paths the first, the
    // configuration manager the last): the user's choice is not guessed.
    const auto twice = fnd::commandLine::settingGivenTwice(
        arguments, {{QLatin1String("--data-root")},
                    {QLatin1String("--server"), QLatin1String("--configuration-base")},
                    {QLatin1String("--configuration-test-base")},
                    {QLatin1String("--scale")}});
    if (twice) {
        options.refusal = twice->first == twice->second
                              ? QStringLiteral("%1 is given twice").arg(twice->first)
                              : QStringLiteral("%1 is given twice (the second time as %2)").arg(twice->first, twice->second);
        return options;
    }
    const QLatin1String readElsewhere[] = {QLatin1String("--data-root"), QLatin1String("--server"),
                                         QLatin1String("--configuration-base"), QLatin1String("--configuration-test-base")};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kWebEngineArguments)
            break;
        if (const auto scale = flagValue(arguments, i, QLatin1String("--scale"))) {
            bool number = false;
            options.scale = scale->toDouble(&number);
            if (!number || !(options.scale > 0 && options.scale <= kMostScale)) {
                options.refusal = QStringLiteral("--scale takes a number above 0 and at most %1, not \"%2\"")
                                      .arg(kMostScale)
                                      .arg(*scale);
                return options;
            }
            continue;
        }
        if (std::any_of(std::begin(readElsewhere), std::end(readElsewhere),
                        [&](QLatin1String flag) { return flagValue(arguments, i, flag).has_value(); }))
            continue;
        const QString& arg = arguments[i];
        if (!arg.startsWith(QLatin1Char('-'))) {
            const QUrl url(arg, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty())
                options.launch = url;
        }
    }
    return options;
}

// The domain the IM servers named by the load balancer must belong to: the configuration
// service's own domain (its host without the first label), or its host when that is all.
QString acceptedServerDomainForBase(const QUrl& base)
{
    if (!QHostAddress(base.host()).isNull())
        return base.host();
    const QStringList labels = base.host().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() >= 3)
        return labels.mid(1).join(QLatin1Char('.'));
    return base.host();
}

// How long a start waits for the client that owns its data root to take its link: one started
// at the same moment may not listen yet.
constexpr qint64 kOwnerAnswerWaitMs = 20000;

// Claims the data root, or hands the start's link (a bare "qx:" without one) to the client
// that owns it; when that client ends meanwhile, the root is this start's. The exit status
// when this start ends here, nothing when it owns the root.
std::optional<int> claimDataRoot(QXDataRootLock& lock, const QXLinkForwarder& links, const QString& dataRoot,
                                 const QUrl& launch)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (lock.claim()) {
        case QXDataRootLock::Claim::Owned:
            return std::nullopt;
        case QXDataRootLock::Claim::Unusable: {
            // Asked to end while its window waits for the user, the start ends as the window's button ends it.
            const fnd::StopSignals stopSignals([] { QCoreApplication::quit(); });
            std::fprintf(stderr, "qx: %s; the client does not start\n", qPrintable(lock.refusal()));
            if (lock.isDiskFull())
                QXRefusalWindow::showAndWait(QXRefusalWindow::kDiskFullTitle,
                                             QXRefusalWindow::kDiskFullMessage.arg(QDir::toNativeSeparators(dataRoot)));
            return 1;
        }
        case QXDataRootLock::Claim::HeldElsewhere:
            break;
        }
        // Once the owner has taken the connection, its answer is waited for as long as is left
        // rather than the link sent again: a link is opened once.
        const int answerWaitMs = int(std::max<qint64>(1000, kOwnerAnswerWaitMs - waited.elapsed()));
        if (links.forward(launch.isEmpty() ? QUrl(QStringLiteral("qx:")) : launch, answerWaitMs)) {
            if (launch.isEmpty())
                std::fprintf(stderr, "qx: QX already runs on the data root \"%s\"; this start ends\n",
                             qPrintable(dataRoot));
            else
                std::fprintf(stderr, "qx: QX already runs on the data root \"%s\"; the link was handed to it\n",
                             qPrintable(dataRoot));
            return 0;
        }
        if (waited.elapsed() >= kOwnerAnswerWaitMs) {
            std::fprintf(stderr, "qx: QX already runs on the data root \"%s\" but does not answer; this start ends\n",
                         qPrintable(dataRoot));
            return 1;
        }
        QThread::msleep(100);
    }
}

int run(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Asked for the help or the version, the client answers and ends, having opened and made
    // nothing.
    if (const char* answer = answerInsteadOfStart(arguments)) {
        std::fputs(answer, stdout);
        return 0;
    }
    // What is not the client's nor the toolkit's is refused before anything is made or said.
    if (const QString unknown = unknownOption(arguments); !unknown.isEmpty()) {
        std::fprintf(stderr, "qx: unknown option \"%s\" (qx --help lists the options); the client does not start\n",
                     qPrintable(unknown));
        return 1;
    }
    const Options options = parseOptions(arguments);
    if (!options.refusal.isEmpty()) {
        std::fprintf(stderr, "qx: %s; the client does not start\n", qPrintable(options.refusal));
        return 1;
    }
    // A write past the file-size limit (prlimit, ulimit -f) fails as one on a full disk does,
    // rather than ending the client with whatever it had not kept yet.
    std::signal(SIGXFSZ, SIG_IGN);
    // The web engine's sandbox cannot run for the superuser and the engine would end the
    // process instead: only then does it go without.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        std::fprintf(stderr, "qx: running as root: web pages are shown without the engine's sandbox\n");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    std::vector<char*> toolkitArguments = withQuietPageEngine(argc, argv);
    int toolkitArgumentCount = int(toolkitArguments.size()) - 1;
    const auto app = ui::openApplication(toolkitArgumentCount, toolkitArguments.data());
    QApplication::setApplicationName(QStringLiteral("QX"));
    QApplication::setOrganizationName(QStringLiteral("QX"));
    QApplication::setApplicationVersion(QStringLiteral(QX_BUNDLE_VERSION));
    fnd::paths::initFromArguments(QApplication::arguments());
    fnd::installLogSinks();

    // One client owns a data root, claimed before anything in it is opened; a later start hands
    // its link to the owner and ends.
    const QString dataRoot = QDir(fnd::paths::dataRoot()).absolutePath();
    QXDataRootLock rootLock(dataRoot);
    // Links that come before the client has launched wait for it.
    std::function<void(const QUrl&)> openLink;
    QList<QUrl> earlyLinks;
    QXLinkForwarder links(QXLinkForwarder::socketPathForDataRoot(dataRoot));
    if (const auto ended = claimDataRoot(rootLock, links, dataRoot, options.launch))
        return *ended;
    // What a write of an earlier run left when it was killed on the way goes before anything
    // is written here; the root is this client's alone now. Only the client's own folders are
    // looked through: the root may be a home folder, and holds other programs' folders whose
    // live writes' copies are not this client's to take.
    for (const QString& folder : fnd::paths::keptFolders())
        fnd::WholeFile::removeLeftovers(folder);
    // What the toolkit's dialogs remember is the client's to keep, under its data root.
    fnd::keepToolkitSettingsInDataRoot();
    const bool listening = links.listen([&openLink, &earlyLinks](const QUrl& link) {
        // A bare "qx:" only asks whether the client runs.
        if (link.toString() == QLatin1String("qx:"))
            return;
        if (openLink)
            openLink(link);
        else
            earlyLinks << link;
    });
    if (!listening)
        std::fprintf(stderr, "qx: later starts on the data root \"%s\" cannot hand their links to this client\n",
                     qPrintable(dataRoot));

    QXConfiguratorManager::initFromArguments(QApplication::arguments());
    // A server address that is refused is said here and on screen: the client then connects to
    // no server rather than to one the user did not name.
    const auto refused = QXConfiguratorManager::refusedConfigurationServiceBase();
    if (refused.refusal != QXConfiguratorManager::BaseRefusal::None)
        std::fprintf(stderr, "qx: the server address \"%s\" is refused (%s); the client connects to no server\n",
                     qPrintable(refused.text),
                     refused.refusal == QXConfiguratorManager::BaseRefusal::NotHttps ? "it is not an https address"
                                                                                      : "it is not an address");
    auto configuration = std::make_shared<QXConfiguratorManager>();
    configuration->setAcceptedServerDomain(acceptedServerDomainForBase(QXConfiguratorManager::configurationServiceBase(false)));

    // The cookie store's first use reads its key from the keychain, which answers through this
    // thread's event loop: it is made before the screens need it, with the loop running.
    auto cookies = std::async(std::launch::async, [] { return net::CookieStore::sharedHTTPCookieStorage(); });
    while (cookies.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    ui::Screen::mainScreen().setScale(options.scale);
    // The desktop types on its real keyboard: no screen makes room for one that is never drawn.
    ui::Keyboard::shared().setOnScreenHeight(0);
    qxPrepareSubsystems();
    auto delegate = qxMakeDesktopAppDelegate();
    delegate->setConfiguratorManager(configuration);
    auto window = std::make_unique<ui::Window>(ui::Screen::mainScreen().bounds());
    delegate->setWindow(window.get());
    ui::Application& application = ui::Application::sharedApplication();
    application.setDelegate(delegate);
    // A minimised desktop client stays online: its time in the background has no end that
    // matters (ten years).
    application.setBackgroundTimeBudget(10.0 * 365 * 24 * 3600);

    ui::WindowHost host;
    host.show();
    // Asked to end (the desktop session ending, a service manager, Ctrl-C), the client ends as
    // closing its window does: the stores saved and the settings written while it still can. A
    // request that comes while it starts is carried out once it has started.
    const auto stop = [&host] {
        host.close();
        QApplication::quit();
    };
    bool started = false;
    bool stopAsked = false;
    const fnd::StopSignals stopSignals([&] {
        if (started)
            stop();
        else
            stopAsked = true;
    });
    QVariantMap launchOptions;
    if (!options.launch.isEmpty())
        launchOptions.insert(ui::ApplicationLaunchOptionsURLKey, options.launch);
    application.launchWithOptions(launchOptions);
    openLink = [delegate](const QUrl& link) {
        delegate->applicationOpenURLSourceApplicationAnnotation(&ui::Application::sharedApplication(), link, QString(), {});
    };
    for (const QUrl& link : std::exchange(earlyLinks, {}))
        fnd::dispatchMain([openLink, link] { openLink(link); });
    if (refused.refusal != QXConfiguratorManager::BaseRefusal::None)
        (new ui::AlertView(QString(), QXConfiguratorManager::refusedConfigurationServiceBaseMessage(true), {},
                           QStringLiteral("OK"), {}))
            ->show();
    started = true;
    if (stopAsked)
        QMetaObject::invokeMethod(QCoreApplication::instance(), stop, Qt::QueuedConnection);
    const int status = QApplication::exec();
    application.setDelegate({});
    window.reset();
    fnd::drainBackgroundWork(std::chrono::seconds(5));
    // The close wrote what it could; what still waits ends with the client, and is said.
    if (fnd::WriteRetry::anyFailing())
        std::fprintf(stderr, "qx: some of what was sent or changed could not be written (the disk is full or a "
                             "file-size limit holds) and is lost\n");
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "Exception caught in 'main': %s\n", exception.what());
        throw;
    }
}

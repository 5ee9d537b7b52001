// The e-disc file-list screen on a folder of 10,000 entries (1,000 folders, 9,000 files) that
// the manager read from the loopback e-disc once, untimed: each round the screen takes the
// manager's list (its list update), paints its first screen and is scrolled from the first row
// to the last a screen at a time, each screen laid out and drawn offscreen at 320 x 480. The
// plain side is a QListView over a QStandardItemModel of the same rows (icon, name and a detail
// line, the default delegate, rows of the same height), painted and scrolled the same way.
// Each round times both sides in turn; the median of the rounds' ratios, "ratio X.XX" (ours /
// plain), is printed, then the screens and rows drawn.
// Reading, ordering and caching the folder's answer is measured by bench_edisc_folder.
#include "bench/PairedRatio.h"
#include "bench/edisc/BenchEdiscAccount.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscIndexViewCell.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscModuleController.h"
#include "modules/edisc/QXEdiscViewControllerIndex.h"
#include "shell/QXModuleHost.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kFolders = 1000;
constexpr int kFiles = 9000;
constexpr QSize kScreen(320, 480);
const QString kToken = QStringLiteral("bench-token");

bool spinUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class ThemedAppDelegate final : public ui::ApplicationDelegate, public QXAppDelegateServices {
public:
    std::shared_ptr<QXThemeManager> themeManager() override { return theme_; }

private:
    std::shared_ptr<QXThemeManager> theme_ = std::make_shared<QXThemeManager>();
};

// The root screen as far as the module sees it.
class Root final : public QXModuleHost {
public:
    QXBaseModuleController* activeModule() const override { return active; }
    void showActivityIndicatorWithMessage(const QString&) override {}
    void hideActivityIndicator() override {}
    QXBaseModuleController* active = nullptr;
};

struct Fixture {
    QTemporaryDir root;
    std::unique_ptr<peer::EdiscService> service;
    BenchEdiscAccount account;
    std::shared_ptr<Root> host = std::make_shared<Root>();
    std::shared_ptr<QXEdiscModuleController> module;
    std::shared_ptr<QXEdiscViewControllerIndex> screen;

    bool open(const QString& name)
    {
        const auto& rows = screen->fileList();
        for (qsizetype row = 0; row < rows.size(); ++row)
            if (QXEDiscFile::displayName(rows.at(row)) == name) {
                screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), ui::IndexPath(row, 0));
                return spinUntil([&] { return !screen->waitingFolderData() && screen->statusBarLabel()->text() == name; });
            }
        return false;
    }

    bool setUp(ui::Window& window)
    {
        fnd::paths::setDataRoot(root.path());
        QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.bench.edisclist.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        service = std::make_unique<peer::EdiscService>(kToken, QStringLiteral("1000"));
        const QString folder = QStringLiteral("/me/file/user/duzy");
        service->addManyFiles(folder, kFiles);
        for (int i = 0; i < kFolders; ++i)
            service->addFolder(folder + QStringLiteral("/Katalog %1").arg(i, 4, 10, QLatin1Char('0')));
        // A fixed answer: the quota asked at each list update is not summed over the disc.
        service->setQuota(300ull << 20, 0, 2ull << 30);

        QXContextMemberMakers makers;
        QXEdiscManager::registerMemberMaker(makers);
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        QXContextMutable::setMemberMakers(makers);
        account.signIn(service->baseURL(), kToken);

        QXEdiscModuleController::registerModule();
        module = QXModuleController::initWithContext<QXEdiscModuleController>(account.context);
        module->setRootViewController(std::weak_ptr<QXModuleHost>(host));
        host->active = module.get();
        window.setRootViewController(module);
        module->setURL(QUrl(QStringLiteral("qx-edisc:/index")));
        module->moduleActivated();
        ui::TestDriver::layout();
        screen = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(module->topQXViewController());
        if (!screen || !spinUntil([&] { return screen->fileList().size() == 4; }))
            return false;
        if (!open(account.context->ediscManager()->qxEdiscUserLabel()) || !open(QStringLiteral("duzy")))
            return false;
        return screen->fileList().size() == kFolders + kFiles;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication app(argc, argv);
    qxInitResources();
    benchmark::Initialize(&argc, argv);
    const auto delegate = std::make_shared<ThemedAppDelegate>();
    ui::Application::sharedApplication().setDelegate(delegate);
    ui::View::setAnimationsEnabled(false);
    ui::Window window;
    window.makeKeyAndVisible();
    Fixture fixture;
    if (!fixture.setUp(window)) {
        std::fprintf(stderr, "the 10,000-entry folder did not open\n");
        return 1;
    }
    ui::TableView* table = fixture.screen->tableView();
    table->setFrame(QRectF(QPointF(), QSizeF(kScreen)));

    // The same rows for the plain side, each with its icon, name and detail line.
    QStandardItemModel model;
    const QPixmap folderIcon(32, 32);
    const QPixmap fileIcon(32, 32);
    for (const QVariantMap& entry : fixture.screen->fileList()) {
        auto* item = new QStandardItem(QXEDiscFile::isFolder(entry) ? QIcon(folderIcon) : QIcon(fileIcon),
                                       QXEDiscFile::displayName(entry) + QStringLiteral("\n12.11.2026, 1 B"));
        item->setSizeHint(QSize(kScreen.width(), int(table->rowHeight())));
        model.appendRow(item);
    }
    QListView plainView;
    plainView.setModel(&model);
    plainView.setUniformItemSizes(true);
    plainView.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    plainView.resize(kScreen);
    plainView.setAttribute(Qt::WA_DontShowOnScreen);
    plainView.show();

    double checks = 0;
    int screens = 0;
    // Each side one pass over the list, the screen's and the plain view's.
    const auto oursPass = [&] {
        fixture.screen->fileListChanged(std::nullopt);
        table->setContentOffset(QPointF(0, 0));
        table->layoutIfNeeded();
        checks += ui::TestDriver::renderView(table).height();
        const qreal end = table->contentSize().height() - kScreen.height();
        screens = 0;
        for (qreal y = 0; y < end + kScreen.height(); y += kScreen.height()) {
            table->setContentOffset(QPointF(0, std::min(y, end)));
            QCoreApplication::processEvents();
            table->layoutIfNeeded();
            checks += ui::TestDriver::renderView(table).height();
            ++screens;
        }
    };
    const auto plainPass = [&] {
        plainView.reset();
        QScrollBar* bar = plainView.verticalScrollBar();
        bar->setValue(0);
        checks += plainView.viewport()->grab().height();
        for (int y = 0;; y += plainView.viewport()->height()) {
            bar->setValue(std::min(y, bar->maximum()));
            QCoreApplication::processEvents();
            checks += plainView.viewport()->grab().height();
            if (y >= bar->maximum())
                break;
        }
    };
    const double ratio = bench::medianRatio(
        9, [&] { return bench::secondsOf(oursPass); }, [&] { return bench::secondsOf(plainPass); });
    std::printf("ratio %.2f\n", ratio);
    std::printf("screens %d, rows %lld\n", screens, static_cast<long long>(fixture.screen->fileList().size()));
    std::printf("(checks: %.0f)\n", checks);
    fixture.screen.reset();
    fixture.module.reset();
    window.setRootViewController(nullptr);
    benchmark::Shutdown();
    return 0;
}

// The e-disc file-list screen in its module against the loopback e-disc service, driven by taps:
// what the status bar and back button show in every kind of folder, backing out of a folder
// that is still opening, the footer, the size text and the alerts of failed downloads.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscModuleController.h"
#include "modules/edisc/QXEdiscUsedSpaceView.h"
#include "modules/edisc/QXEdiscViewControllerIndex.h"
#include "modules/status/QXContactExternals.h"
#include "shell/QXModuleHost.h"
#include "tests/Framework/ViewsTestSupport.h"

#include "Framework/QXFramework/QXNavigationBar/QXShadowViewWithState.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"

namespace edisc_test {
namespace {

class StandInRoot : public QXModuleHost {
public:
    QXBaseModuleController* activeModule() const override { return active; }
    void showActivityIndicatorWithMessage(const QString&) override {}
    void hideActivityIndicator() override {}
    bool isTheNavigationBarVisible() const override { return barVisible; }
    void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool bar, bool, bool) override { barVisible = bar; }
    void setStatusBarView(ui::View* view) override { statusBarView = view; }
    void setBackButtonVisible(bool visible) override { backVisible = visible; }
    QXBaseModuleController* active = nullptr;
    bool barVisible = true;
    bool backVisible = false;
    ui::View* statusBarView = nullptr;
};

class EdiscScreenTest : public EdiscSendingTest {
protected:
    void SetUp() override
    {
        qxInitResources();
        EdiscSendingTest::SetUp();
        profile->setAccessToken(kToken);
        appDelegate = std::make_shared<viewstest::ThemedAppDelegate>();
        previousDelegate = ui::Application::sharedApplication().delegate();
        ui::Application::sharedApplication().setDelegate(appDelegate);
        ui::View::setAnimationsEnabled(false);
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
        static const bool registered = [] {
            QXEdiscModuleController::registerModule();
            return true;
        }();
        (void)registered;
    }
    void TearDown() override
    {
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        screen.reset();
        module.reset();
        window.reset();
        ui::View::setAnimationsEnabled(true);
        ui::Application::sharedApplication().setDelegate(previousDelegate);
        EdiscSendingTest::TearDown();
    }
    void extraMakers(QXContextMemberMakers& makers) override
    {
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    }
    void addFriend(qint64 number, const QString& name, const QString& folder)
    {
        const auto contacts = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        ASSERT_TRUE(contacts);
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(name);
        create->performOn(*contacts->dataModel());
        const auto live = contacts->contactExternalsWithUin(number);
        live->setCapabilities(0x8);
        live->setEdiscForFriendsEmpty(false);
        live->setEdiscForFriendsPath(folder);
    }
    void showModule()
    {
        module = QXModuleController::initWithContext<QXEdiscModuleController>(context);
        module->setRootViewController(std::weak_ptr<QXModuleHost>(root));
        root->active = module.get();
        window->setRootViewController(module);
        module->setURL(QUrl(QStringLiteral("qx-edisc:/index")));
        module->moduleActivated();
        ui::TestDriver::layout();
        screen = std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(module->topQXViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->fileList().size() == 4; }));
    }
    QStringList rows() const
    {
        QStringList names;
        for (const QVariantMap& entry : screen->fileList())
            names << QXEDiscFile::displayName(entry);
        return names;
    }
    // Taps the row of that name and waits until its folder is shown (under the row's name).
    void openByTap(const QString& name)
    {
        const qsizetype row = rows().indexOf(name);
        ASSERT_GE(row, 0) << name.toStdString() << " not in " << rows().join(QLatin1Char(',')).toStdString();
        ui::TestDriver::layout();
        screen->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(row, 0),
                                                                            ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        auto* cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(row, 0));
        ASSERT_TRUE(cell);
        ui::TestDriver::tap(cell);
        // The sign-in's own report may come first, with the list it had.
        ASSERT_TRUE(qxtest::runUntil([&] { return !screen->waitingFolderData() && title() == name; })) << name.toStdString();
        ui::TestDriver::layout();
    }
    QString title() const { return screen->statusBarLabel()->text(); }
    bool addShown() const { return !screen->statusBarAddButton()->isHidden(); }

    std::shared_ptr<viewstest::ThemedAppDelegate> appDelegate;
    std::weak_ptr<ui::ApplicationDelegate> previousDelegate;
    std::unique_ptr<ui::Window> window;
    std::shared_ptr<StandInRoot> root = std::make_shared<StandInRoot>();
    std::shared_ptr<QXEdiscModuleController> module;
    std::shared_ptr<QXEdiscViewControllerIndex> screen;
};

TEST_F(EdiscScreenTest, StatusBarAndBackButtonInEveryKindOfFolder)
{
    service.addFolder(QStringLiteral("/me/file/user/b"));
    service.addFile(QStringLiteral("/me/file/user/b/inner"), "i");
    service.addFile(QStringLiteral("/me/file/inbox/7%2Ca.jpg"), "a");
    service.addFile(QStringLiteral("/me/file/outbox/8%2Cb.jpg"), "b");
    service.addFolder(QStringLiteral("/user,2001/file/user/Z"));
    service.addFile(QStringLiteral("/user,2001/file/user/Z/z.txt"), "z");
    ASSERT_NO_FATAL_FAILURE(addFriend(2001, QStringLiteral("zofia"), QStringLiteral("/Z")));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_TRUE(screen->statusBar());
    EXPECT_EQ(root->statusBarView, static_cast<ui::View*>(screen->statusBar()));

    struct Step {
        const char* open; // "" goes up with the module's back
        const char* title;
        bool add;
        bool back;
    };
    const Step steps[] = {
        {"Moje pliki", "Moje pliki", true, true},
        {"b", "b", true, true},
        {"", "Moje pliki", true, true},
        {"", "Dysk", false, false},
        {"Pliki znajomych", "Pliki znajomych", false, true},
        {"zofia", "zofia", false, true},
        {"", "Pliki znajomych", false, true},
        {"", "Dysk", false, false},
        {"Odebrane", "Odebrane", false, true},
        {"", "Dysk", false, false},
        {"Wysłane", "Wysłane", false, true},
    };
    for (const Step& s : steps) {
        const QString open = QString::fromUtf8(s.open);
        if (open.isEmpty()) {
            const QString before = title();
            module->back();
            ASSERT_TRUE(qxtest::runUntil([&] { return title() != before; })) << "up from " << before.toStdString();
        } else {
            ASSERT_NO_FATAL_FAILURE(openByTap(open));
        }
        EXPECT_EQ(title(), QString::fromUtf8(s.title)) << s.open;
        EXPECT_EQ(addShown(), s.add) << s.title;
        EXPECT_EQ(root->backVisible, s.back) << s.title;
    }
    EXPECT_EQ(rows(), QStringList{QStringLiteral("b.jpg")});
    EXPECT_TRUE(screen->parameters().value(QStringLiteral("folder")).toString().contains(QStringLiteral("outbox")))
        << "the module reopens in the folder shown";
}

TEST_F(EdiscScreenTest, BackWhileAFolderOpensShowsThePreviousEntriesAtOnce)
{
    service.addFolder(QStringLiteral("/me/file/user/b"));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    const QStringList before = rows();
    ASSERT_EQ(before, QStringList{QStringLiteral("b")});

    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), ui::IndexPath(before.size(), 0));
    EXPECT_FALSE(screen->waitingFolderData()) << "a row beyond the count does nothing";

    auto* cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0));
    ASSERT_TRUE(cell);
    ui::TestDriver::tap(cell);
    ASSERT_TRUE(screen->waitingFolderData());
    ASSERT_TRUE(screen->waitingSpinnerView());
    EXPECT_TRUE(screen->fileList().isEmpty()) << "the old rows go at once";
    EXPECT_EQ(title(), QStringLiteral("b"));
    module->back();
    EXPECT_FALSE(screen->waitingFolderData());
    EXPECT_FALSE(screen->waitingSpinnerView());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(title(), QStringLiteral("Moje pliki"));
    qxtest::drainEvents();
    EXPECT_EQ(rows(), before) << "the abandoned listing does not come back";
}

TEST_F(EdiscScreenTest, FooterShowsQuotaOrEmptyFolder)
{
    service.setQuota(1999, 0, 2097152);
    service.addFolder(QStringLiteral("/me/file/user/empty"));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->footerView()->usedSpaceString().isEmpty(); }));
    EXPECT_EQ(screen->footerView()->mode(), QXEdiscUsedSpaceView::QuotaMode);
    EXPECT_EQ(screen->footerView()->usedSpaceString(), QStringLiteral("1999.0 B"));
    EXPECT_EQ(screen->footerView()->totalSpaceString(), QStringLiteral("2.0 MB"));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("empty")));
    EXPECT_EQ(screen->footerView()->mode(), QXEdiscUsedSpaceView::EmptyFolderMode);
}

TEST_F(EdiscScreenTest, SizeTextHasDecimalThresholdsAndBinaryDivisors)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    for (const Case& c : {Case{0, "0.0 B"}, Case{1999, "1999.0 B"}, Case{2000, "2.0 kB"}, Case{2097152, "2.0 MB"},
                          Case{1999999, "1953.1 kB"}, Case{2000000000, "1.9 GB"}, Case{~std::uint64_t(0), ""}})
        EXPECT_EQ(QXEdiscViewControllerIndex::stringWithSizeInBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST_F(EdiscScreenTest, FailedDownloadsAlertByCode)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    struct Case {
        QString domain;
        int code;
        const char* alert; // "" for none
    };
    const QString userCancelled = QStringLiteral("NSURLErrorDomain");
    for (const Case& c : {Case{userCancelled, -999, ""}, Case{kQXEdiscErrDomain, -2, ""},
                          Case{kQXEdiscErrDomain, -1, "Błąd zapisu pliku w cache. Możliwa zbyt mała ilość wolnego miejsca."},
                          Case{kQXEdiscErrDomain, 9, "QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki."},
                          Case{kQXEdiscErrDomain, 3, "Nie udało się pobrać pliku."}}) {
        screen->fileDownloadedWithError({}, fnd::Error(c.domain, c.code));
        auto* alert = ui::TestDriver::visibleAlertView();
        EXPECT_EQ(alert ? alert->message() : QString(), QString::fromUtf8(c.alert)) << c.code;
        if (alert)
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

} // namespace
} // namespace edisc_test

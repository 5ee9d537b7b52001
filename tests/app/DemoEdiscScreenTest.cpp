// "Dysk" as the user sees it on the demo account across "Wyloguj" and a new sign-in from the
// account's row: the own files' bar with its "+" and the used-space line under the list.
#include "tests/app/DemoTestSupport.h"

#include "accounts/login/QXLoginViewController.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscUsedSpaceView.h"
#include "modules/edisc/QXEdiscViewControllerIndex.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "shell/QXActionBarView.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"

#include <QImage>

#include <chrono>
#include <cstdint>
#include <string>

namespace app_test {
namespace {

const QString kEdiscURL = QStringLiteral("qx-edisc");
const QString kContactsURL = QStringLiteral("qx-contacts");
const QString kMyFiles = QStringLiteral("Moje pliki");

class DemoEdiscScreenTest : public DemoSignedInTest {
protected:
    std::shared_ptr<QXRootViewController> root() const
    {
        return std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    }
    // The tab's button, unless the tab is up already (a tap on it there goes to its start).
    void showTab(const QString& url)
    {
        const auto* shown = dynamic_cast<const QXModuleController*>(root()->activeModuleViewController().get());
        if (shown && shown->urlScheme() == url)
            return;
        root()->showModuleByIdx(root()->barIndexForURL(url));
        ui::TestDriver::layout();
    }
    // The file list of the module shown, or null.
    std::shared_ptr<QXEdiscViewControllerIndex> shownList() const
    {
        const auto module = std::dynamic_pointer_cast<QXModuleController>(root()->activeModuleViewController());
        return module ? std::dynamic_pointer_cast<QXEdiscViewControllerIndex>(module->topQXViewController()) : nullptr;
    }
    // The user taps the folder's row.
    void open(const QString& folder)
    {
        const auto list = shownList();
        ASSERT_TRUE(list);
        qsizetype row = -1;
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto& entries = list->fileList();
            for (qsizetype i = 0; i < entries.size(); ++i)
                if (QXEDiscFile::displayName(entries.at(i)) == folder)
                    row = i;
            return row >= 0;
        })) << folder.toStdString();
        ui::TestDriver::layout();
        ui::TableViewCell* cell = list->tableView()->cellForRowAtIndexPath(ui::IndexPath(row, 0));
        ASSERT_TRUE(cell);
        ui::TestDriver::tap(cell);
    }
    // "Wyloguj" from the application menu, then a tap on the account's row of the login screen:
    // the screens are taken in as soon as the session is up, whatever has not arrived yet.
    void signOutAndInByHand()
    {
        ui::TestDriver::tap(root()->actionBar()->menuButton());
        ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wyloguj")));
        ui::TableViewCell* row = nullptr;
        ASSERT_TRUE(qxtest::runUntil([&] {
            const auto login = delegate->loginViewController();
            row = login && login->isViewLoaded() && !profile()->isLogged()
                      ? login->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0))
                      : nullptr;
            return row != nullptr;
        }));
        ui::TestDriver::layout();
        ui::TestDriver::tap(row);
        ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() == nullptr && root(); }));
    }
    // What the user sees of the own files: the bar on screen titled with the folder, its "+",
    // and the used-space line under the rows.
    bool myFilesShownWhole() const
    {
        const auto list = shownList();
        if (!list || !list->statusBar() || root()->statusBarView() != list->statusBar())
            return false;
        const ui::Label* title = list->statusBarLabel();
        const ui::Button* add = list->statusBarAddButton();
        const QXEdiscUsedSpaceView* footer = list->footerView();
        return title && title->text() == kMyFiles && add && !add->isHidden() && footer
               && footer->mode() == QXEdiscUsedSpaceView::QuotaMode && !footer->usedSpaceString().isEmpty()
               && !footer->totalSpaceString().isEmpty();
    }
    std::string whatIsShown() const
    {
        const auto list = shownList();
        if (!list)
            return "no file list";
        const QXEdiscUsedSpaceView* footer = list->footerView();
        return QStringLiteral("bar on screen: %1, title: %2, +: %3, used: '%4' of '%5'")
            .arg(root()->statusBarView() == list->statusBar())
            .arg(list->statusBarLabel() ? list->statusBarLabel()->text() : QString())
            .arg(list->statusBarAddButton() && !list->statusBarAddButton()->isHidden())
            .arg(footer ? footer->usedSpaceString() : QString(), footer ? footer->totalSpaceString() : QString())
            .toStdString();
    }
};

// The own files come back whole after a new sign-in, whether the client comes back on "Dysk"
// in them or the user goes there from another tab.
TEST_F(DemoEdiscScreenTest, MyFilesKeepTheirAddButtonAndUsedSpaceAfterANewSignIn)
{
    struct Case {
        const char* what;
        QString tabAtSignOut;
    };
    const Case cases[] = {
        {"signed out on Dysk", kEdiscURL},
        {"signed out on Kontakty", kContactsURL},
    };
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showTab(kEdiscURL);
        ASSERT_TRUE(shownList());
        if (shownList()->statusBarLabel()->text() != kMyFiles) {
            ASSERT_NO_FATAL_FAILURE(open(kMyFiles));
        }
        ASSERT_TRUE(qxtest::runUntil([&] { return myFilesShownWhole(); })) << whatIsShown();
        showTab(c.tabAtSignOut);

        ASSERT_NO_FATAL_FAILURE(signOutAndInByHand());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        showTab(kEdiscURL);
        // The module comes back in the folder it showed.
        EXPECT_TRUE(qxtest::runUntil([&] { return myFilesShownWhole(); })) << whatIsShown();
    }
}

// A picture added to "Moje pliki" from the add menu takes room on the disc: the used space under
// the list grows by it at once, and stays so when the folder is opened again.
TEST_F(DemoEdiscScreenTest, ThePictureAddedShowsInTheUsedSpace)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    showTab(kEdiscURL);
    ASSERT_TRUE(shownList());
    if (shownList()->statusBarLabel()->text() != kMyFiles) {
        ASSERT_NO_FATAL_FAILURE(open(kMyFiles));
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return myFilesShownWhole(); })) << whatIsShown();
    const QString before = shownList()->footerView()->usedSpaceString();
    ASSERT_EQ(before, QStringLiteral("300 MB"));
    // Noise, which no compression makes small: a few megabytes.
    QImage noise(1600, 1600, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    shownList()->picturePickerPickedImage(nullptr, ui::Image(noise));
    ASSERT_TRUE(qxtest::runUntil([&] { return myFilesShownWhole() && shownList()->footerView()->usedSpaceString() != before; },
                                 std::chrono::seconds(60)))
        << whatIsShown();
    const QString after = shownList()->footerView()->usedSpaceString();
    EXPECT_EQ(shownList()->footerView()->totalSpaceString(), QStringLiteral("2 GB"));

    shownList()->requestParentFolder();
    ASSERT_NO_FATAL_FAILURE(open(kMyFiles));
    ASSERT_TRUE(qxtest::runUntil([&] { return myFilesShownWhole(); })) << whatIsShown();
    EXPECT_EQ(shownList()->footerView()->usedSpaceString(), after);
}

} // namespace
} // namespace app_test

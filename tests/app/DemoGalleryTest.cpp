// Every module of the signed-in demo account reached the way a user reaches it: the module bar,
// the toolbox, the application menu and a chat, by day and by night. Each screen must come up
// drawn, and by night no row of it may stay light on the dark page; with QX_GALLERY_DIR set
// (`scripts/qx gallery`) each is also kept as a picture there ("dzien/", "noc/"), so that the
// whole client can be looked at in one place in both themes.
#include "tests/app/DemoTestSupport.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "modules/chats/QXChatsCaller.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TestDriver.h"
#include "shell/QXNavigationBarView.h"
#include "shell/QXRootViewController.h"
#include "shell/toolbox/QXAppDelegateToolbox.h"
#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxViewController.h"

#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace app_test {
namespace {

constexpr qint64 kGalleryEcho = 2000001;

class DemoGalleryTest : public DemoSignedInTest {
protected:
    std::shared_ptr<QXRootViewController> root() const
    {
        return std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    }

    // Lets answers, pictures and animations arrive as for a person who waits a moment: the
    // loopback services answer in real time, the client's own timers run on the test clock (a
    // second a screen, so that the whole walk stays within the demo's first minute, before its
    // timed offers come up).
    void settle()
    {
        for (int i = 0; i < 30; ++i) {
            clock->advance(fnd::seconds(1.0 / 30));
            qxtest::runUntil([] { return false; }, std::chrono::milliseconds(30));
        }
        ui::TestDriver::layout();
    }

    // The screen as it stands: drawn (more than a few colours), by night without light rows
    // (unless a system sheet covers it: the platform's sheets look alike in both themes), and
    // kept under the gallery's folder when one is named, at the phone's double scale.
    void shoot(const QString& name, bool systemSheet = false)
    {
        SCOPED_TRACE(name.toStdString());
        settle();
        const QImage screen = ui::TestDriver::renderScreen(2);
        QSet<QRgb> colours;
        for (int y = 0; y < screen.height() && colours.size() < 16; y += 7)
            for (int x = 0; x < screen.width() && colours.size() < 16; x += 7)
                colours.insert(screen.pixel(x, y));
        EXPECT_GE(colours.size(), 16) << "the screen is drawn";
        if (night_ && !systemSheet) {
            EXPECT_EQ(lightRows(screen), 0) << "light rows on the night theme's dark page";
        }
        const QString folder = qEnvironmentVariable("QX_GALLERY_DIR");
        if (folder.isEmpty())
            return;
        const QString themeFolder = folder + (night_ ? QStringLiteral("/noc") : QStringLiteral("/dzien"));
        QDir().mkpath(themeFolder);
        const QString file = QStringLiteral("%1/%2-%3.png").arg(themeFolder).arg(++shots_, 2, 10, QLatin1Char('0')).arg(name);
        EXPECT_TRUE(screen.save(file)) << file.toStdString();
    }

    // The pixel rows that are light across most of the screen's width: a page, cell or bar drawn
    // in a day colour. Text, icons and pictures never run that wide.
    static int lightRows(const QImage& screen)
    {
        int rows = 0;
        for (int y = 0; y < screen.height(); ++y) {
            int light = 0;
            for (int x = 0; x < screen.width(); ++x)
                if (qGray(screen.pixel(x, y)) > 200)
                    ++light;
            if (light > screen.width() * 3 / 5)
                ++rows;
        }
        return rows;
    }

    // Takes down what the demo raised on its own (an offer sheet) so it does not cover the next shot.
    void dismissSheets()
    {
        while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    }

    void walkEveryModule();

    int shots_ = 0;
    bool night_ = false;
};

TEST_F(DemoGalleryTest, EveryModuleComesUpDrawnInBothThemes)
{
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    ASSERT_TRUE(themes);
    const auto dayAgain = qScopeGuard([&] { themes->setActiveTheme(QXThemeManager::kDefaultTheme); });
    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        night_ = night;
        shots_ = 0;
        themes->setActiveTheme(night ? QXThemeManager::kNightTheme : QXThemeManager::kDefaultTheme);
        ASSERT_NO_FATAL_FAILURE(walkEveryModule());
    }
}

void DemoGalleryTest::walkEveryModule()
{
    const auto rootScreen = root();
    ASSERT_TRUE(rootScreen);

    // The module bar's four modules, then the toolbox behind its fifth entry.
    for (int index = 0; index < 4; ++index) {
        rootScreen->showModuleByIdx(index);
        ASSERT_TRUE(delegate->moduleController()) << index;
        shoot(QStringLiteral("pasek-") + delegate->moduleController()->urlScheme().mid(3));
        dismissSheets();
    }
    rootScreen->showModuleByIdx(4);
    auto toolbox = delegate->toolbox()->toolboxViewController();
    ASSERT_TRUE(toolbox);
    // The web applications' icons come from the service; only the broken one keeps the tile.
    const QImage tile = ui::Image::imageNamed(QXToolboxModuleView::kDefaultIcon).qImage();
    const auto tiles = [&] {
        const auto& buttons = delegate->toolbox()->toolboxViewController()->buttons();
        return std::count_if(buttons.begin(), buttons.end(), [&](QXToolboxModuleView* b) { return b->image().qImage() == tile; });
    };
    for (int i = 0; i < 10 && tiles() > 1; ++i)
        settle();
    EXPECT_LE(tiles(), 1);
    shoot(QStringLiteral("przybornik"));

    // Each module the toolbox offers, tapped in the toolbox as a user does; web applications are
    // pages of the web engine, drawn outside the screen's scene.
    std::vector<QString> schemes;
    for (const QXToolboxEntry& entry : toolbox->entries())
        if (!entry.webApp)
            schemes.push_back(entry.scheme);
    toolbox->hideToolbox();
    settle();
    for (const QString& scheme : schemes) {
        SCOPED_TRACE(scheme.toStdString());
        rootScreen->showModuleByIdx(4);
        toolbox = delegate->toolbox()->toolboxViewController();
        ASSERT_TRUE(toolbox);
        settle();
        const auto& entries = toolbox->entries();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const QXToolboxEntry& e) { return e.scheme == scheme; });
        ASSERT_NE(entry, entries.end());
        const auto& buttons = toolbox->buttons();
        const auto button = std::find_if(buttons.begin(), buttons.end(), [&](QXToolboxModuleView* b) {
            return b != toolbox->closeButton() && b->tag() == entry->identifier;
        });
        ASSERT_NE(button, buttons.end());
        ui::TestDriver::tap(*button);
        shoot(QStringLiteral("przybornik-") + scheme.mid(3));
        dismissSheets();
        delegate->showModuleForDefaultURLAnimated(false);
    }

    // A chat with Echo after a text has come back, and the application menu over the list.
    delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({kGalleryEcho}), false);
    ASSERT_TRUE(delegate->modalModuleController());
    shoot(QStringLiteral("rozmowa"));
    delegate->showModuleForDefaultURLAnimated(false);
    rootScreen->notifyFirefoxButtonPressed();
    shoot(QStringLiteral("menu"), true);
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Ustawienia")));
    shoot(QStringLiteral("ustawienia"));
    rootScreen->dismissModalViewControllerAnimated(false);
    settle();
}

} // namespace
} // namespace app_test

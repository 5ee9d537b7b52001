// Every module of the demo account reached the way a user reaches it: the sign-in screens, the
// module bar with the status sheet, the toolbox, the application menu and two chats with their
// page dots, menus, keyboard and cards, by day and by night. Each screen must come up drawn, and
// by night no row of it may stay light on the dark page, nor any of the views a screen names (a
// sheet's buttons, a switch, a field, the emoticon keyboard) keep its day colours; with
// QX_GALLERY_DIR set (`scripts/qx gallery`) each is also kept as a picture there ("dzien/",
// "noc/"), so that the whole client can be looked at in one place in both themes.
#include "tests/app/DemoTestSupport.h"
#include "tests/support/PictureLightness.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXPreferences.h"
#include "accounts/login/QXAddProfileViewController.h"
#include "accounts/login/QXLoginProfileTableViewCell.h"
#include "accounts/login/QXLoginViewController.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboard.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsView.h"
#include "modules/chats/input/QXChatsChatMessageInputView.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "modules/contacts/list/QXContactsModuleController.h"
#include "modules/contacts/list/QXStatusView.h"
#include "modules/contacts/status/QXCustomActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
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
#include <cstdlib>

namespace app_test {
namespace {

constexpr qint64 kGalleryEcho = 2000001;
constexpr qint64 kGalleryStranger = 3000001; // in the directory, not on the list

// The shown views of type T under `root`.
template <class T>
std::vector<ui::View*> shownViewsOf(ui::View* root)
{
    std::vector<ui::View*> found;
    if (!root || root->isHidden() || root->alpha() <= 0)
        return found;
    if (dynamic_cast<T*>(root))
        found.push_back(root);
    for (ui::View* child : root->subviews())
        for (ui::View* view : shownViewsOf<T>(child))
            found.push_back(view);
    return found;
}

// The plain buttons of the sheet on screen (its red and cancel buttons are not the day's).
std::vector<ui::View*> sheetButtons()
{
    std::vector<ui::View*> buttons;
    if (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
        for (qsizetype i = 0; i < sheet->numberOfButtons(); ++i)
            if (i != sheet->cancelButtonIndex() && i != sheet->destructiveButtonIndex())
                buttons.push_back(sheet->buttonAtIndex(i));
    return buttons;
}

class DemoGalleryTest : public DemoTest {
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

    // The screen as it stands: drawn (more than a few colours), by night without light rows and
    // with each of `dark` drawn dark, and kept under the gallery's folder when one is named, at
    // the phone's double scale.
    void shoot(const QString& name, const std::vector<ui::View*>& dark = {})
    {
        SCOPED_TRACE(name.toStdString());
        settle();
        const QImage screen = ui::TestDriver::renderScreen(kScale);
        QSet<QRgb> colours;
        for (int y = 0; y < screen.height() && colours.size() < 16; y += 7)
            for (int x = 0; x < screen.width() && colours.size() < 16; x += 7)
                colours.insert(screen.pixel(x, y));
        EXPECT_GE(colours.size(), 16) << "the screen is drawn";
        if (night_) {
            EXPECT_EQ(lightRows(screen), 0) << "light rows on the night theme's dark page";
            for (ui::View* view : dark) {
                const QPointF topLeft = ui::TestDriver::screenPoint(view, view->bounds().topLeft()) * kScale;
                const QPointF bottomRight = ui::TestDriver::screenPoint(view, view->bounds().bottomRight()) * kScale;
                EXPECT_LT(qxtest::meanGray(screen, QRectF(topLeft, bottomRight).toAlignedRect()), 100)
                    << view->className().toStdString() << " keeps its day colours";
            }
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

    // Each dot under the chat pages stands out from the page beside it, by day and by night (a
    // day's black dot is lost on the night's dark page).
    void expectPageDotsStandOut(QXChatsActiveChatPageControl* dots)
    {
        const QList<QPointF> centers = dots->dotCenters();
        ASSERT_GE(centers.size(), 2) << "two chats open, two dots";
        const QImage screen = ui::TestDriver::renderScreen(kScale);
        for (const QPointF& center : centers) {
            const QPoint dot = (ui::TestDriver::screenPoint(dots, center) * kScale).toPoint();
            const QPointF between = center + QPointF(QXChatsActiveChatPageControl::kDotSpacing / 2, 0);
            const QPoint beside = (ui::TestDriver::screenPoint(dots, between) * kScale).toPoint();
            EXPECT_GE(std::abs(qGray(screen.pixel(dot)) - qGray(screen.pixel(beside))), 40)
                << "the dot at " << center.x() << " is lost on the page";
        }
    }

    // Takes down what the demo raised on its own (an offer sheet) so it does not cover the next shot.
    void dismissSheets()
    {
        while (ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    }

    void walkEveryModule();
    void walkAChat();
    void walkSignIn();

    static constexpr qreal kScale = 2;
    int shots_ = 0;
    bool night_ = false;
};

TEST_F(DemoGalleryTest, EveryModuleComesUpDrawnInBothThemes)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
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
        // The list's own status icon brings up the sheet of statuses over the whole screen.
        if (const auto contacts = std::dynamic_pointer_cast<QXContactsModuleController>(delegate->moduleController())) {
            ASSERT_TRUE(contacts->titleView());
            ui::TestDriver::tap(contacts->titleView()->statusIconButton());
            const std::vector<ui::View*> sheets = shownViewsOf<QXCustomActionSheet>(ui::Window::keyWindow());
            ASSERT_EQ(sheets.size(), 1u);
            auto* sheet = static_cast<QXCustomActionSheet*>(sheets.front());
            shoot(QStringLiteral("status"), {sheet->statusSelectionTableView()});
            sheet->dismiss();
            settle();
        }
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

    ASSERT_NO_FATAL_FAILURE(walkAChat());
    // The application menu over the list, and the settings with their switches.
    rootScreen->notifyFirefoxButtonPressed();
    shoot(QStringLiteral("menu"), sheetButtons());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Ustawienia")));
    settle();
    shoot(QStringLiteral("ustawienia"), shownViewsOf<ui::Switch>(window.get()));
    rootScreen->dismissModalViewControllerAnimated(false);
    settle();
}

// A chat with Echo after a text has come back: its menu, the contact's card, "Zagraj", the
// options and the emoticon keyboard; then the card of somebody from the directory.
void DemoGalleryTest::walkAChat()
{
    const auto openChat = [&](qint64 person) {
        delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({person}), false);
        const auto module = std::dynamic_pointer_cast<ui::NavigationController>(delegate->modalModuleController());
        return module ? std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController()) : nullptr;
    };
    auto chat = openChat(kGalleryEcho);
    ASSERT_TRUE(chat);
    shoot(QStringLiteral("rozmowa"));
    chat->firefoxButtonPressed();
    shoot(QStringLiteral("rozmowa-menu"), sheetButtons());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Profil kontaktu")));
    settle();
    std::vector<ui::View*> card = shownViewsOf<ui::TextField>(window.get());
    for (int tag = QXContactCardViewController::ChatButtonTag; tag <= QXContactCardViewController::ArchiveButtonTag; ++tag)
        if (ui::View* button = window->viewWithTag(tag))
            card.push_back(button);
    EXPECT_GE(card.size(), 5u);
    shoot(QStringLiteral("wizytowka"), card);
    chat->dismissModalViewControllerAnimated(false);
    settle();

    ASSERT_NO_FATAL_FAILURE(waitForGamesWith(kGalleryEcho));
    ASSERT_TRUE(qxtest::runUntil([&] { return chat->currentChatAction() == QXChatsViewControllerChat::StartGame; }));
    ui::TestDriver::tap(chat->buttonForAction(QXChatsViewControllerChat::StartGame));
    shoot(QStringLiteral("zagraj"), sheetButtons());
    dismissSheets();
    ui::TestDriver::tap(chat->inputView()->leftButton());
    shoot(QStringLiteral("rozmowa-opcje"), sheetButtons());
    dismissSheets();
    ui::TestDriver::tap(chat->inputView()->rightButton());
    ASSERT_TRUE(chat->emoticonsKeyboard()->isEmoticonsViewShown());
    shoot(QStringLiteral("emotikony"), {chat->emoticonsKeyboard()->emoticonsView()});
    ui::TestDriver::tap(chat->inputView()->rightButton());
    delegate->showModuleForDefaultURLAnimated(false);
    settle();

    chat = openChat(kGalleryStranger);
    ASSERT_TRUE(chat);
    shoot(QStringLiteral("rozmowy"));
    ASSERT_TRUE(chat->pageControl());
    expectPageDotsStandOut(chat->pageControl());
    chat->firefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Profil kontaktu")));
    settle();
    const std::vector<ui::View*> fields = shownViewsOf<ui::TextField>(window.get());
    EXPECT_GE(fields.size(), 6u);
    shoot(QStringLiteral("wizytowka-katalog"), fields);
    chat->dismissModalViewControllerAnimated(false);
    delegate->showModuleForDefaultURLAnimated(false);
    settle();
}

// The first start's sign-in form, then, once signed out, the login screen with the account.
void DemoGalleryTest::walkSignIn()
{
    shots_ = 90; // after the modules in the gallery
    QXPreferences::sharedPreferences()->setNightModeEnabled(night_);
    const auto dayAgain = qScopeGuard([] { QXPreferences::sharedPreferences()->setNightModeEnabled(false); });
    launch();
    QXAddProfileViewController* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeTheDemoAccountIn(form));
    shoot(QStringLiteral("logowanie"), {form->uinTextField(), form->passwordTextField()});
    ui::TestDriver::tap(form->loginButton());
    ASSERT_TRUE(qxtest::runUntil([&] { return signedInWithToken(); })) << signInProgress();
    profile()->logout();
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr && !profile()->isLogged(); }));
    // The next start shows the account to sign in with, in the preferences' theme. The theme set
    // above lives in the preferences' field only, not in the stored settings the sign-in reads
    // again when the account's settings arrive, so it is set again for this start.
    ASSERT_NO_FATAL_FAILURE(closeClient());
    QXPreferences::sharedPreferences()->setNightModeEnabled(night_);
    launch();
    ASSERT_TRUE(qxtest::runUntil([&] { return delegate->loginViewController() != nullptr; }));
    ui::TestDriver::layout();
    const std::vector<ui::View*> accounts = shownViewsOf<QXLoginProfileTableViewCell>(delegate->loginViewController()->tableView());
    ASSERT_EQ(accounts.size(), 1u);
    shoot(QStringLiteral("konta"), {static_cast<QXLoginProfileTableViewCell*>(accounts.front())->contentView()});
}

TEST_F(DemoGalleryTest, TheSignInScreensComeUpDrawnByDay)
{
    ASSERT_NO_FATAL_FAILURE(walkSignIn());
}

TEST_F(DemoGalleryTest, TheSignInScreensComeUpDrawnByNight)
{
    night_ = true;
    const auto dayAgain = qScopeGuard([&] {
        if (const auto themes = QXAppDelegateServices::sharedThemeManager())
            themes->setActiveTheme(QXThemeManager::kDefaultTheme);
    });
    ASSERT_NO_FATAL_FAILURE(walkSignIn());
}

} // namespace
} // namespace app_test

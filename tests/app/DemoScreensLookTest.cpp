// How screens of the signed-in demo account look once drawn: texts read against what is drawn
// behind them, at sizes a person can read.
#include "tests/app/DemoTestSupport.h"

#include "modules/archive/QXArchiveViewControllerIndex.h"
#include "modules/chats/QXChatsCaller.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/chat/QXChatsViewControllerChat.h"
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/settings/SettingsTitleFitting.h"
#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/settings/ToskAppSettingsViewController.h"
#include "shell/QXRootViewController.h"

#include <QImage>
#include <QSet>

namespace app_test {
namespace {

constexpr qint64 kEcho = 2000001;

class DemoScreensLookTest : public DemoSignedInTest {
protected:
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            clock->advance(fnd::seconds(0.1));
        qxtest::drainEvents();
        ui::TestDriver::layout();
    }

    // The share of the label's area drawn lighter than mid-grey.
    static double lightShare(const QImage& screen, const QRectF& area)
    {
        const QRect pixels = area.toAlignedRect().intersected(screen.rect());
        int light = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                light += qGray(screen.pixel(x, y)) > 128;
        return pixels.isEmpty() ? 0 : double(light) / (pixels.width() * pixels.height());
    }
};

// The archive opened from a chat's menu: its white title stands on the dark bar.
TEST_F(DemoScreensLookTest, TheArchivesWhiteTitleStandsOnADarkBar)
{
    delegate->showModuleForURLAnimated(QXChatsCaller::caller()->activeChatURLWithInterlocutors({kEcho}), false);
    const auto module = std::dynamic_pointer_cast<QXChatsModuleController>(delegate->modalModuleController());
    ASSERT_TRUE(module);
    settle();
    const auto chat = std::dynamic_pointer_cast<QXChatsViewControllerChat>(module->topViewController());
    ASSERT_TRUE(chat);
    const auto components = chat->navigationBar()->viewComponents();
    ASSERT_FALSE(components.empty());
    ui::TestDriver::tap(components.back());
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Archiwum")));
    settle();
    // A screen presents from its navigation's root: the archive comes up over the chats module.
    const auto presented = std::dynamic_pointer_cast<ui::NavigationController>(module->modalViewController());
    ASSERT_TRUE(presented);
    const auto archive = std::dynamic_pointer_cast<QXArchiveViewControllerIndex>(presented->topViewController());
    ASSERT_TRUE(archive);
    auto* title = dynamic_cast<ui::Label*>(archive->navigationItem()->titleView());
    ASSERT_TRUE(title);
    ASSERT_EQ(title->text(), QStringLiteral("Archiwum"));
    const QImage screen = ui::TestDriver::renderScreen();
    const QRectF area = title->convertRectToView(title->bounds(), nullptr);
    // White letters on a dark bar: a little of the area is light, most of it dark.
    const double light = lightShare(screen, area);
    EXPECT_GT(light, 0.02) << "the title is drawn";
    EXPECT_LT(light, 0.5) << "the title's background is light";
    archive->closeButtonPressed();
}

TEST_F(DemoScreensLookTest, SettingsLabelsStayReadable)
{
    const auto root = std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    ASSERT_TRUE(root);
    root->notifyFirefoxButtonPressed();
    ASSERT_TRUE(ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Ustawienia")));
    settle();
    const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root->modalViewController());
    ASSERT_TRUE(navigation);
    const auto settings = std::dynamic_pointer_cast<ToskAppSettingsViewController>(navigation->topViewController());
    ASSERT_TRUE(settings);
    ui::TableView* table = settings->tableView();
    // Every row, scrolled into view as the user does, shows its whole title at a size that reads.
    int titles = 0;
    for (qsizetype section = 0; section < table->numberOfSections(); ++section) {
        for (qsizetype row = 0; row < table->numberOfRowsInSection(section); ++row) {
            const ui::IndexPath path = ui::IndexPath::indexPathForRowInSection(row, section);
            table->scrollToRowAtIndexPathAtScrollPositionAnimated(path, ui::TableViewScrollPosition::Middle, false);
            ui::TestDriver::layout();
            ui::TableViewCell* cell = table->cellForRowAtIndexPath(path);
            ASSERT_TRUE(cell);
            ui::Label* label = cell->textLabel();
            if (label->text().isEmpty() || label->isHidden())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            ++titles;
            const ui::Font shown = label->fittedFont();
            EXPECT_GE(shown.pointSize(), ui::kSettingsTitleSmallestSize);
            const QSizeF whole = label->numberOfLines() == 1
                                     ? ui::sizeWithFont(label->text(), shown)
                                     : ui::sizeWithFontConstrainedToSizeLineBreakMode(
                                           label->text(), shown, QSizeF(label->bounds().width(), 1e6),
                                           ui::LineBreakMode::WordWrap);
            EXPECT_LE(whole.width(), label->bounds().width() + 0.5) << "the title is cut";
            EXPECT_LE(whole.height(), label->bounds().height()) << "the title is cut";
        }
    }
    EXPECT_GE(titles, 8);
    settings->dismiss();
}

// The contacts' avatars are pictures of their own: each person's initials on a colour of their
// own, not one flat square for everybody.
TEST_F(DemoScreensLookTest, EachContactsAvatarIsAPictureOfTheirOwn)
{
    const auto avatars = QXAvatarManagerInterface::shared();
    ASSERT_TRUE(avatars);
    const QStringList people{QStringLiteral("2000002"), QStringLiteral("2000003")}; // Bartek, Celina
    std::vector<QImage> pictures;
    for (const QString& uin : people) {
        SCOPED_TRACE(uin.toStdString());
        ui::Image avatar;
        ASSERT_TRUE(qxtest::runUntil([&] { return bool(avatar = avatars->avatarForUinSize(uin, QSizeF(40, 40))); }));
        const QImage picture = avatar.qImage().convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                colours.insert(picture.pixel(x, y));
        EXPECT_GT(colours.size(), 8) << "a flat square";
        pictures.push_back(picture.scaled(8, 8));
    }
    EXPECT_NE(pictures[0], pictures[1]) << "the same picture for two people";
}

// The people found only in the public directory have avatars of their own initials too: each is
// known to the demo by name, not by a number whose first digit the avatar would show.
TEST_F(DemoScreensLookTest, TheDirectorysOwnPeopleAreKnownByName)
{
    const std::pair<qint64, const char*> people[] = {
        {3000001, "Zofia Wiśniewska"}, {3000002, "Marek"}, {3000003, "Pogodynka"}};
    for (const auto& [number, name] : people)
        EXPECT_EQ(demo->personName(number), QString::fromUtf8(name)) << number;
}

} // namespace
} // namespace app_test

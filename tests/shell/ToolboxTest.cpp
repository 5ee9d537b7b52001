// The toolbox over the root screen: its icons from the profile's toolbox entries and web
// applications, the close icon's place, badges, marks, the web-apps section while the list is
// not ready, and what taps hand to the delegate.
#include "tests/shell/RootScreenTestSupport.h"

#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/toolbox/QXToolboxMainView.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxView.h"
#include "shell/toolbox/QXToolboxViewController.h"
#include "shell/toolbox/QXToolboxViewControllerDelegate.h"
#include "shell/webapps/QXAppsAPI.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXGridView/QXGridView.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/ViewOutline.h"

#include <QPainter>

namespace shell_test {
namespace {

using namespace std::chrono_literals;

// Writes each callback as one string into a shared list, so a test checks which calls came, how
// often and in what order with a single comparison.
class RecordingToolboxDelegate : public QXToolboxViewControllerDelegate {
public:
    void toolboxViewControllerDidSelectModule(QXToolboxViewController*, const QXToolboxEntry& entry) override
    {
        // The scheme stands for the whole entry: a tap on the web application "plansza" is
        // recorded as "select plansza".
        calls << QStringLiteral("select %1").arg(entry.scheme);
    }
    void toolboxViewControllerWillClose(QXToolboxViewController*) override { calls << QStringLiteral("willClose"); }
    void toolboxViewControllerDidClose(QXToolboxViewController*) override { calls << QStringLiteral("didClose"); }
    // Nothing empties this between callbacks. A test that wants to compare a later step alone has
    // to clear it first.
    QStringList calls;
};

// A catalog whose profile template lists `entries` toolbox modules: "qx-recent", then made-up
// outside applications "qx-app<N>" that this application has no module for.
QString catalogWithToolbox(int entries)
{
    // The chats and contacts modules are in the catalog but get no toolbox entry, so they add no
    // icon. A toolbox entry points at its module by "mid", which is why the recent module's id 10
    // comes back in the list below.
    QStringList modules{QStringLiteral(R"({"id": 1, "common": {"type": 1}, "iphone": {"scheme": "qx-chats"}})"),
                        QStringLiteral(R"({"id": 2, "common": {"type": 1}, "iphone": {"scheme": "qx-contacts"}})"),
                        QStringLiteral(R"({"id": 10, "common": {"type": 1, "name": {"pl": "Ostatnie", "en": "Ostatnie"}, "icon": "recent_unselected.png"}, "iphone": {"scheme": "qx-recent"}})")};
    // Order 1 keeps "Ostatnie" first. The made-up applications get 100 - i, so they stay behind it
    // as long as fewer than 100 entries are asked for.
    QStringList toolbox{QStringLiteral(R"({"mid": 10, "order": 1, "location": 0})")};
    // Starts at 1 because "qx-recent" already counts as the first entry: entries = 1 adds no
    // application, entries = 7 adds App 1 to App 6.
    for (int i = 1; i < entries; ++i) {
        // The first arg() fills the id and the second fills all three %2 places. For i = 6 that
        // gives id 16, name "App 6" and scheme "qx-app6".
        modules << QStringLiteral(R"({"id": %1, "common": {"type": 1, "name": {"pl": "App %2", "en": "App %2"}}, "iphone": {"scheme": "qx-app%2"}})")
                       .arg(10 + i)
                       .arg(i);
        // Stored in reverse order: the toolbox sorts by order.
        toolbox << QStringLiteral(R"({"mid": %1, "order": %2, "location": 0})").arg(10 + i).arg(100 - i);
    }
    // The two-string form of arg() fills both places in one pass, so the inserted JSON is not
    // itself searched for placeholders.
    return QStringLiteral(R"({"modules": {"ver": 2, "items": [%1]}, "profile": {"toolbox_modules": [%2]}})")
        .arg(modules.join(u','), toolbox.join(u','));
}

// Holds the contacts module, the toolbox over it and one delegate. Opening the toolbox again in
// the same test replaces the first two, while the delegate and its recorded calls stay.
class ToolboxTest : public RootScreenTest {
protected:
    // The toolbox over a shown contacts module, with `entries` stored entries.
    std::shared_ptr<QXToolboxViewController> openToolbox(int entries)
    {
        // The catalog goes in before the root screen is shown and the toolbox is made, because the
        // number of icons comes from these entries.
        rootData->updateWithJSON(catalogWithToolbox(entries).toUtf8());
        shownRoot();
        contacts = module<RecordingContacts>();
        root->showModule(contacts);
        // The toolbox is made for the module that lies under it; that module's entry is the one
        // marked as selected. Delegate and root screen are set before the toolbox is shown.
        toolbox = QXToolboxViewController::initWithModuleController(contacts);
        toolbox->setDelegate(delegate);
        toolbox->setRootViewController(root);
        root->showModule(toolbox);
        // Lays the views out now, since the tests read frames right after opening.
        ui::TestDriver::layout();
        return toolbox;
    }
    // Goes through the buttons in display order. The close icon has its place there too and gives
    // an empty string, so positions in this list match positions in buttons().
    QStringList names() const
    {
        QStringList out;
        for (QXToolboxModuleView* button : toolbox->buttons())
            out << button->nameLabel()->text();
        return out;
    }
    // Counts the close icon as well: seven entries give five here, four entries and the close
    // icon.
    int firstLineCount() const { return toolbox->mainView()->toolboxFirstLineView()->gridView()->count(); }

    std::shared_ptr<RecordingContacts> contacts;
    std::shared_ptr<QXToolboxViewController> toolbox;
    std::shared_ptr<RecordingToolboxDelegate> delegate = std::make_shared<RecordingToolboxDelegate>();
};

// Opens the toolbox with four different entry counts and checks how the icons split between the
// two grids. The loop leaves the seven-entry toolbox open for the order check at the end: App 6
// has order 94, App 5 has 95 and App 4 has 96, so they follow "Ostatnie" in that sequence, and
// mid(1, 3) stops just before the close icon at index 4.
TEST_F(ToolboxTest, TheCloseIconIsTheFifthOrTheLastOfTheFirstRow)
{
    // The close icon sits at index min(entries, 4), and the first row takes at most five icons.
    // With 7 entries there are 8 icons: five in the first row, the close icon at index 4 among
    // them, and three in the second section.
    const struct {
        int entries;
        int closeIndex;
        int firstLine;
        int secondSection;
    } cases[] = {{1, 1, 2, 0}, {3, 3, 4, 0}, {4, 4, 5, 0}, {7, 4, 5, 3}};
    for (const auto& c : cases) {
        openToolbox(c.entries);
        SCOPED_TRACE(c.entries);
        // One button more than there are entries, for the close icon. This is an ASSERT because
        // the lines below index into the list.
        ASSERT_EQ(int(toolbox->buttons().size()), c.entries + 1);
        EXPECT_EQ(toolbox->buttons().at(std::size_t(c.closeIndex)), toolbox->closeButton());
        EXPECT_EQ(firstLineCount(), c.firstLine);
        EXPECT_EQ(toolbox->mainView()->toolboxView()->gridView()->count(), c.secondSection);
        // The first row stands whole inside the toolbox: the scroll view cuts what lies above it.
        QXToolboxMainView* main = toolbox->mainView();
        for (int i = 0; i < std::min(c.firstLine, int(toolbox->buttons().size())); ++i) {
            QXToolboxModuleView* icon = toolbox->buttons().at(std::size_t(i));
            // The icon's bounds are in its own coordinates, so they are converted to the main
            // view's before the two tops are compared.
            const QRectF shown = icon->convertRectToView(icon->bounds(), main);
            EXPECT_GE(shown.top(), main->bounds().top()) << "icon " << i << " is cut at the top";
        }
        EXPECT_EQ(names().first(), QStringLiteral("Ostatnie"));
    }
    // Entries come by order, not as stored.
    EXPECT_EQ(names().mid(1, 3), (QStringList{QStringLiteral("App 6"), QStringLiteral("App 5"), QStringLiteral("App 4")}));
}

// The recent list's icon tells the list's rows with something new, as its tab does: records of
// the chats raise no number where no row shows anything new (this profile has no conversation).
TEST_F(ToolboxTest, TheRecentEntryCountsTheRowsNotTheChatsRecords)
{
    // Two entries give three buttons: "Ostatnie" at 0, "App 1" at 1 and the close icon at 2.
    openToolbox(2);
    QXToolboxModuleView* recent = toolbox->buttons().at(0);
    EXPECT_TRUE(recent->badgeButton()->isHidden());
    addNotification(QStringLiteral("qx-chats"));
    addNotification(QStringLiteral("qx-chats"));
    // Even a record under the entry's own scheme leaves the badge empty. Its number is read from
    // recentRowsWithNews and not from the count kept for "qx-recent", as the key path check in
    // ToolboxEntryTest shows.
    addNotification(QStringLiteral("qx-recent"));
    EXPECT_EQ(recent->badge(), QString());
    EXPECT_TRUE(recent->badgeButton()->isHidden());
    EXPECT_EQ(toolbox->buttons().at(1)->badge(), QString());

    // Zero gives no text, whether it comes as a number or as the string "0". A list is counted by
    // its length, so three elements give "3", and an empty list or an invalid value gives nothing.
    const struct {
        QVariant value;
        const char* text;
    } values[] = {{QVariant(0), ""}, {QVariant(QStringLiteral("0")), ""}, {QVariant(12), "12"},
                  {QVariant(QVariantList{1, 2, 3}), "3"}, {QVariant(QVariantList{}), ""}, {QVariant(), ""}};
    for (const auto& v : values)
        EXPECT_EQ(qxtoolbox::badgeText(v.value), QString::fromUtf8(v.text)) << v.value.toString().toStdString();
}

// Sets the toolbox up by hand because openToolbox() puts contacts underneath, which has no toolbox
// entry. Here the recent list lies below, so entry 0 is the shown module and entry 1, "qx-app1",
// is one the application has no module for.
TEST_F(ToolboxTest, TheShownModuleIsOrangeAndModulesNotInstalledAreGrey)
{
    rootData->updateWithJSON(catalogWithToolbox(2).toUtf8());
    shownRoot();
    const auto recent = module<RecordingRecent>();
    root->showModule(recent);
    toolbox = QXToolboxViewController::initWithModuleController(recent);
    toolbox->setRootViewController(root);
    root->showModule(toolbox);
    ui::TestDriver::layout();

    QXToolboxModuleView* shown = toolbox->buttons().at(0);
    QXToolboxModuleView* outside = toolbox->buttons().at(1);
    EXPECT_EQ(shown->nameLabel()->textColor(), ui::Color::rgb255(255, 192, 0));
    EXPECT_FALSE(shown->isBlackAndWhite());
    EXPECT_EQ(outside->nameLabel()->textColor(), ui::Color(Qt::white));
    EXPECT_TRUE(outside->isBlackAndWhite());
    EXPECT_EQ(toolbox->selectedIndex(), 0);
}

// The web application's icon is made but kept out of the grid: appButtons() has one element while
// the grid counts none, and the spinner runs in the section's place.
TEST_F(ToolboxTest, TheWebAppsSectionWaitsWithASpinnerWhileNotReady)
{
    // A stored list, but the profile is not logged in; then logged out with a reload pending.
    context->profile()->model()->setAttributeValueForName(
        QStringLiteral(R"({"result": {"apps": [{"title": "Gra", "icon": "", "short_name": "gra"}]}})"),
        QStringLiteral("extAppsList"));
    context->profile()->model()->setAttributeValueForName(QStringLiteral("YES"), QStringLiteral("extAppsListReloadPending"));
    openToolbox(2);
    QXToolboxMainView* main = toolbox->mainView();
    ASSERT_EQ(int(main->appButtons().size()), 1);
    EXPECT_EQ(main->appsView()->gridView()->count(), 0);
    EXPECT_TRUE(main->appsLoadingIndicator()->isAnimating());
    // The spinner stands 60 below the middle of the section's frame.
    EXPECT_EQ(main->appsLoadingIndicator()->center(), main->appsView()->frame().center() + QPointF(0, 60));
    // The web app comes after the stored entries and the close icon.
    EXPECT_EQ(toolbox->entries().back().scheme, QStringLiteral("gra"));
    // Order 100 puts the web application behind the stored entries, whose orders here are 1 and
    // 99.
    EXPECT_EQ(toolbox->entries().back().order, 100);
    EXPECT_EQ(toolbox->buttons().back()->nameLabel()->text(), QStringLiteral("Gra"));
}

// Starts with no web applications, then stores two and posts the reload notification. The list is
// stored first so that a rebuild set off by the notification finds both.
TEST_F(ToolboxTest, AListArrivingWhileShownRebuildsTheIconsInPlace)
{
    openToolbox(2);
    ASSERT_TRUE(toolbox->mainView()->appButtons().empty());
    context->profile()->model()->setAttributeValueForName(
        QStringLiteral(R"({"result": {"apps": [{"title": "Gra", "icon": "", "short_name": "gra"},
                                              {"title": "Plansza", "icon": "", "short_name": "plansza"}]}})"),
        QXAppsAPI::kExtAppsListKey);
    fnd::NotificationCenter::defaultCenter().post(QXAppsAPI::kExtAppsListReloaded);
    EXPECT_EQ(toolbox->mainView()->appButtons().size(), 2u);
    // The empty name at index 2 is the close icon. From there on a button's index is one more than
    // its entry's, so button 4 is entry 3, "Plansza".
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Ostatnie"), QStringLiteral("App 1"), QString(),
                                    QStringLiteral("Gra"), QStringLiteral("Plansza")}));
    // The third web icon would be the fourth entry: counted around the close icon's place.
    toolbox->buttons().at(4)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(toolbox->buttons().at(4)->isSpinning()) << "a web application waits for the service";
    // The test's clock is moved by hand; the delegate hears of the tap after this step.
    clock_->advance(60ms);
    EXPECT_EQ(delegate->calls, QStringList{QStringLiteral("select plansza")});
}

// Feeds a picture with a blue top half and a red bottom half, so the colour of a pixel tells which
// part of it was kept.
TEST_F(ToolboxTest, AnIconTwiceAsTallAsWideShowsItsTopSquare)
{
    QImage tall(50, 100, QImage::Format_ARGB32_Premultiplied);
    tall.fill(Qt::blue);
    // The temporary painter is destroyed at the end of this statement, which finishes the painting
    // before the image is used.
    QPainter(&tall).fillRect(0, 50, 50, 50, Qt::red);
    QXToolboxModuleView icon(QUrl(), QStringLiteral("Gra"), false, false);
    // No picture at all: the default one.
    EXPECT_EQ(icon.image().size(), ui::Image::imageNamed(QXToolboxModuleView::kDefaultIcon).size());
    icon.updateIconWithImage(ui::Image(tall));
    EXPECT_EQ(icon.image().size(), QSizeF(50, 50));
    // Row 49 is the last row of the top square, and row 50 would already be red.
    EXPECT_EQ(icon.image().qImage().pixelColor(25, 49), QColor(Qt::blue));
    EXPECT_EQ(icon.iconView()->frame().size(), QSizeF(50, 50));

    // The same picture with the third argument true comes out grey. Equal red, green and blue
    // channels show it, since the blue source has them unequal.
    QXToolboxModuleView grey(QUrl(), QStringLiteral("Gra"), true, false);
    grey.updateIconWithImage(ui::Image(tall));
    const QColor pixel = grey.image().qImage().pixelColor(10, 10);
    EXPECT_EQ(pixel.red(), pixel.green());
    EXPECT_EQ(pixel.green(), pixel.blue());
}

// With seven entries the close icon is at index 4, so button 5 stands for entries().at(4). By
// order that is "qx-app3": after "qx-recent" come App 6, App 5, App 4 and App 3.
TEST_F(ToolboxTest, TheFifthIconClosesAndTheSixthOpensTheFifthEntry)
{
    openToolbox(7);
    toolbox->buttons().at(5)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(delegate->calls.isEmpty()) << "handed on only after the highlight is drawn";
    EXPECT_TRUE(toolbox->buttons().at(5)->isSelected());
    EXPECT_FALSE(toolbox->buttons().at(5)->isSpinning()) << "a stored entry turns no spinner";
    // The highlight is there at once, but the delegate is told after the clock has moved on.
    clock_->advance(60ms);
    EXPECT_EQ(delegate->calls, QStringList{QStringLiteral("select %1").arg(toolbox->entries().at(4).scheme)});
    EXPECT_FALSE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());

    // Drops the "select" call so that the closing calls are compared alone.
    delegate->calls.clear();
    // Unlike a tap on an entry, closing needs no step of the clock: both calls are there when the
    // tap returns, willClose before didClose.
    toolbox->buttons().at(4)->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(delegate->calls, (QStringList{QStringLiteral("willClose"), QStringLiteral("didClose")}));
    EXPECT_TRUE(toolbox->mainView()->isToolboxHidden());
    // Interaction must be back on after closing, or the screen underneath would take no touches.
    EXPECT_FALSE(ui::Application::sharedApplication().isIgnoringInteractionEvents());
}

// The tap goes to the root screen, not to the toolbox, and ends in the same two delegate calls as
// the close icon.
TEST_F(ToolboxTest, ATapOnTheActionBarClosesIt)
{
    openToolbox(3);
    EXPECT_FALSE(root->isNavigationBarVisible());
    root->actionBarClicked();
    EXPECT_EQ(delegate->calls, (QStringList{QStringLiteral("willClose"), QStringLiteral("didClose")}));
}

TEST_F(ToolboxTest, ViewOutline)
{
    // Seven entries fill the first row and put three icons in the second section, so the outline
    // covers both.
    openToolbox(7);
    qxtest::expectViewOutline(toolbox->mainView(), QStringLiteral("toolbox"));
}

// An entry with a scheme is matched against a module address such as "qx-app:/index". One with a
// page address is matched against the "name @ address @ title" form. An empty last address selects
// nothing.
TEST(ToolboxEntryTest, SelectionByTheLastSelectedURL)
{
    QXToolboxEntry app;
    app.scheme = QStringLiteral("qx-app");
    QXToolboxEntry page;
    page.contentURL = QUrl(QStringLiteral("https://gry.example/plansza"));
    const struct {
        const QXToolboxEntry* entry;
        const char* last;
        bool selected;
    } cases[] = {
        {&app, "qx-app:/index", true},
        {&app, "", false},
        {&app, "qx-contacts:/index", false},
        {&page, "gra @ https://gry.example/plansza @ Plansza", true},
        {&page, "qx-contacts:/index", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qxtoolbox::isSelected(*c.entry, QString::fromUtf8(c.last)), c.selected) << c.last;
    // Text that is not JSON gives an empty list.
    EXPECT_TRUE(QXAppsAPI::appsFromList("nie JSON").empty());
    // The recent list has a key of its own; "qx-life" shows the plain form, the scheme appended to
    // "notificationCenter.".
    EXPECT_EQ(qxtoolbox::badgeKeyPath(QStringLiteral("qx-recent")), QStringLiteral("notificationCenter.recentRowsWithNews"));
    EXPECT_EQ(qxtoolbox::badgeKeyPath(QStringLiteral("qx-life")), QStringLiteral("notificationCenter.qx-life"));
}

} // namespace
} // namespace shell_test

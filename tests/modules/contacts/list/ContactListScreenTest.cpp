// The contact list on a real contacts manager: its own sorted array following the manager, the
// one re-sort after availability changes, the overlays, row heights, avatars and the header.
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/list/QXContactsContactTableViewCell.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"

#include "shell/QXAdView.h"

#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UserInput.h"
#include "tests/support/ViewOutline.h"

namespace contactlist_test {
namespace {

class ContactListScreenTest : public ContactListTest {
protected:
    // Ala, Bartek, Celina and Darek on the server, imported, the list on screen.
    void SetUp() override
    {
        ContactListTest::SetUp();
        serverContact(QStringLiteral("501"), QStringLiteral("Ala"));
        serverContact(QStringLiteral("502"), QStringLiteral("Bartek"));
        serverContact(QStringLiteral("503"), QStringLiteral("Celina"));
        serverContact(QStringLiteral("504"), QStringLiteral("Darek"));
        ASSERT_TRUE(importAndSettle());
        for (qint64 uin : {501, 502, 503, 504})
            live(uin)->setStatusCode(2);
        showList();
    }
};

TEST_F(ContactListScreenTest, OnlyAnAvailabilityCrossingMovesContactsAndThenAllOfTheWindowTwoSecondsLater)
{
    advance(2.0); // the re-sort armed on appearing
    ASSERT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
    ASSERT_FALSE(screen->isResortPending());

    live(501)->setStatusCode(3); // available to available
    EXPECT_FALSE(screen->isResortPending());

    live(501)->setStatusCode(1); // to unavailable: the one re-sort is armed
    EXPECT_TRUE(screen->isResortPending());
    advance(1.0);
    live(503)->setStatusCode(6); // absorbed by the pending re-sort
    EXPECT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
    advance(0.99);
    EXPECT_EQ(shownNames().first(), QStringLiteral("Ala"));
    advance(0.02);
    EXPECT_EQ(shownNames(), (QStringList{"Bartek", "Darek", "Ala", "Celina"}));
    EXPECT_FALSE(screen->isResortPending());
}

// A re-sort never moves rows under a finger, and an open swipe menu moves with its contact:
// otherwise the press or the menu's buttons would act on whoever took the row's place.
TEST_F(ContactListScreenTest, TheReSortWaitsForTheFingerAndAnOpenSwipeMenuMovesWithItsContact)
{
    advance(2.0);
    ASSERT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
    ui::TableView* table = screen->tableView();
    const auto menuCellAt = [&](qsizetype row) {
        return dynamic_cast<QXTableViewSwipeMenuCell*>(table->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
    };
    ASSERT_TRUE(menuCellAt(0));
    menuCellAt(0)->swipeMenuView()->moveInAnimated(false); // Ala's menu

    live(501)->setStatusCode(1); // Ala becomes unavailable: a re-sort is armed
    const QPointF onBartek = table->rectForRowAtIndexPath(ui::IndexPath(1, 0)).center();
    ui::TestDriver::touchDown(table, onBartek);
    advance(2.5);
    EXPECT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"})) << "held while the finger is down";
    EXPECT_TRUE(screen->isResortPending());
    ui::TestDriver::touchUp(table, onBartek);
    advance(2.5);
    ASSERT_EQ(shownNames(), (QStringList{"Bartek", "Celina", "Darek", "Ala"}));
    ui::TestDriver::layout();
    for (qsizetype row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(menuCellAt(row));
        EXPECT_EQ(menuCellAt(row)->swipeMenuView()->isMovedIn(), row == 3) << "the menu is Ala's, on her new row";
    }
}

// On the desktop the user aims with the pointer before pressing: a re-sort that falls due while
// the pointer moves over the list waits until it rests or leaves, and a pointer that never
// rests holds it only so long. The rows then keep their cells and slide to their places.
TEST_F(ContactListScreenTest, AReSortWaitsForThePointerOverTheListToRestOrLeaveButNotForEver)
{
    const struct {
        const char* what;
        double movesUntil; // seconds after the crossing, every quarter of a second
        double leavesAt;   // 0: stays
        double sortedAt;
    } cases[] = {
        {"it aims, then rests", 1.0, 0, 2.0 + (QXContactsViewControllerIndex::kPointerRestBeforeMove - 1.0)},
        {"it leaves the list", 3.0, 3.25, 4.5},
        {"it never rests", 100, 0, 2.0 + QXContactsViewControllerIndex::kLongestPointerHold},
    };
    advance(2.0);
    ui::TableView* table = screen->tableView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
        const QPointF onBartek = table->rectForRowAtIndexPath(ui::IndexPath(1, 0)).center();
        ui::TableViewCell* ala = table->cellForRowAtIndexPath(ui::IndexPath(0, 0));
        ui::TestDriver::pointerMove(table, onBartek);
        live(501)->setStatusCode(1); // Ala becomes unavailable: the re-sort is due 2 s later
        double sortedAt = 0;
        for (int step = 1; step <= 60 && !sortedAt; ++step) {
            advance(0.25);
            const double t = step * 0.25;
            if (shownNames().first() != QStringLiteral("Ala"))
                sortedAt = t;
            else if (c.leavesAt && t >= c.leavesAt)
                ui::TestDriver::pointerLeave();
            else if (t <= c.movesUntil)
                ui::TestDriver::pointerMove(table, onBartek + QPointF(step % 2, 0));
        }
        EXPECT_EQ(sortedAt, c.sortedAt);
        EXPECT_EQ(shownNames(), (QStringList{"Bartek", "Celina", "Darek", "Ala"}));
        ui::TestDriver::layout();
        EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath(3, 0)), ala) << "Ala's row slid down with its cell";

        ui::TestDriver::pointerLeave();
        live(501)->setStatusCode(2);
        advance(QXContactsViewControllerIndex::kMoveContactsDelay);
    }
}

// Rows with and without a picture differ in height; each row's separator looks the same after
// the rows slid to their new places as after the list was made.
TEST_F(ContactListScreenTest, AfterAReSortEverySeparatorLooksAlike)
{
    for (const char* pictured : {"501", "502", "504"})
        avatars->versions.insert(QString::fromLatin1(pictured), 3);
    ui::TableView* table = screen->tableView();
    table->reloadData();
    advance(2.0);
    ASSERT_EQ(table->rectForRowAtIndexPath(ui::IndexPath(1, 0)).height(), 47);
    ASSERT_EQ(table->rectForRowAtIndexPath(ui::IndexPath(2, 0)).height(), 40) << "Celina has no picture";
    const struct {
        const char* what;
        qint64 uin;
        int code;
        QStringList order;
    } steps[] = {
        {"Bartek becomes unavailable", 502, 1, {"Ala", "Celina", "Darek", "Bartek"}},
        {"Bartek is back", 502, 2, {"Ala", "Bartek", "Celina", "Darek"}},
        {"Ala becomes unavailable", 501, 1, {"Bartek", "Celina", "Darek", "Ala"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        live(step.uin)->setStatusCode(step.code);
        advance(QXContactsViewControllerIndex::kMoveContactsDelay);
        ASSERT_EQ(shownNames(), step.order);
        ui::TestDriver::layout();
        const QImage image = ui::TestDriver::renderView(table, 1);
        // The pixels across each boundary between two rows, left of the pictures.
        const auto across = [&](qsizetype row) {
            const int y = int(table->rectForRowAtIndexPath(ui::IndexPath(row, 0)).top());
            QList<QRgb> column;
            for (int dy = -2; dy <= 2; ++dy)
                column << image.pixel(150, y + dy);
            return column;
        };
        const QList<QRgb> first = across(1);
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](QRgb c) { return qGray(c) < 250; })) << "a line shows";
        for (qsizetype row = 2; row < 4; ++row)
            EXPECT_EQ(across(row), first) << "between rows " << row - 1 << " and " << row;
    }
}

// While the list re-sorts, a row sliding away uncovers its former place before its neighbours
// close in: the place shows the rows' colour, never the page below the last row, at every
// moment of the slide.
TEST_F(ContactListScreenTest, ARowSlidingAwayLeavesNoGapInTheList)
{
    advance(2.0);
    ASSERT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
    ui::TableView* table = screen->tableView();
    const QRectF firstRow = table->rectForRowAtIndexPath(ui::IndexPath(0, 0));
    const auto themes = QXAppDelegateServices::sharedThemeManager();
    for (const std::int32_t theme : {QXThemeManager::kDefaultTheme, QXThemeManager::kNightTheme}) {
        SCOPED_TRACE(theme);
        themes->setActiveTheme(theme);
        advance(0);
        const QColor rows = themes->colorNamed(kQXThemeContactCellBackgroundColor).qColor();
        ui::View::setAnimationsEnabled(true);
        live(501)->setStatusCode(1); // Ala goes last, the others each move up a place
        advance(QXContactsViewControllerIndex::kMoveContactsDelay);
        ASSERT_EQ(shownNames(), (QStringList{"Bartek", "Celina", "Darek", "Ala"}));
        for (const double part : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(part);
            advance(ui::TableView::updateAnimationDuration / 4);
            ui::TestDriver::layout();
            const QImage image = ui::TestDriver::renderView(screen->view(), 1);
            // The top of Ala's former place, which Bartek reaches only at the end.
            const QPointF uncovered = table->convertPointToView(QPointF(150, firstRow.top() + 2), screen->view());
            EXPECT_EQ(image.pixelColor(uncovered.toPoint()), rows);
        }
        ui::View::setAnimationsEnabled(false);
        live(501)->setStatusCode(2);
        advance(QXContactsViewControllerIndex::kMoveContactsDelay);
        ASSERT_EQ(shownNames().first(), QStringLiteral("Ala"));
    }
    themes->setActiveTheme(QXThemeManager::kDefaultTheme);
}

TEST_F(ContactListScreenTest, AContactWithAnEqualKeyGoesAfterTheOneShownAndAContactWithoutNumberNever)
{
    advance(2.0);
    const auto before = screen->contacts();
    const auto twin = addLocalContact(505, QStringLiteral("Bartek"));
    live(505)->setStatusCode(2);
    EXPECT_EQ(QXContactsViewControllerIndex::findIndexForContactOnListFromIndex(twin, before, 0), 2u);
    EXPECT_EQ(QXContactsViewControllerIndex::findIndexForContactOnListFromIndex(twin, before, 3), 3u);

    // Row by row, as an insertion notice of the manager does it.
    screen->removeContact(twin);
    ASSERT_EQ(screen->contacts(), before);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 4);
    screen->addContact(twin);
    screen->addContact(twin); // already shown
    ASSERT_EQ(screen->contacts().size(), 5u);
    EXPECT_EQ(screen->contacts()[1]->showName(), QStringLiteral("Bartek"));
    EXPECT_EQ(screen->contacts()[2], twin);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 5);

    const auto numberless = addLocalContact(0, QStringLiteral("Bez numeru"));
    numberless->setUin(std::nullopt);
    screen->refreshTable();
    EXPECT_EQ(screen->contacts().size(), 5u);
    screen->addContact(numberless);
    EXPECT_EQ(screen->contacts().size(), 5u);
}

TEST_F(ContactListScreenTest, ADescriptionChangeReloadsItsRowAndAManagerChangeClearsTheSearch)
{
    advance(2.0);
    screen->searchBar()->setText(QStringLiteral("ce"));
    live(503)->setStatusDescription(QStringLiteral("w pracy"));
    ui::TestDriver::layout();
    auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(2, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->description(), QStringLiteral("w pracy"));
    EXPECT_EQ(screen->searchBar()->text(), QStringLiteral("ce")); // live data is no list change

    serverContact(QStringLiteral("506"), QStringLiteral("Edek"));
    ASSERT_TRUE(importAndSettle());
    EXPECT_EQ(screen->searchBar()->text(), QString());
    EXPECT_TRUE(shownNames().contains(QStringLiteral("Edek")));
}

TEST_F(ContactListScreenTest, ServerEditsBroughtByAnImportShowInTheListsOrderAtOnce)
{
    advance(2.0);
    ASSERT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
    const auto cidOf = [&](const QString& name) { return contactNamed(name)->cid().value_or(0); };
    service.setAttribute(contacts_test::kOwnNumber, cidOf(QStringLiteral("Darek")), QStringLiteral("ShowName"),
                         QStringLiteral("Adam"));
    service.setGroups(contacts_test::kOwnNumber, cidOf(QStringLiteral("Celina")), {3}); // favourite
    service.setGroups(contacts_test::kOwnNumber, cidOf(QStringLiteral("Ala")), {1});    // blocked
    ASSERT_TRUE(importAndSettle());
    // No appearance and no timer in between.
    EXPECT_FALSE(screen->isResortPending());
    EXPECT_EQ(shownNames(), (QStringList{"Celina", "Adam", "Bartek", "Ala"}));
}

// The same sort comes at once under a pointer that may be aimed at a row: a place that now shows
// another contact takes no press in its first moment, one that still shows its contact takes
// one at once, and once the list has been seen every place does.
TEST_F(ContactListScreenTest, AnImportThatReSortsTheListTakesNoPressOnAPlaceShowingAnotherContact)
{
    advance(2.0);
    ASSERT_EQ(shownNames(), (QStringList{"Ala", "Bartek", "Celina", "Darek"}));
    ui::TableView* table = screen->tableView();
    ui::TestDriver::waitUntilAtRest(table, table->rectForRowAtIndexPath(ui::IndexPath(3, 0)).center());
    service.setGroups(contacts_test::kOwnNumber, contactNamed(QStringLiteral("Celina"))->cid().value_or(0), {3});
    ASSERT_TRUE(importAndSettle());
    ASSERT_EQ(shownNames(), (QStringList{"Celina", "Ala", "Bartek", "Darek"}));

    const auto pressTaken = [&](qsizetype row) {
        ui::TestDriver::layout();
        const QPointF at = ui::TestDriver::screenPoint(table, table->rectForRowAtIndexPath(ui::IndexPath(row, 0)).center());
        ui::Application& app = ui::Application::sharedApplication();
        app.sendTouches({{7, ui::Touch::Phase::Began, at}});
        const bool taken = table->isTrackingRowTouch();
        app.sendTouches({{7, ui::Touch::Phase::Cancelled, at}});
        return taken;
    };
    for (qsizetype row = 0; row < 3; ++row)
        EXPECT_FALSE(pressTaken(row)) << "row " << row << " shows another contact";
    EXPECT_TRUE(pressTaken(3)) << "Darek's row stayed his";
    // A contact filled into another's place takes as long to be seen as one that slid there.
    advance(ui::TableView::updateAnimationDuration + ui::UserInput::kSettleSeconds);
    for (qsizetype row = 0; row < 4; ++row)
        EXPECT_TRUE(pressTaken(row)) << "row " << row << " settled";
}

TEST_F(ContactListScreenTest, AfterSigningOutAndInAgainOnTheSameStoreTheListFollowsItsContactsAgain)
{
    struct Round {
        QStringList signedIn;  // as loaded from the store
        qsizetype celinasRow;
        QStringList alaAway;   // after Ala became unavailable
        QString renamed, to;   // a server edit brought by an import
        QStringList imported;
    };
    const std::vector<Round> rounds = {
        {{"Ala", "Bartek", "Celina", "Darek"}, 2, {"Bartek", "Celina", "Darek", "Ala"}, "Darek", "Adam", {"Adam", "Ala", "Bartek", "Celina"}},
        {{"Adam", "Ala", "Bartek", "Celina"}, 3, {"Adam", "Bartek", "Celina", "Ala"}, "Adam", "Zenon", {"Ala", "Bartek", "Celina", "Zenon"}},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.to.toStdString());
        // Signing out: the screen, the context and its manager go; the store stays.
        const std::weak_ptr<QXContactsManagerImpl> before = manager();
        screen.reset();
        module.reset();
        window->setRootViewController(nullptr);
        listHolder.reset();
        context.reset();
        qxtest::drainEvents();
        ASSERT_TRUE(before.expired());
        context = QXContextMutable::initWithProfileManager(profile, registry);
        context->setRootDataManager(ContactsTest::root);
        context->setConfiguratorManager(configuration);
        showList();
        advance(2.0);
        EXPECT_EQ(shownNames(), round.signedIn);

        // Each row follows its contact again: a description reloads its row, an availability
        // crossing moves it, a server edit brought by an import shows at once.
        for (qint64 uin : {501, 502, 503, 504})
            live(uin)->setStatusCode(2);
        advance(2.0);
        live(503)->setStatusDescription(QStringLiteral("w pracy"));
        ui::TestDriver::layout();
        auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(round.celinasRow, 0)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->description(), QStringLiteral("w pracy"));
        live(501)->setStatusCode(1);
        advance(2.0);
        EXPECT_EQ(shownNames(), round.alaAway);
        live(501)->setStatusCode(2);
        advance(2.0);
        service.setAttribute(contacts_test::kOwnNumber, contactNamed(round.renamed)->cid().value_or(0),
                             QStringLiteral("ShowName"), round.to);
        ASSERT_TRUE(importAndSettle());
        EXPECT_EQ(shownNames(), round.imported);
    }
}

TEST_F(ContactListScreenTest, RowHeightsFollowTheDescriptionAndAvatarPreferences)
{
    advance(2.0);
    const QString threeLines = QStringLiteral("opis, który na pewno zajmie trzy linie w wierszu listy kontaktów "
                                              "bo jest naprawdę bardzo długi i nie kończy się szybko wcale");
    live(501)->setStatusDescription(QStringLiteral("krótko"));
    live(502)->setStatusDescription(threeLines);
    avatars->versions.insert(QStringLiteral("503"), 7);
    ui::TableView* table = screen->tableView();
    const auto height = [&](qsizetype row) { return screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath(row, 0)); };

    struct Case {
        int descriptions;
        bool avatarsVisible;
        qreal shortDescription, longDescription, avatarOnly, plain;
    };
    const Case cases[] = {
        {0, true, 47, -1, 47, 40}, // Multiline: the long one is measured (checked below)
        {1, true, 47, 60, 47, 40}, // Short
        {2, true, 40, 40, 47, 40}, // None
        {2, false, 40, 40, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptions);
        preferences->setDescriptions(c.descriptions);
        preferences->setAvatarsVisible(c.avatarsVisible);
        EXPECT_EQ(height(0), c.shortDescription);
        if (c.longDescription > 0)
            EXPECT_EQ(height(1), c.longDescription);
        else
            EXPECT_GT(height(1), 60);
        EXPECT_EQ(height(2), c.avatarOnly);
        EXPECT_EQ(height(3), c.plain);
    }
    EXPECT_EQ(height(9), 60); // beyond the list
}

TEST_F(ContactListScreenTest, TwentyFetchedAvatarsASecondApartCostOneReloadTenSecondsAfterTheLast)
{
    advance(2.0);
    auto& application = ui::Application::sharedApplication();
    for (int i = 0; i < 20; ++i) {
        if (i > 0)
            advance(1.0);
        fnd::NotificationCenter::defaultCenter().post(QXContactsViewControllerIndex::kAvatarFetchedNotification);
        EXPECT_TRUE(application.isNetworkActivityIndicatorVisible()) << i;
    }
    const int lookupsBefore = avatars->lookups;
    advance(0.99);
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    advance(0.02);
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
    EXPECT_FALSE(screen->isFetchingAvatars());
    advance(8.9);
    EXPECT_EQ(avatars->lookups, lookupsBefore); // no reload yet
    advance(0.1);
    const int afterReload = avatars->lookups;
    EXPECT_GT(afterReload, lookupsBefore); // the reload shows the rows again
    advance(20);
    EXPECT_EQ(avatars->lookups, afterReload);
}

TEST_F(ContactListScreenTest, AnAvatarNoticeReachesOnlyItsVisibleRow)
{
    advance(2.0);
    const ui::Image picture(QImage(80, 80, QImage::Format_ARGB32));
    avatars->pictures.insert(QStringLiteral("502"), picture);
    avatars->center.post(QXAvatarManagerInterface::avatarDownloadedNotification, nullptr,
                         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey, QStringLiteral("502")}});
    auto* cell = dynamic_cast<QXContactsContactTableViewCell*>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->avatar().isNull());
    avatars->center.post(QXAvatarManagerInterface::avatarRemovedNotification, nullptr,
                         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey, QStringLiteral("502")}});
    EXPECT_TRUE(cell->avatar().isNull());
    avatars->center.post(QXAvatarManagerInterface::avatarDownloadedNotification, nullptr,
                         {{QXAvatarManagerInterface::kQXAvatarManagerNotificationUinKey, QStringLiteral("999")}});
}

TEST_F(ContactListScreenTest, LandscapeHidesTheModuleBarAndPortraitShowsItOnlyIfItWasVisible)
{
    module->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::LandscapeLeft, 0.3);
    EXPECT_FALSE(root->barVisible);
    EXPECT_TRUE(root->statusVisible);
    module->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::Portrait, 0.3);
    EXPECT_TRUE(root->barVisible);

    // A header tap that is about to hide the bar is remembered.
    EXPECT_EQ(module->shouldIgnoreHeaderTap(), std::optional<bool>(false));
    root->barVisible = false;
    module->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::LandscapeRight, 0.3);
    const int changes = root->barChanges;
    module->willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation::Portrait, 0.3);
    EXPECT_EQ(root->barChanges, changes);
    EXPECT_FALSE(root->barVisible);
}

TEST_F(ContactListScreenTest, ListDump)
{
    advance(2.0);
    live(502)->setStatusDescription(QStringLiteral("na spacerze"));
    live(504)->setStatusCode(1);
    advance(2.0);
    ui::TestDriver::layout();
    qxtest::expectViewOutline(screen->view(), QStringLiteral("contact_list"));
}

// Stands in for the ads subsystem's banner.
class StandInAd : public QXAdView {
public:
    StandInAd() : QXAdView(QRectF(0, 0, 320, 50), 2) {}
};

class ContactListAdTest : public ContactListTest {
protected:
    void TearDown() override
    {
        QXAdView::setMaker(nullptr);
        ContactListTest::TearDown();
    }
};

TEST_F(ContactListAdTest, ABannerAtTheBottomGivesTheTableABottomInsetOfItsHeight)
{
    QXAdView::setMaker([](const QVariantMap&, int, ui::InterfaceOrientation, QXModuleController*) { return new StandInAd(); });
    showList();
    QXAdView* ad = screen->adView();
    ASSERT_TRUE(ad);
    const QRectF table = screen->tableView()->frame();
    ad->setFrame(QRectF(0, table.bottom() - 50, 320, 50));
    EXPECT_EQ(screen->tableView()->contentInset().bottom, 50);
    ad->setFrame(QRectF(0, table.bottom(), 320, 50));
    EXPECT_EQ(screen->tableView()->contentInset().bottom, 0);
}

class EmptyContactListTest : public ContactListTest {};

TEST_F(EmptyContactListTest, TheLoadingTextThenTheEmptyPictureFadingInOnceThenTheFirstContactRemovesIt)
{
    showList();
    ASSERT_FALSE(manager()->isDataReady());
    ASSERT_TRUE(screen->noContactsView());
    auto* label = dynamic_cast<ui::Label*>(screen->noContactsView()->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Importuję listę kontaktów..."));
    EXPECT_FALSE(screen->tableView()->isScrollEnabled());
    EXPECT_TRUE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());

    ASSERT_TRUE(importAndSettle());
    ASSERT_TRUE(manager()->isDataReady());
    ui::View* overlay = screen->noContactsView();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(dynamic_cast<ui::ImageView*>(overlay->subviews().front()));
    EXPECT_FALSE(screen->didShowSpinner());
    EXPECT_FALSE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    screen->showNoContactsView();
    EXPECT_EQ(screen->noContactsView(), overlay); // not made again, so the fade does not restart

    serverContact(QStringLiteral("501"), QStringLiteral("Ala"));
    ASSERT_TRUE(importAndSettle());
    EXPECT_EQ(screen->noContactsView(), nullptr);
    EXPECT_TRUE(screen->tableView()->isScrollEnabled());
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("Ala")});

    const auto ala = contactNamed(QStringLiteral("Ala"));
    auto remove = std::make_shared<QXContactDeleteOperation>(*ala);

    ASSERT_TRUE(manager()->performCUDOperation(remove));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(screen->contacts().empty());
    ASSERT_TRUE(screen->noContactsView());
    EXPECT_TRUE(dynamic_cast<ui::ImageView*>(screen->noContactsView()->subviews().front()));
}

} // namespace
} // namespace contactlist_test


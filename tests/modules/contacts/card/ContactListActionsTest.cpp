// What the user does from the contact list's rows: taps, the swipe menu, game invitations, the
// favourite star and the add-contact button.
#include "platform/ui/Label.h"
#include "tests/peer/web/WebReply.h"
#include "tests/peer/web/WebServiceFixture.h"
#include "tests/modules/contacts/card/ContactCardTestSupport.h"
#include "tests/modules/contacts/list/ContactListTestSupport.h"

#include "modules/contacts/actions/QXContactListActions.h"
#include "modules/contacts/list/QXContactsContactTableViewCell.h"
#include "modules/contacts/search/QXPublicSearchViewController.h"

#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableViewCell.h"

#include <optional>

namespace contactlist_test {
namespace {

using contacts_test::RecordingApplication;
using contacts_test::RecordingInvitations;
using contacts_test::StandInChatsModule;

// Calls the list's actions directly, on an object made for the test, instead of going through the
// screen's table. The list holds Ala (4321), Bartek (4322) and the user's own contact Ja, all
// placed on the service first and then imported.
class ListActionsTest : public ContactListTest {
protected:
    void SetUp() override
    {
        ContactListTest::SetUp();
        static const bool registered = [] {
            QXModuleController::registerModuleController<StandInChatsModule>();
            return true;
        }();
        (void)registered;
        ui::Application::sharedApplication().setDelegate(recording);
        QXContactInvitations::setMaker([this](const std::shared_ptr<QXContextMutable>&, std::weak_ptr<QXInvitationsAPIDelegate> d) {
            invitations->delegate = std::move(d);
            return invitations;
        });
        QXContactGames::setGraphicsLoadedCheck([this] { return graphicsLoaded; });
        serverContact(QStringLiteral("4321"), QStringLiteral("Ala"));
        serverContact(QStringLiteral("4322"), QStringLiteral("Bartek"));
        serverContact(contacts_test::kOwnNumber, QStringLiteral("Ja"));
        // A failed import ends SetUp here, leaving actions unset. TearDown still runs in that
        // case, which is why it checks the screen and the module before using them.
        ASSERT_TRUE(importAndSettle());
        showList();
        actions = QXContactListActions::initWithList(screen);
    }
    void TearDown() override
    {
        // Whatever a test left open is closed with its cancel button, so that clearing up does not
        // choose one of the offered actions.
        for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        for (ui::ActionSheet* sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        if (screen && screen->presentedViewController())
            screen->dismissModalViewControllerAnimated(false);
        if (module && module->presentedViewController())
            module->dismissModalViewControllerAnimated(false);
        // Let go before the base TearDown, since the actions were made for the screen that the
        // base fixture owns.
        actions.reset();
        QXContactInvitations::setMaker({});
        QXContactGames::setGraphicsLoadedCheck({});
        ContactListTest::TearDown();
    }
    ui::IndexPath rowOf(const QString& name) const
    {
        // A name that is not shown gives row -1, because indexOf finds nothing. Callers have to be
        // sure of the name or check the cell they get.
        return ui::IndexPath::indexPathForRowInSection(shownNames().indexOf(name), 0);
    }
    QXContactsContactTableViewCell* cellOf(const QString& name)
    {
        // Looked up by name on each call, because a re-sort can put another contact in the row.
        // The result is null when the table has no cell there or the cell is of another type.
        return dynamic_cast<QXContactsContactTableViewCell*>(screen->tableView()->cellForRowAtIndexPath(rowOf(name)));
    }
    // A screen may be presented on the list itself or on the module around it. The list's own
    // comes first, and the module is asked only when the list presents nothing and a module
    // exists.
    std::shared_ptr<ui::ViewController> presentedAny() const
    {
        auto shown = screen->presentedViewController();
        return shown || !module ? shown : module->presentedViewController();
    }
    // Finds only screens wrapped in a navigation controller, by the type of the top one. A screen
    // presented bare gives null here and has to be cast from presentedAny() instead.
    template <class T>
    std::shared_ptr<T> presentedScreen() const
    {
        auto shown = presentedAny();
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shown);
        return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
    }

    std::shared_ptr<RecordingApplication> recording = std::make_shared<RecordingApplication>();
    std::shared_ptr<RecordingInvitations> invitations = std::make_shared<RecordingInvitations>();
    std::shared_ptr<QXContactListActions> actions;
    bool graphicsLoaded = false;
};

TEST_F(ListActionsTest, TheOwnContactCannotBeChattedWithAndOffersOnlyItsCard)
{
    actions->tableViewDidSelectRowAtIndexPath(screen->tableView(), rowOf(QStringLiteral("Ja")));
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Nie możesz rozmawiać ze sobą ;-)"));
    EXPECT_TRUE(recording->shown.isEmpty());

    QXTableViewSwipeMenuView* menu = cellOf(QStringLiteral("Ja"))->swipeMenuView();
    EXPECT_TRUE(menu->isButtonAtIndexEnabled(0));
    // Button 0, which opens the card, stays enabled above; the loop covers the buttons at 1, 2 and
    // 3.
    for (int index = 1; index < 4; ++index)
        EXPECT_FALSE(menu->isButtonAtIndexEnabled(index)) << index;
    EXPECT_EQ(menu->hintView()->subviews().front()->alpha(), 0.5);

    // The same call on another contact does reach the recorder, so the empty list above comes from
    // the own contact and not from a recorder that hears nothing.
    actions->tableViewDidSelectRowAtIndexPath(screen->tableView(), rowOf(QStringLiteral("Ala")));
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4321")});
}

TEST_F(ListActionsTest, TheCardButtonOpensTheCardWhichClosesItself)
{
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 0, cellOf(QStringLiteral("Ala")));
    const auto card = presentedScreen<QXContactCardViewController>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->contact()->showName(), QStringLiteral("Ala"));
    EXPECT_EQ(actions->lastSelectedContact(), card->contact());
    EXPECT_FALSE(cellOf(QStringLiteral("Ala"))->swipeMenuView()->isMovedIn()) << "the menu closed";
    // The layout has to run before the outline is compared, so that the views have their final
    // frames.
    ui::TestDriver::layout();
    qxtest::expectViewOutline(presentedAny()->view(), QStringLiteral("contact_card_from_list"));
    card->closeAction();
    qxtest::drainEvents();
    EXPECT_EQ(presentedAny(), nullptr);

    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 7, cellOf(QStringLiteral("Ala")));
    EXPECT_EQ(presentedAny(), nullptr) << "an unknown button only closes the menu";
}

// Follows button 2 through both of its sheets. With a pending invitation the sheet has tag 2 and
// offers withdrawal, even though the graphics are not loaded; once the invitation is gone and the
// graphics are there, the sheet has tag 1 and offers games.
TEST_F(ListActionsTest, APendingInvitationIsOfferedForWithdrawalAndLeavesOnlyWhenConfirmed)
{
    invitations->entries << RecordingInvitations::preGame(QStringLiteral("inv-7"), QStringLiteral("4322"), QStringLiteral("11"));
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Bartek")));
    ui::ActionSheet* sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 2);
    EXPECT_EQ(sheet->title(), QStringLiteral("Statki"));
    ui::TestDriver::pressActionSheetButtonWithTitle(QStringLiteral("Wycofaj zaproszenie"));
    EXPECT_EQ(invitations->calls, QStringList{QStringLiteral("change inv-7 cancelled 1")});
    EXPECT_EQ(invitations->entries.size(), 1) << "kept until the service confirms";
    invitations->answer()->inviteStatusChangedSuccessfully();
    EXPECT_TRUE(invitations->entries.isEmpty());
    EXPECT_TRUE(actions->invitationToCancel().isEmpty());

    graphicsLoaded = true;
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Bartek")));
    sheet = ui::TestDriver::visibleActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), 1);
    // The button's index is not the game's id: pressing the button at 5 asks for game 10.
    ui::TestDriver::pressActionSheetButtonAtIndex(5);
    EXPECT_EQ(invitations->calls.last(), QStringLiteral("invite 4322 10"));
    invitations->answer()->inviteToGameFinishedSuccessfully();
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->message(), QStringLiteral("Zaproszenie do gry wysłano pomyślnie."));
    // As the chat's own alert: no title.
    EXPECT_EQ(ui::TestDriver::visibleAlertView()->title(), QString());
}

// The same tap is made twice with only graphicsLoaded changed between. The first opens no chat;
// the second adds chat_gameId=13, taken from the contact's live state, and shows no sheet, since
// the game is already running.
TEST_F(ListActionsTest, ARunningGameOpensTheChatOnItsGameOnceTheGraphicsArePresent)
{
    live(4321)->setGameId(13);
    live(4321)->setGameState(1);
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Ala")));
    EXPECT_TRUE(recording->shown.isEmpty());
    graphicsLoaded = true;
    actions->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 2, cellOf(QStringLiteral("Ala")));
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4321&chat_gameId=13")});
    EXPECT_EQ(ui::TestDriver::visibleActionSheet(), nullptr);
}

TEST_F(ListActionsTest, TheAddButtonTakesANumberTypedInTheSearchBar)
{
    // The add screen opens in every case; only the number it starts with differs. 2147483648 is
    // one more than the largest signed 32-bit value, so it is not taken over although a qint64
    // could hold it. Text that is no number, and no text at all, give nullopt and not 0.
    const struct {
        const char* text;
        std::optional<qint64> number;
    } cases[] = {{"123456", 123456}, {"abc", std::nullopt}, {"2147483648", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        screen->searchBar()->setText(QString::fromLatin1(c.text));
        actions->addNewContact();
        const auto add = presentedScreen<QXAddContactViewController>();
        ASSERT_TRUE(add) << c.text;
        EXPECT_EQ(add->uin(), c.number) << c.text;
        add->cancelAction();
        qxtest::drainEvents();
        EXPECT_EQ(presentedAny(), nullptr) << c.text;
    }
}


// The same actions reached as the user reaches them: through the list's own table, its search
// results, the stars' touches and the add button.
class ListActionsOnScreenTest : public ListActionsTest {
protected:
    // Bartek away, so below Ala; where a press on his row or on his star lands in the window.
    // None where his row is not there to be aimed at.
    std::optional<QPointF> aimAtBartek(bool onStar)
    {
        // Status 1 puts Bartek below Ala, and refreshing the table applies the order at once
        // instead of waiting for the delayed re-sort. Each case in a loop therefore starts from
        // the same order.
        live(4322)->setStatusCode(1);
        screen->refreshTable();
        QXContactsContactTableViewCell* bartek = cellOf(QStringLiteral("Bartek"));
        // Covers two failures at once: -1 means he is not shown, and 0 means no row is above him,
        // so there would be no other contact to confuse him with.
        if (shownNames().indexOf(QStringLiteral("Bartek")) <= 0 || !bartek || !bartek->favouriteButton())
            return std::nullopt;
        ui::View* aimed = onStar ? static_cast<ui::View*>(bartek->favouriteButton()) : bartek;
        // The star is aimed at in its centre, the row at half its width and 10 below its top edge.
        // Both are in the aimed view's own coordinates until the conversion to the window below.
        const QPointF at = onStar ? aimed->bounds().center() : QPointF(aimed->bounds().width() / 2, 10);
        recording->shown.clear();
        return aimed->convertPointToView(at, window.get());
    }
    // Takes Bartek's star away again, where a case gave it to him.
    void unstarBartek()
    {
        // A tap flips the star, so it may be made only when the star is stored; otherwise it would
        // set one. The wait lets the delayed refresh pass before the next case begins.
        if (storedFavourite(4322)) {
            ui::TestDriver::tap(cellOf(QStringLiteral("Bartek"))->favouriteButton());
            advance(QXContactsViewControllerIndex::kContactPropertiesChangedDelay + 0.1);
        }
        ASSERT_FALSE(storedFavourite(4322));
    }
    // Hides the base version to run the layout first, so that the cells match the current rows
    // after a re-sort or an added contact.
    QXContactsContactTableViewCell* cellOf(const QString& name)
    {
        ui::TestDriver::layout();
        return ListActionsTest::cellOf(name);
    }
    // Reads the manager's contact and not the cell, so a star that only looks selected does not
    // count. The contact must exist, because front() is taken unchecked.
    bool storedFavourite(qint64 uin) { return manager()->contactWithUin(uin).front()->flagFavourite(); }
    void searchFor(const QString& text)
    {
        screen->setSearchActive(true);
        screen->searchBar()->setText(text);
        // The search waits for a pause in the typing, and the results may then need further events
        // to arrive. The text must match at least one contact, or the wait below runs out and
        // fails.
        advance(QXContactsViewControllerIndex::kSearchPause);
        ASSERT_TRUE(qxtest::runUntil([&] {
            qxtest::drainEvents();
            return !screen->filteredContacts().empty();
        }));
    }
};

TEST_F(ListActionsOnScreenTest, TheStarFlipsOnlyWhenReleasedOnItAndTheListResortsAQuarterSecondLater)
{
    const QStringList before = shownNames();
    ui::Button* star = cellOf(QStringLiteral("Bartek"))->favouriteButton();
    ASSERT_TRUE(star);
    const QPointF centre = star->bounds().center();
    const QPointF away = centre + QPointF(0, 300);

    // Pressed, then dragged off it (just outside, or far enough for the table to take the touch
    // over) or cancelled: the star comes back and nothing is stored.
    const struct {
        const char* how;
        QPointF to;
        bool cancel;
    } releases[] = {{"dragged just outside", centre + QPointF(star->bounds().width() + 80, 0), false},
                    {"dragged down the list", away, false},
                    {"cancelled", centre, true}};
    for (const auto& release : releases) {
        ui::TestDriver::touchDown(star, centre);
        EXPECT_TRUE(star->isSelected()) << release.how;
        // The actions remember the pressed row while the finger is down and go back to -1 when the
        // press ends without a release on the star.
        EXPECT_EQ(screen->actions()->rowFavouriteSelected(), before.indexOf(QStringLiteral("Bartek"))) << release.how;
        if (release.cancel) {
            ui::TestDriver::touchCancel(star, centre);
        } else {
            ui::TestDriver::touchMove(star, release.to);
            ui::TestDriver::touchUp(star, release.to);
        }
        EXPECT_FALSE(star->isSelected()) << release.how;
        EXPECT_EQ(screen->actions()->rowFavouriteSelected(), -1) << release.how;
        // Longer than the quarter second after which the list re-sorts, so a change stored by
        // mistake would have shown by now.
        advance(0.3);
        EXPECT_FALSE(storedFavourite(4322)) << release.how;
        EXPECT_EQ(shownNames(), before) << release.how;
    }

    // Released on it: stored at once, the rows move only when the refresh comes.
    ui::TestDriver::tap(cellOf(QStringLiteral("Bartek"))->favouriteButton());
    EXPECT_TRUE(storedFavourite(4322));
    EXPECT_EQ(shownNames(), before);
    // Stops 0.01 before the refresh is due, and the 0.02 that follows ends 0.01 after it. The rows
    // must therefore hold until the delay has passed and move right then.
    advance(QXContactsViewControllerIndex::kContactPropertiesChangedDelay - 0.01);
    EXPECT_EQ(shownNames(), before);
    advance(0.02);
    EXPECT_EQ(shownNames().front(), QStringLiteral("Bartek"));
    EXPECT_TRUE(cellOf(QStringLiteral("Bartek"))->favouriteButton()->isSelected());
    ASSERT_TRUE(settle());
    // The star reaches the service as group 3 among the contact's gids. The sending has to settle
    // first, as the local change is stored before the service hears of it.
    EXPECT_TRUE(service.contactWithQXNumber(contacts_test::kOwnNumber, QStringLiteral("4322"))->gids.contains(3));

    // Released again: unmarked, back in its place, and the service hears it.
    ui::TestDriver::tap(cellOf(QStringLiteral("Bartek"))->favouriteButton());
    advance(QXContactsViewControllerIndex::kContactPropertiesChangedDelay + 0.01);
    EXPECT_EQ(shownNames(), before);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(storedFavourite(4322));
    EXPECT_FALSE(service.contactWithQXNumber(contacts_test::kOwnNumber, QStringLiteral("4322"))->gids.contains(3));
}

// A press belongs to the row pressed: when the rows change between the press and the release
// (a status moves a contact, a contact comes in above), the release acts on the contact pressed
// or on nobody, never on whoever took the row's place.
TEST_F(ListActionsOnScreenTest, RowsChangingUnderAPressNeverHandItToAnotherContact)
{
    const struct {
        const char* what;
        bool onStar;
        bool contactAbove; // else Bartek becomes available and the list re-sorts
    } cases[] = {{"row, a contact comes in above", false, true},
                 {"row, the list re-sorts", false, false},
                 {"star, a contact comes in above", true, true},
                 {"star, the list re-sorts", true, false}};
    // Each added contact takes a fresh number, because the earlier ones stay in the list. The
    // names A4300 and A4301 sort ahead of Ala, so the new row pushes Bartek down while he is
    // pressed.
    qint64 added = 4300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QPointF> aimed = aimAtBartek(c.onStar);
        ASSERT_TRUE(aimed);
        const QPointF inWindow = *aimed;
        const qsizetype row = shownNames().indexOf(QStringLiteral("Bartek"));

        // The touch goes to a point in the window and not to a view. After the rows move, the
        // release at the same point lies over whatever row is there now, which is the situation
        // under test.
        ui::TestDriver::touchDown(window.get(), inWindow);
        if (c.contactAbove) {
            addLocalContact(added, QStringLiteral("A%1").arg(added));
            ++added;
        } else {
            live(4322)->setStatusCode(2);
            advance(QXContactsViewControllerIndex::kMoveContactsDelay + 0.1);
        }
        ui::TestDriver::layout();
        // The case left out is a plain row with a re-sort: there Bartek keeps his place during the
        // press, so his row must not be expected to change.
        if (c.onStar || c.contactAbove) { // a pressed row holds the re-sort back
            ASSERT_NE(shownNames().indexOf(QStringLiteral("Bartek")), row) << "Bartek's place went to another contact";
        }
        ui::TestDriver::touchUp(window.get(), inWindow);
        advance(QXContactsViewControllerIndex::kContactPropertiesChangedDelay + 0.1);

        // An empty list passes too: the press may end in nothing, but a chat that does open has to
        // be Bartek's.
        for (const QString& shown : recording->shown)
            EXPECT_EQ(shown, QStringLiteral("qx-chats:/chat?chat_interlocutors=4322"));
        EXPECT_FALSE(storedFavourite(4321)) << "Ala's star";
        for (qint64 uin = 4300; uin < added; ++uin)
            EXPECT_FALSE(storedFavourite(uin));
        // His own star may have been set by the release, which is allowed, so it is taken away
        // before the next case. The wrapper is needed because a failed assertion inside the helper
        // returns only from the helper.
        ASSERT_NO_FATAL_FAILURE(unstarBartek());
    }
}

// With a mouse the user aims, then presses: a re-sort that falls due between the two while the
// pointer moves over the list waits, so the press acts on the contact aimed at.
TEST_F(ListActionsOnScreenTest, AReSortDueWhileAPressIsOnItsWayLeavesThePressedContactTheOneActedOn)
{
    const struct {
        const char* what;
        bool onStar;
    } cases[] = {{"row", false}, {"star", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QPointF> aimed = aimAtBartek(c.onStar);
        ASSERT_TRUE(aimed);
        const QPointF inWindow = *aimed;

        // Bartek becomes available while the pointer is on its way to his row.
        ui::TestDriver::pointerMove(window.get(), inWindow - QPointF(0, 30));
        live(4322)->setStatusCode(2);
        advance(1.0);
        ui::TestDriver::pointerMove(window.get(), inWindow);
        // Together with the 1.0 above this comes to the re-sort delay plus 0.1, so the re-sort
        // falls due just before the press. The pointer moved again in between, which is what keeps
        // the rows in place.
        advance(QXContactsViewControllerIndex::kMoveContactsDelay - 1.0 + 0.1);
        ui::TestDriver::layout();
        ui::TestDriver::touchDown(window.get(), inWindow);
        ui::TestDriver::touchUp(window.get(), inWindow);

        if (c.onStar) {
            EXPECT_TRUE(storedFavourite(4322));
            EXPECT_TRUE(recording->shown.isEmpty());
        } else {
            EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4322")});
        }
        EXPECT_FALSE(storedFavourite(4321)) << "Ala's star";
        // The re-sort is only put off, not dropped: once the pointer has been still for the rest
        // time, nothing may be pending any more.
        advance(QXContactsViewControllerIndex::kPointerRestBeforeMove + 0.1);
        EXPECT_FALSE(screen->isResortPending()) << "sorted once the pointer rested";
        ASSERT_NO_FATAL_FAILURE(unstarBartek());
        // Takes the pointer off the list, so that it does not hold back the sorting of the next
        // case.
        ui::TestDriver::pointerLeave();
    }
}

TEST_F(ListActionsOnScreenTest, ARefusedChangeShowsTheStoredStarAgainAndTheCardSaysSo)
{
    // While the list is imported the manager takes no change: the import's answer is held
    // back until the checks are done, so a fast loopback answer cannot end it too early.
    // An empty body would be complete with its headers, so the held answer needs bytes.
    peer::WebReply held = peer::WebReply::text(200, QByteArrayLiteral("held"));
    held.stallAfter = 0;
    // Only the own number's contact list path gets the held answer. It keeps the import running
    // for as long as the test needs it.
    service.fixture().route(QString(), QStringLiteral("/contactList/user,%1").arg(contacts_test::kOwnNumber), held);
    manager()->importContactList();
    ASSERT_TRUE(manager()->importInProgress());
    ui::TestDriver::tap(cellOf(QStringLiteral("Ala"))->favouriteButton());
    EXPECT_FALSE(storedFavourite(4321));
    // The tap changes the star's look before the manager refuses, so the cell is checked after the
    // refresh, when it has gone back to the stored value.
    advance(QXContactsViewControllerIndex::kContactPropertiesChangedDelay + 0.01);
    EXPECT_FALSE(cellOf(QStringLiteral("Ala"))->favouriteButton()->isSelected());

    screen->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 0, cellOf(QStringLiteral("Ala")));
    const auto card = presentedScreen<QXContactCardViewController>();
    ASSERT_TRUE(card);
    card->editAction();
    ui::TextField* name = card->dataFieldAtRow(1);
    ASSERT_TRUE(name);
    // Plays an edit in two steps: the card is first asked about replacing the whole old text, and
    // then the field receives the new one. Setting the text alone would leave out the question the
    // card is asked while someone types.
    card->textFieldShouldChangeCharactersInRangeReplacementString(name, ui::Range{0, name->text().size()}, QStringLiteral("Ola"));
    name->setText(QStringLiteral("Ola"));
    card->doneAction();
    ui::AlertView* alert = ui::TestDriver::visibleAlertView();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Nieznany błąd."));
    EXPECT_TRUE(card->editModeEnabled()) << "what was typed stays";
    EXPECT_EQ(manager()->contactWithUin(4321).front()->showName(), QStringLiteral("Ala"));
    EXPECT_TRUE(manager()->importInProgress());
    service.addAccount(contacts_test::kOwnNumber, contacts_test::kToken);
    // Let go only after the checks, since the refusals depend on the import still running.
    // Settling afterwards keeps the import from running on into TearDown.
    service.fixture().releaseStalled();
    ASSERT_TRUE(settle());
}

// Repeats the basic steps through the screen's own table methods and its add button, to show that
// the screen passes them on to its actions. The add screen is left open at the end, and TearDown
// dismisses it.
TEST_F(ListActionsOnScreenTest, RowsOpenTheChatAndTheMenuAndAddButtonOpenTheirScreens)
{
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), rowOf(QStringLiteral("Ala")));
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4321")});

    screen->tableViewDidTapButtonAtIndexForCell(screen->tableView(), 0, cellOf(QStringLiteral("Bartek")));
    const auto card = presentedScreen<QXContactCardViewController>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->contact()->showName(), QStringLiteral("Bartek"));
    card->closeAction();
    qxtest::drainEvents();
    EXPECT_EQ(presentedAny(), nullptr);

    screen->searchBar()->setText(QStringLiteral("123456"));
    screen->addContactButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    const auto add = presentedScreen<QXAddContactViewController>();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->uin(), std::optional<qint64>(123456));
}

TEST_F(ListActionsOnScreenTest, ASearchResultOpensItsChatAndTheLastRowThePublicSearch)
{
    searchFor(QStringLiteral("bar"));
    ui::TableView* results = screen->searchResultsTableView();
    ASSERT_EQ(resultNames(), QStringList{QStringLiteral("Bartek")});
    const ui::IndexPath first = ui::IndexPath::indexPathForRowInSection(0, 0);
    // The table goes on with a selection only if it gets a path back, so the same path has to be
    // returned for a contact row.
    EXPECT_EQ(screen->tableViewWillSelectRowAtIndexPath(results, first), std::optional(first));
    screen->tableViewDidSelectRowAtIndexPath(results, first);
    EXPECT_EQ(recording->shown, QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=4322")});
    EXPECT_FALSE(screen->isSearchActive());

    // Opening the chat ended the search, so it has to be started again before the second part.
    searchFor(QStringLiteral("bar"));
    // Section 0 holds the contacts found, and the row that leads to the public search stands alone
    // in section 1. With one hit the two paths are (0, 0) and (0, 1), written row first.
    const ui::IndexPath last = ui::IndexPath::indexPathForRowInSection(1, 0);
    screen->tableViewWillSelectRowAtIndexPath(results, last);
    screen->tableViewDidSelectRowAtIndexPath(results, last);
    // The search comes up on its own, under its own bar (a navigation bar around it would stand
    // empty above that one).
    const auto search = std::dynamic_pointer_cast<QXPublicSearchViewController>(presentedAny());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->simpleSearchBar()->text(), QStringLiteral("bar")) << "the typed text carried over";
    EXPECT_FALSE(screen->isSearchActive());
    // The single URL is the chat opened in the first part, so the directory row added none.
    EXPECT_EQ(recording->shown.size(), 1) << "no chat for the directory row";
}

} // namespace
} // namespace contactlist_test

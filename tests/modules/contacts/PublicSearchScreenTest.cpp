/*
 * Tests the public search screen from typing to results. People are put into a loopback directory,
 * the screen is opened over a root controller, and the tests work its search bar, rows and
 * buttons. Searches finish on the event loop, so a test calls settleSearch() before it reads
 * results, while whatever must hold during a search is read before that call. Comparing the
 * queries the directory received with the numbers shown tells a missing request from a missing
 * row. The simple mode and the criteria mode share one result list, so the order of steps within a
 * test matters.
 */
#include "tests/modules/contacts/PublicSearchTestSupport.h"

#include "tests/support/TextContrast.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/card/QXContactCardViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"

namespace contacts_test {
namespace {

TEST_F(PublicSearchTest, TypingSearchesFromTheThirdCharacterAndPutsTheTypedNumberFirst)
{
    // The digits in this name let the text search for "123" find a person whose number is a
    // different one.
    addPerson(QStringLiteral("9000"), QStringLiteral("Ala 123"));
    addPerson(QStringLiteral("123"), QStringLiteral("Ola"));
    addPerson(QStringLiteral("9001"), QStringLiteral("Ala"), QStringLiteral("Kraków"));
    open();

    type(QStringLiteral("Al"));
    // Gives a request the chance to go out, so the empty list of queries means that none was sent
    // and not that none has arrived yet.
    qxtest::drainEvents();
    EXPECT_TRUE(directory.searchQueries().isEmpty()) << "two characters send nothing";

    type(QStringLiteral("a"));
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(directory.searchQueries(), QStringList{QStringLiteral("any=Ala&offset=0")});
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("9000"), QStringLiteral("9001")}));
    EXPECT_EQ(screen->simpleNoResultsLabel()->alpha(), 0);

    // Clearing to two characters empties the list without asking.
    erase(1);
    EXPECT_TRUE(screen->publicDirectoryResultsArray().isEmpty());
    EXPECT_EQ(screen->simpleNoResultsLabel()->alpha(), 0);
    EXPECT_EQ(directory.searchQueries().size(), 1);

    // Digits: "any" then "uin"; the person of the number is listed once, first, although
    // "any" found another person before them.
    erase(2);
    type(QStringLiteral("123"));
    ASSERT_TRUE(settleSearch());
    // The first entry is the earlier search for "Ala", so the comparison starts after it. Digits
    // send two queries for one text, and the name query goes first.
    EXPECT_EQ(directory.searchQueries().mid(1), (QStringList{QStringLiteral("any=123&offset=0"), QStringLiteral("offset=0&uin=123")}));
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("123"), QStringLiteral("9000")}));
    // Both indicators must be at rest after a search made of two requests.
    EXPECT_EQ(application->indicator, 0);
    EXPECT_FALSE(screen->simpleViewSearchIndicator()->isAnimating());
}

// The text given to open() is searched without any typing. Afterwards the screen no longer holds
// it as text to fill in, while the search bar keeps showing it.
TEST_F(PublicSearchTest, TheTextHandedOverIsSearchedOnAppearingAndNothingFoundIsSaid)
{
    addPerson(QStringLiteral("9000"), QStringLiteral("Ala"));
    open(QStringLiteral("Zenon"));
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(screen->simpleSearchBar()->text(), QStringLiteral("Zenon"));
    EXPECT_EQ(directory.searchQueries(), QStringList{QStringLiteral("any=Zenon&offset=0")});
    EXPECT_TRUE(screen->publicDirectoryResultsArray().isEmpty());
    EXPECT_EQ(screen->simpleNoResultsLabel()->alpha(), 1);
    EXPECT_TRUE(screen->prepopulateString().isEmpty());
}

// Each theme draws the search in its own colours: light in the day theme, dark at night, its
// "nothing found" readable in both.
TEST_F(PublicSearchTest, TheSearchIsLightByDayAndDarkAtNight)
{
    // An ASSERT returns from the test at once, so the default theme is restored by a destructor,
    // which runs on that way out too.
    struct Day {
        std::shared_ptr<QXThemeManager> theme;
        ~Day() { theme->setActiveTheme(QXThemeManager::kDefaultTheme); }
    } day{themed->theme};
    for (const std::int32_t theme : {QXThemeManager::kDefaultTheme, QXThemeManager::kNightTheme}) {
        SCOPED_TRACE(theme);
        // The theme is switched before the screen is opened, so each round checks a screen built
        // under its own theme.
        themed->theme->setActiveTheme(theme);
        open(QStringLiteral("Zenon"));
        ASSERT_TRUE(settleSearch());
        ui::TestDriver::layout();
        const QColor background = screen->simpleSearchTableView()->backgroundColor().qColor();
        // Lightness runs from 0 to 255, so 128 parts light from dark. Both sides are booleans: the
        // background must be light exactly when the default theme is on.
        EXPECT_EQ(background.lightness() > 128, theme == QXThemeManager::kDefaultTheme) << background.name().toStdString();
        EXPECT_EQ(qxtest::describe(qxtest::faintTexts(screen->view())), QString());
        // Closes this round's screen without animation, so that the next theme opens a new one
        // over the same root.
        root->dismissModalViewControllerAnimated(false);
        qxtest::drainEvents();
    }
}

// Three people with pages of two: the first page shows 9001 and 9002 with the extra row, and a tap
// on that row asks from offset 2, appends 9003 and removes the row.
TEST_F(PublicSearchTest, FurtherPagesAreAppendedWhileSzukajDalejIsThere)
{
    directory.setPageSize(2);
    for (int i = 1; i <= 3; ++i)
        addPerson(QStringLiteral("900%1").arg(i), QStringLiteral("Ala %1").arg(i));
    open();
    type(QStringLiteral("Ala"));
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));
    ASSERT_TRUE(moreRowShown());
    ui::TableView* table = screen->simpleSearchTableView();
    // The table is laid out first so that the cell of the extra row can be there to ask for.
    table->layoutIfNeeded();
    ui::TableViewCell* more = table->cellForRowAtIndexPath(ui::IndexPath(0, 1));
    ASSERT_TRUE(more);
    EXPECT_EQ(more->textLabel()->text(), QStringLiteral("Szukaj dalej"));

    ui::TestDriver::tap(more);
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(directory.searchQueries().last(), QStringLiteral("any=Ala&offset=2"));
    EXPECT_EQ(shownNumbers(), (QStringList{QStringLiteral("9001"), QStringLiteral("9002"), QStringLiteral("9003")}));
    EXPECT_FALSE(moreRowShown());
    EXPECT_EQ(application->indicator, 0);
}

// Number 9001 is already a contact, so its add button is hidden and disabled, while 9002 can be
// added. The form stands on the search screen, which itself stands on the root, so the two ways of
// closing are told apart by what each of them still presents.
TEST_F(PublicSearchTest, AddButtonsOpenTheFormWhichClosesBothOnAddingAndOnlyItselfOnCancel)
{
    addLocalContact(9001, QStringLiteral("Znajoma"));
    addPerson(QStringLiteral("9001"), QStringLiteral("Ala znajoma"));
    addPerson(QStringLiteral("9002"), QStringLiteral("Ala nowa"), QStringLiteral("Łódź"), 22);
    open();
    type(QStringLiteral("Ala"));
    ASSERT_TRUE(settleSearch());
    ASSERT_EQ(shownNumbers(), (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));
    QXContactsContactTableViewCell* known = resultCell(0);
    QXContactsContactTableViewCell* fresh = resultCell(1);
    ASSERT_TRUE(known && fresh);
    EXPECT_TRUE(known->addContactButton()->isHidden());
    EXPECT_FALSE(known->addContactButton()->isEnabled());
    EXPECT_FALSE(fresh->addContactButton()->isHidden());
    EXPECT_EQ(fresh->showName(), QStringLiteral("Ala nowa"));
    // The line is put together from the age and the city, here 22 and "Łódź".
    EXPECT_EQ(fresh->description(), QStringLiteral("22 lat, Łódź"));

    ui::TestDriver::tap(fresh->addContactButton());
    auto form = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(form);
    auto details = std::dynamic_pointer_cast<QXAddContactDetailsViewController>(form->topViewController());
    ASSERT_TRUE(details);
    EXPECT_EQ(details->pubDirAPIContact().uin(), 9002);
    details->cancelAction();
    qxtest::drainEvents();
    EXPECT_FALSE(screen->presentedViewController()) << "cancelling closes only the form";
    EXPECT_EQ(root->presentedViewController(), screen);

    // The cell is asked for again instead of using the raw pointer taken before the form was shown
    // and closed.
    ui::TestDriver::tap(resultCell(1)->addContactButton());
    form = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(form);
    std::dynamic_pointer_cast<QXAddContactDetailsViewController>(form->topViewController())->addAction();
    qxtest::drainEvents();
    // Nothing is left on the root, so the search went together with the form, and the person is
    // now stored as exactly one contact.
    EXPECT_FALSE(root->presentedViewController()) << "adding closes the form and the search";
    EXPECT_EQ(manager()->contactWithUin(9002).size(), 1u);
    ASSERT_TRUE(settle());
}

// A tap on a person's name, in either mode: the card of a contact the user has, the adding form
// for anyone else; closing either comes back to the results.
TEST_F(PublicSearchTest, APersonTappedOpensTheCardOfAContactAndTheFormOfAnyoneElse)
{
    addLocalContact(9001, QStringLiteral("Znajoma"));
    addPerson(QStringLiteral("9001"), QStringLiteral("Kasia znajoma"), QStringLiteral("Łódź"));
    addPerson(QStringLiteral("9002"), QStringLiteral("Kasia nowa"), QStringLiteral("Łódź"));
    // Both modes must lead to the same two rows and react alike, so one body serves them. Each
    // round opens its own screen and closes it at the end.
    for (const bool criteriaMode : {false, true}) {
        SCOPED_TRACE(criteriaMode ? "Kryteria" : "simple");
        open();
        if (criteriaMode) {
            switchToCriteria();
            // The two people share a city as well as a first name, so the criteria search finds
            // the same rows as the text search does.
            ASSERT_TRUE(ui::TestDriver::typeText(criteria()->cityField()->textField(), QStringLiteral("Łódź")));
            ui::TestDriver::tap(criteria()->searchButton());
        } else {
            type(QStringLiteral("Kasia"));
        }
        ASSERT_TRUE(settleSearch());
        ASSERT_EQ(shownNumbers(), (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));

        // The point lies in the left part of the row, so the tap goes to the person and not to the
        // add button.
        ui::TestDriver::tap(resultCell(0), QPointF(80, 15));
        auto shown = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        ASSERT_TRUE(shown) << "nothing opened for a contact";
        const auto card = std::dynamic_pointer_cast<QXContactCardViewController>(shown->topViewController());
        ASSERT_TRUE(card);
        // The card belongs to the tapped contact, so the row led to the right person and not
        // merely to some card.
        EXPECT_EQ(card->contact()->uinString(), QStringLiteral("9001"));
        card->closeAction();
        qxtest::drainEvents();
        EXPECT_FALSE(screen->presentedViewController());

        ui::TestDriver::tap(resultCell(1), QPointF(80, 15));
        shown = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        ASSERT_TRUE(shown) << "nothing opened for a newcomer";
        const auto form = std::dynamic_pointer_cast<QXAddContactDetailsViewController>(shown->topViewController());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->pubDirAPIContact().uin(), 9002);
        form->cancelAction();
        qxtest::drainEvents();
        EXPECT_EQ(root->presentedViewController(), screen);
        root->dismissModalViewControllerAnimated(false);
        qxtest::drainEvents();
    }
}

// Follows one screen through both modes. Each switch clears the text, the criteria and the shared
// results of the side being left, so nothing from an earlier search appears in the other mode.
TEST_F(PublicSearchTest, SwitchingModesEmptiesBothSidesAndEditingCriteriaEmptiesTheResults)
{
    addPerson(QStringLiteral("9001"), QStringLiteral("Ala"), QStringLiteral("Łódź"));
    open();
    type(QStringLiteral("Ala"));
    ASSERT_TRUE(settleSearch());
    ASSERT_FALSE(screen->publicDirectoryResultsArray().isEmpty());
    EXPECT_EQ(screen->modeSwitchTitle(), QStringLiteral("Kryteria"));

    switchToCriteria();
    EXPECT_EQ(screen->modeSwitchTitle(), QStringLiteral("Proste"));
    EXPECT_EQ(screen->currentlyVisibleTableView(), screen->advancedSearchTableView());
    EXPECT_TRUE(screen->simpleSearchBar()->text().isEmpty());
    EXPECT_TRUE(screen->publicDirectoryResultsArray().isEmpty());

    // Empty criteria with "dowolna" and "dowolny" send nothing, and say why.
    const int asked = directory.searchQueries().size();
    ui::TestDriver::tap(criteria()->searchButton());
    // A request sent by mistake would arrive during this turn of the loop, so the unchanged count
    // shows that the button sent nothing.
    qxtest::drainEvents();
    EXPECT_EQ(directory.searchQueries().size(), asked);
    ASSERT_TRUE(qxtest::runUntil([&] { return criteria()->notificationsLabel()->alpha() == 1; })) << "a blank page";
    EXPECT_EQ(criteria()->notificationsLabel()->text(), QStringLiteral("Podaj choć jedno kryterium"));

    ASSERT_TRUE(ui::TestDriver::typeText(criteria()->cityField()->textField(), QStringLiteral("Łódź")));
    ui::TestDriver::tap(criteria()->searchButton());
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(shownNumbers(), QStringList{QStringLiteral("9001")});
    // The city is sent as percent-encoded UTF-8: "Ł" is C5 81, "ó" is C3 B3 and "ź" is C5 BA.
    EXPECT_EQ(directory.searchQueries().last(), QStringLiteral("city=%C5%81%C3%B3d%C5%BA&offset=0"));
    // The results stand at the top under the hint, and the footer lets the one row get there.
    ui::TableView* table = screen->advancedSearchTableView();
    // An offset equal to the height of the form means that the form has scrolled just out of sight
    // above the results.
    EXPECT_EQ(table->contentOffset().y(), QXPublicSearchViewController::kCriteriaViewHeight);
    EXPECT_EQ(screen->hintSectionHeaderViewDescriptionLabel()->alpha(), 1);
    ASSERT_TRUE(table->tableFooterView());
    // The hint, the single row and the footer together fill the table's visible height exactly.
    // The content is then the form plus one full screen, which makes the form's height the
    // furthest offset the table can reach.
    EXPECT_EQ(table->tableFooterView()->frame().height(),
              table->bounds().height() - QXPublicSearchViewController::kRowHeight - QXPublicSearchViewController::kHintHeaderHeight);

    // Entering a criterion again empties the results.
    ui::TestDriver::tap(criteria()->nameField()->textField());
    // The test announces the keyboard itself, with a frame 216 high that ends at 264 + 216 = 480.
    // The results must be gone once the keyboard is on its way, before a character is typed.
    fnd::NotificationCenter::defaultCenter().post(ui::KeyboardWillShowNotification, nullptr,
                                                  {{ui::KeyboardFrameEndUserInfoKey, QRectF(0, 264, 320, 216)}});
    EXPECT_TRUE(screen->publicDirectoryResultsArray().isEmpty());

    // Going back clears the form too, so the city typed above is no longer part of the query.
    screen->modeSwitchButtonPressed();
    qxtest::drainEvents();
    EXPECT_EQ(screen->currentlyVisibleTableView(), screen->simpleSearchTableView());
    EXPECT_TRUE(criteria()->cityField()->text().isEmpty());
    EXPECT_EQ(criteria()->query(), QXPubDirQuery());
}

// The steps build on each other, as each fault is judged by what it does to the list left by the
// step before. Results on screen survive a failure status and a dropped connection, but an answer
// that is not JSON replaces them with nothing found.
TEST_F(PublicSearchTest, DirectoryFaults)
{
    addPerson(QStringLiteral("9001"), QStringLiteral("Ala"));
    open();
    type(QStringLiteral("Ala"));
    ASSERT_TRUE(settleSearch());
    ASSERT_EQ(shownNumbers(), QStringList{QStringLiteral("9001")});

    // A failure status: the alert, and the list keeps what it had.
    directory.setFault(peer::PublicDirectoryService::Fault::FailureStatus);
    // A space changes the text and so starts another search, this time one that fails.
    type(QStringLiteral(" "));
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(alertText(),
              QStringLiteral("|Niestety, tym razem wyszukiwanie znajomych nie powiodło się.\nSpróbuj ponownie."));
    closeAlert();
    EXPECT_EQ(shownNumbers(), QStringList{QStringLiteral("9001")});
    EXPECT_EQ(application->indicator, 0);

    // An answer that is no JSON counts as nothing found.
    directory.setFault(peer::PublicDirectoryService::Fault::NotJson);
    erase(1);
    type(QStringLiteral("x"));
    ASSERT_TRUE(settleSearch());
    EXPECT_TRUE(screen->publicDirectoryResultsArray().isEmpty());
    EXPECT_EQ(screen->simpleNoResultsLabel()->alpha(), 1);

    // A dropped connection: no alert, and the indicator that ran stops: the table's spinner
    // over an empty list, the application's counted one over results.
    using Fault = peer::PublicDirectoryService::Fault;
    // The count covers all the attempts made for one dropped request, so a repeated attempt does
    // not get through and hide the fault.
    directory.setFault(Fault::DropConnection, peer::PublicDirectoryService::kAttemptsPerDroppedRequest);
    erase(1);
    type(QStringLiteral("y"));
    // The list was emptied by the step before, so the table's own spinner runs and the
    // application's count stays at 0.
    EXPECT_TRUE(screen->simpleViewSearchIndicator()->isAnimating());
    EXPECT_EQ(application->indicator, 0);
    ASSERT_TRUE(settleSearch());
    EXPECT_FALSE(screen->simpleViewSearchIndicator()->isAnimating());
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());

    // A good search fills the list again, because the second dropped connection has to hit a list
    // with results in it.
    directory.setFault(Fault::None);
    erase(1);
    ASSERT_TRUE(settleSearch());
    ASSERT_EQ(shownNumbers(), QStringList{QStringLiteral("9001")});
    directory.setFault(Fault::DropConnection, peer::PublicDirectoryService::kAttemptsPerDroppedRequest);
    type(QStringLiteral("z"));
    // Read before the search settles: over existing results the application's count goes up to 1
    // and the table's spinner stays still. The dropped request must bring the count back to 0 and
    // leave the row in place.
    EXPECT_EQ(application->indicator, 1);
    EXPECT_FALSE(screen->simpleViewSearchIndicator()->isAnimating());
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(application->indicator, 0);
    EXPECT_EQ(shownNumbers(), QStringList{QStringLiteral("9001")});
    EXPECT_FALSE(ui::TestDriver::visibleAlertView());
}

// The second search starts over existing results, so it raises the application's count, and
// closing the screen has to give that one back although no answer was awaited.
TEST_F(PublicSearchTest, ClosingWhileSearchingLeavesNoIndicatorBehind)
{
    addPerson(QStringLiteral("9001"), QStringLiteral("Ala"));
    open();
    type(QStringLiteral("Ala"));
    ASSERT_TRUE(settleSearch());
    type(QStringLiteral("n"));
    ASSERT_EQ(application->indicator, 1);

    screen->cancelButtonPressed();
    qxtest::drainEvents();
    EXPECT_FALSE(root->presentedViewController());
    // The weak pointer is taken before the test gives up its own reference. Its expiry shows that
    // neither the root nor the unfinished search still holds the screen.
    const std::weak_ptr<QXPublicSearchViewController> closed = screen;
    screen.reset();
    qxtest::drainEvents();
    EXPECT_TRUE(closed.expired());
    EXPECT_EQ(application->indicator, 0);
}

// The first occurrence of each number stays in its place: 5, 7, 5, 9, 7 becomes 5, 7, 9. Moving 9
// to the top gives 9, 5, 7 with the rest in order, and a number that is not in the list, such as
// 4, changes nothing.
TEST_F(PublicSearchTest, DuplicatesGoAndTheNumberMovesFirst)
{
    const auto person = [](qint64 uin) { return QXPubDirAPIContact::initWithUin(uin); };
    const QList<QXPubDirAPIContact> batch{person(5), person(7), person(5), person(9), person(7)};
    const auto unique = QXPublicSearchViewController::arrayByRemovinDuplicateContactsInArray(batch);
    EXPECT_EQ(unique, (QList<QXPubDirAPIContact>{person(5), person(7), person(9)}));
    EXPECT_EQ(QXPublicSearchViewController::arrayByMovingContactWithUinToTopOfArray(9, unique),
              (QList<QXPubDirAPIContact>{person(9), person(5), person(7)}));
    EXPECT_EQ(QXPublicSearchViewController::arrayByMovingContactWithUinToTopOfArray(4, unique), unique);
}

// Compares four states of one screen in turn: results and nothing found, first in simple mode and
// then in criteria mode. Each outline is taken after its search has settled, so no running
// indicator gets into it.
TEST_F(PublicSearchTest, Outlines)
{
    addPerson(QStringLiteral("9001"), QStringLiteral("Ala"), QStringLiteral("Łódź"), 22, 1);
    addPerson(QStringLiteral("9002"), QStringLiteral("Alicja"));
    open();
    type(QStringLiteral("Ali"));
    ASSERT_TRUE(settleSearch());
    qxtest::expectViewOutline(screen->view(), QStringLiteral("public_search_simple"));
    erase(3);
    type(QStringLiteral("Zen"));
    ASSERT_TRUE(settleSearch());
    qxtest::expectViewOutline(screen->view(), QStringLiteral("public_search_simple_nothing"));

    switchToCriteria();
    ASSERT_TRUE(ui::TestDriver::typeText(criteria()->nameField()->textField(), QStringLiteral("Al")));
    ui::TestDriver::tap(criteria()->searchButton());
    ASSERT_TRUE(settleSearch());
    qxtest::expectViewOutline(screen->view(), QStringLiteral("public_search_criteria"));
    // Goes back into the name field after the results were shown and adds a letter, so that the
    // criteria match nobody and the form's own message appears.
    ui::TestDriver::tap(criteria()->nameField()->textField());
    ASSERT_TRUE(ui::TestDriver::typeText(criteria()->nameField()->textField(), QStringLiteral("z")));
    ui::TestDriver::tap(criteria()->searchButton());
    ASSERT_TRUE(settleSearch());
    EXPECT_EQ(criteria()->notificationsLabel()->alpha(), 1);
    qxtest::expectViewOutline(screen->view(), QStringLiteral("public_search_criteria_nothing"));
}

} // namespace
} // namespace contacts_test

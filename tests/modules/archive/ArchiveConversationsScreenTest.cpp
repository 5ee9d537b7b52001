// The conversations of one interlocutor: the list, its search (own or handed over by the
// index), the deletion of a conversation and opening its messages.
#include "tests/modules/archive/ArchiveScreensTestSupport.h"

#include "modules/archive/QXArchiveViewControllerConversations.h"
#include "modules/archive/messages/QXArchiveModuleController.h"
#include "modules/archive/messages/QXArchiveViewControllerMessages.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchBar.h"

#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "tests/support/TextContrast.h"

#include <QJsonDocument>

#include <initializer_list>

namespace archive_test {
namespace {

using Step = peer::ArchiveService::Step;

// Each test gets its own seeded archive and opens the real index first, so the conversations
// screen sits on the navigation stack as it would for a user. The tests then call the screen's
// table, search and alert handlers directly and spin the event loop until its loaded flags turn
// true.
class ArchiveConversationsScreenTest : public ArchiveScreensTest {
protected:
    void SetUp() override
    {
        ArchiveScreensTest::SetUp();
        // Follows the base set-up and precedes any screen, since tapping a conversation has to
        // bring up the messages screen.
        QXArchiveModuleController::registerModule();
        seed();
        // Gives interlocutor 2001 a third conversation, listed as "e" from 0xe. Its three words
        // let a test search for the last one and see where the sample is cut. The lists expected
        // below, "b", "a", "e", count on it.
        archive.appendToHistory(QStringLiteral("2001"),
                                Archived{0x50, 0xe, 50, QStringLiteral("2001"), QStringLiteral("alpha beta gamma"), 1});
    }
    // The index open on Ala's entry, with the conversations screen pushed over it.
    std::shared_ptr<QXArchiveViewControllerConversations>
    push(const std::optional<QString>& pattern = std::nullopt, const std::optional<QJsonValue>& answer = std::nullopt)
    {
        // Kept in the fixture because some tests compare the top controller with the index or work
        // on its table after the conversations screen has been pushed.
        index = openIndex();
        auto screen = QXArchiveViewControllerConversations::initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitleAndSearchPatternAndSearchData(
            context, QStringLiteral("2001"), 1, QStringLiteral("Ala"), pattern, answer);
        screen->setDelegate(presenter);
        navigation()->pushViewControllerAnimated(screen, false);
        // Asking for the view starts the load, yet the event loop has not run when this returns.
        // Callers can therefore still see the waiting status, and must run the loop until
        // isDataLoaded() before they read the list.
        screen->view();
        return screen;
    }
    // Reduces a source list to its conversation IDs in row order, so one comparison checks both
    // which conversations are shown and how they are sorted.
    static QStringList ids(const QVariantList& list)
    {
        QStringList out;
        for (const QVariant& entry : list)
            out << entry.toMap().value(QStringLiteral("conversationID")).toString();
        return out;
    }
    // Builds a search answer in the shape the screen parses: a "result" holding "conversations"
    // and "attachments", each entry with an ID and its messages. answerNaming({"a"}, {"e"})
    // reports "a" as a message hit and "e" as an attachment hit. The texts are fixed, so a test
    // that checks samples has to bring its own answer.
    static QJsonValue answerNaming(const QStringList& conversations, const QStringList& attachments = {})
    {
        QJsonArray byMessages;
        for (const QString& id : conversations)
            byMessages.append(QJsonObject{{QStringLiteral("conversationID"), id},
                                          {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("content"), QStringLiteral("alpha beta gamma")}}}}});
        QJsonArray byAttachments;
        for (const QString& id : attachments)
            byAttachments.append(QJsonObject{{QStringLiteral("conversationID"), id},
                                             {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("content"), QStringLiteral("plik gamma.txt")}}}}});
        return QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("conversations"), byMessages},
                                                                  {QStringLiteral("attachments"), byAttachments}}}};
    }

    // Null until push() or the test itself opens the index.
    std::shared_ptr<QXArchiveViewControllerIndex> index;
};

TEST_F(ArchiveConversationsScreenTest, ListsTheConversationsAndOpensOneInTheMessagesScreen)
{
    const auto screen = push();
    // Read before the event loop runs, while the request is still pending; the second value of the
    // pair is the spinner.
    EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Trwa wczytywanie..."), true));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    EXPECT_EQ(ids(screen->source()), (QStringList{"b", "a", "e"})) << "the service's order";
    EXPECT_EQ(rowText(screen->tableView(), 0, QXArchiveScreenParts::kRowTitleTag), QStringLiteral("druga rozmowa"));
    ASSERT_TRUE(screen->searchBar());
    EXPECT_EQ(screen->tableView()->tableHeaderView()->bounds().height(), 44);
    ASSERT_TRUE(screen->navigationItem()->leftBarButtonItem()) << "the back button";
    ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem());
    {
        // The back button's line runs down the bar from edge to edge, never below it.
        ui::TestDriver::layout();
        ui::View* back = screen->navigationItem()->leftBarButtonItem()->customView();
        ASSERT_TRUE(back && !back->subviews().empty());
        // The line is found by position, as the last subview of the button's custom view, so a
        // view added after it would be measured in its place.
        ui::View* line = back->subviews().back();
        ui::NavigationBar* bar = navigation()->navigationBar();
        // The line and the bar lie in different views, so both ends are converted to screen points
        // before their heights are compared.
        EXPECT_EQ(ui::TestDriver::screenPoint(line, QPointF(0, 0)).y(), ui::TestDriver::screenPoint(bar, QPointF(0, 0)).y());
        EXPECT_EQ(ui::TestDriver::screenPoint(line, QPointF(0, line->bounds().height())).y(),
                  ui::TestDriver::screenPoint(bar, QPointF(0, bar->bounds().height())).y());
    }

    // Row 1 of "b", "a", "e" is "a", which is the conversation the messages screen must then name.
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), ui::IndexPath(1, 0));
    const auto messages = std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(navigation()->topViewController());
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->conversationId(), QStringLiteral("a"));
    EXPECT_FALSE(messages->isSearchEnabled());
    // The delegate is handed on from screen to screen; without it the close button checked below
    // would have nobody to tell.
    EXPECT_EQ(messages->delegate(), presenter);
    messages->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return messages->isDataLoaded(); }));
    EXPECT_EQ(messages->messages().size(), 2);

    messages->closeButtonPressed();
    EXPECT_EQ(presenter->closed, QList<ui::ViewController*>{messages.get()}) << "Zamknij closes the whole archive";
}

// Under the night theme the rows of the interlocutors and of one interlocutor's conversations
// are dark and every text on them readable.
TEST_F(ArchiveConversationsScreenTest, TheNightThemeKeepsTheRowsDarkAndReadable)
{
    const auto theme = appDelegate_->themeManager();
    // Puts the default theme back when the test ends. A failed ASSERT returns from the function at
    // once, so a plain call at the bottom would be skipped and the night theme could leak into
    // later tests.
    struct Day {
        std::shared_ptr<QXThemeManager> theme;
        ~Day() { theme->setActiveTheme(QXThemeManager::kDefaultTheme); }
    } day{theme};
    // Set before push() so that both screens are built under the night theme.
    theme->setActiveTheme(QXThemeManager::kNightTheme);
    const auto screen = push();
    // The index loads on its own, so both lists are awaited; otherwise row 0 could still be a
    // status row.
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded() && index->isDataLoaded(); }));
    ui::TestDriver::layout();
    for (ui::ViewController* shown : std::initializer_list<ui::ViewController*>{index.get(), screen.get()}) {
        SCOPED_TRACE(shown == index.get() ? "interlocutors" : "conversations");
        ui::TableView* table = shown == index.get() ? index->tableView() : screen->tableView();
        table->reloadData();
        ui::TestDriver::layout();
        ui::TableViewCell* first = table->cellForRowAtIndexPath(ui::IndexPath(0, 0));
        ASSERT_TRUE(first);
        const QColor row = qxtest::dominantColourOf(first, table);
        // Validity is tested first so that a colour that could not be read does not pass as a dark
        // one. Lightness runs from 0 to 255, so 80 is roughly the darkest third.
        EXPECT_TRUE(row.isValid() && row.lightness() < 80) << row.name().toStdString();
        // Comparing a description rather than a count makes a failure print the texts that are too
        // faint.
        EXPECT_EQ(qxtest::describe(qxtest::faintTexts(table)), QString());
    }
}

TEST_F(ArchiveConversationsScreenTest, AnInterlocutorWithoutConversationsShowsBrakRozmow)
{
    index = openIndex();
    // Built by hand instead of through push(), which is tied to interlocutor 2001; nothing is
    // archived for 404.
    const auto screen = QXArchiveViewControllerConversations::initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitle(
        context, QStringLiteral("404"), 1, QStringLiteral("Nikt"));
    navigation()->pushViewControllerAnimated(screen, false);
    screen->view();
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Brak rozmów"), false));
    // The message occupies row 0 as an ordinary cell, so the table's handlers can be called for
    // it. The checks that follow make sure it can be neither deleted nor opened as a conversation.
    EXPECT_EQ(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0))->tag(),
              QXArchiveViewControllerConversations::kStatusRowTag);
    EXPECT_FALSE(screen->tableViewCanEditRowAtIndexPath(screen->tableView(), ui::IndexPath(0, 0)));
    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), ui::IndexPath(0, 0));
    EXPECT_EQ(navigation()->topViewController(), screen);
}

TEST_F(ArchiveConversationsScreenTest, AListThatCannotBeFetchedEndsTheSpinnerWithAnError)
{
    for (const auto fault : {peer::ServiceFault::ServerError, peer::ServiceFault::NoResult, peer::ServiceFault::NotJson}) {
        SCOPED_TRACE(int(fault));
        // The fault has to be in place before push(), because push() starts the request it applies
        // to.
        archive.setFault(Step::ConversationsInfo, fault);
        const auto screen = push();
        ASSERT_TRUE(qxtest::runUntil([&] { return alertSaying(QXArchiveScreenParts::kLoadFailedAlertText) != nullptr; }));
        EXPECT_TRUE(screen->hasLoadFailed());
        EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Nie udało się pobrać danych."), false));
        // An alert left open would satisfy the next round's wait before its own request had
        // failed.
        closeAlerts();
        // Each round opens a new index and screen, so the current ones are dismissed first.
        presenter->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(ArchiveConversationsScreenTest, SearchKeepsTheNamedConversationsNewestFirstAndCancelShowsTheList)
{
    const auto screen = push();
    {
        SCOPED_TRACE("an answer before the list keeps nothing");
        // Hits are matched against the loaded list, and at this point there is none to match. The
        // source stays empty rather than showing conversations known from the answer alone.
        screen->searchInAOLFinishedWithData(answerNaming({"a", "b"}));
        EXPECT_TRUE(screen->source().isEmpty());
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    ui::SearchBar* bar = screen->searchBar();
    // Typed without Polish letters on purpose: the service finds nothing for it, while the
    // screen's own sample code does match it to "Gęślą" in the answer handed over below.
    bar->setText(QStringLiteral("GESLA"));
    screen->searchBarSearchButtonClicked(bar);
    EXPECT_TRUE(screen->isSearchEnabled());
    EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Trwa wyszukiwanie..."), true));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isFilteredDataLoaded(); }));
    EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Nic nie znaleziono"), false))
        << "the service does not fold Polish letters";
    {
        SCOPED_TRACE("the sample folds case and Polish letters; an attachment hit stays");
        // The pattern is still "GESLA". It matches the fourth word of "raz dwa Zażółć Gęślą", and
        // the sample starts one word earlier, giving "Zażółć Gęślą". Conversation "e" has no
        // message hit and is kept for its attachment; "b" is named nowhere and drops out.
        screen->searchInAOLFinishedWithData(QJsonDocument::fromJson(R"({"result":{"conversations":[
            {"conversationID":"a","messages":[{"content":"raz dwa Zażółć Gęślą"}]}],
            "attachments":[{"conversationID":"e","messages":[{"content":"plik"}]}]}})").object());
        EXPECT_EQ(ids(screen->source()), (QStringList{"a", "e"})) << "newest first";
        EXPECT_EQ(screen->source().first().toMap().value(QStringLiteral("messageSample")).toString(),
                  QStringLiteral("Zażółć Gęślą"));
        EXPECT_EQ(rowText(screen->tableView(), 0, QXArchiveScreenParts::kRowSampleTag), QStringLiteral("Zażółć Gęślą"));
    }
    {
        SCOPED_TRACE("a hit in the third word starts at the second");
        bar->setText(QStringLiteral("gamma"));
        screen->searchBarSearchButtonClicked(bar);
        // This wait relies on the new search clearing the loaded flag left by the previous one.
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isFilteredDataLoaded(); }));
        ASSERT_EQ(ids(screen->source()), QStringList{"e"});
        // In "alpha beta gamma" the hit is the third word, so one word of context is kept and
        // "alpha" is cut.
        EXPECT_EQ(screen->source().first().toMap().value(QStringLiteral("messageSample")).toString(), QStringLiteral("beta gamma"));
    }
    {
        SCOPED_TRACE("an answer naming none of the list");
        // "zz" is not in the loaded list, so the hit is dropped instead of producing a row with no
        // conversation behind it.
        screen->searchInAOLFinishedWithData(answerNaming({"zz"}));
        EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Nic nie znaleziono"), false));
    }
    screen->searchBarCancelButtonClicked(bar);
    EXPECT_FALSE(screen->isSearchEnabled());
    // Cancelling brings back the full list in its first order without waiting, so the search must
    // have left the loaded list untouched.
    EXPECT_EQ(ids(screen->source()), (QStringList{"b", "a", "e"}));
}

TEST_F(ArchiveConversationsScreenTest, OpenedWithTheIndexsSearchItShowsItsHitsWithoutASearchBar)
{
    {
        SCOPED_TRACE("pattern and answer");
        // The answer is there from the start but the list is not, so the screen shows the
        // searching status until the list arrives and can be filtered.
        const auto screen = push(QStringLiteral("alpha"), answerNaming({"a"}, {"e"}));
        EXPECT_FALSE(screen->searchBar());
        EXPECT_FALSE(screen->tableView()->tableHeaderView());
        EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Trwa wyszukiwanie..."), true));
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        EXPECT_TRUE(screen->isSearchEnabled());
        // "a" comes from the message hits and "e" from the attachment hits; "b" is in neither and
        // stays out.
        EXPECT_EQ(ids(screen->source()), (QStringList{"a", "e"}));
        screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), ui::IndexPath(0, 0));
        const auto messages = std::dynamic_pointer_cast<QXArchiveViewControllerMessages>(navigation()->topViewController());
        ASSERT_TRUE(messages);
        EXPECT_TRUE(messages->isSearchEnabled());
        // The pattern travels on to the messages screen, so that the search begun on the index
        // continues there.
        EXPECT_EQ(messages->searchPattern(), QStringLiteral("alpha"));
        presenter->dismissModalViewControllerAnimated(false);
    }
    {
        SCOPED_TRACE("a pattern without an answer");
        const auto screen = push(QStringLiteral("alpha"));
        EXPECT_FALSE(screen->searchBar());
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        // With no answer to filter by, the pattern alone must not turn the search on, or the
        // screen would wait for hits or show none.
        EXPECT_FALSE(screen->isSearchEnabled());
        EXPECT_EQ(ids(screen->source()), (QStringList{"b", "a", "e"}));
    }
}

// The module reuses its screen for another interlocutor named by an address: the screen then
// shows that interlocutor as a screen made for the address would, whatever it showed before.
TEST_F(ArchiveConversationsScreenTest, ReusedForAnotherInterlocutorItForgetsTheListAndTheSearchOfTheFirst)
{
    // Both ways into a search are covered because they leave different things behind: one a filled
    // search bar, the other no bar at all.
    struct Case {
        const char* what;
        bool handedOver; // opened with the index's search, else searched on its own bar
    };
    const Case cases[] = {{"its own search", false}, {"the index's search", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto screen = c.handedOver ? push(QStringLiteral("alpha"), answerNaming({"a"}, {"e"})) : push();
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        if (!c.handedOver) {
            screen->searchBar()->setText(QStringLiteral("alpha"));
            screen->searchBarSearchButtonClicked(screen->searchBar());
        }
        // Awaited in both cases so that the reuse below starts from a finished search, with hits,
        // pattern and list all present to be forgotten.
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isFilteredDataLoaded(); }));
        ASSERT_TRUE(screen->isSearchEnabled());

        screen->performActionWithParameters({{QStringLiteral("interlocutorID"), QStringLiteral("ff")},
                                             {QStringLiteral("interlocutorType"), 2},
                                             {QStringLiteral("title"), QStringLiteral("Konferencja")}});
        // These checks run before the event loop does, so the old state has to be gone by the time
        // the action returns, not when the new list arrives.
        EXPECT_FALSE(screen->isSearchEnabled());
        EXPECT_TRUE(screen->cachedSearchPattern().isEmpty());
        EXPECT_FALSE(screen->isDataLoaded());
        EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Trwa wczytywanie..."), true));
        auto* title = dynamic_cast<ui::Label*>(screen->navigationItem()->titleView());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QStringLiteral("Konferencja"));
        // In the handed-over case the screen had no bar until now; it has to be created and set as
        // the table's header. In the other case its old text has to be cleared.
        ASSERT_TRUE(screen->searchBar());
        EXPECT_TRUE(screen->searchBar()->text().isEmpty());
        EXPECT_EQ(screen->tableView()->tableHeaderView()->bounds().height(), 44);
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        // "c" belongs to the second interlocutor; an entry of the first, or a filter still in
        // force, would change this list.
        EXPECT_EQ(ids(screen->source()), QStringList{"c"});
        presenter->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(ArchiveConversationsScreenTest, DeletingAConversationAsksThenReloadsTheList)
{
    const auto screen = push();
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    ui::TableView* table = screen->tableView();
    const QString question = QStringLiteral("Czy chcesz usunąć z Archiwum Online tę rozmowę?");

    // Committing the edit only asks. Nothing is sent until the alert's button 0 is pressed.
    screen->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(0, 0));
    ASSERT_TRUE(alertSaying(question));
    EXPECT_EQ(alertSaying(question)->title(), QStringLiteral("druga rozmowa"));
    EXPECT_EQ(alertSaying(question)->buttonTitleAtIndex(0), QStringLiteral("Usuń"));
    // Button 1 declines: no row gets a spinner and the list still counts as loaded, so no reload
    // was started.
    alertSaying(question)->dismissWithClickedButtonIndexAnimated(1, false);
    EXPECT_FALSE(screen->spinnerIndexPath());
    EXPECT_TRUE(screen->isDataLoaded());

    screen->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(0, 0));
    alertSaying(question)->dismissWithClickedButtonIndexAnimated(0, false);
    // The spinner sits in the row being deleted and is found by its tag in the cell's content
    // view.
    auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(
        table->cellForRowAtIndexPath(ui::IndexPath(0, 0))->contentView()->viewWithTag(QXArchiveViewControllerConversations::kRowSpinnerTag));
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());
    // While one deletion is running the other rows are locked too, so a second one cannot start on
    // a list about to be replaced.
    EXPECT_FALSE(screen->tableViewCanEditRowAtIndexPath(table, ui::IndexPath(1, 0)));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    EXPECT_EQ(ids(screen->source()), (QStringList{"a", "e"}));
    // Starts and stops of the network indicator have to balance, after a success as well as after
    // the failure below.
    EXPECT_EQ(application->indicator, 0);

    // The list is now "a", "e", so this second attempt is aimed at "a", which must survive the
    // refusal.
    archive.setFault(Step::DeleteConversation, peer::ServiceFault::ServerError);
    screen->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(0, 0));
    alertSaying(question)->dismissWithClickedButtonIndexAnimated(0, false);
    const QString failure = QStringLiteral("Nie udało się usunąć rozmowy.");
    ASSERT_TRUE(qxtest::runUntil([&] { return alertSaying(failure) != nullptr; }));
    EXPECT_EQ(ids(screen->source()), (QStringList{"a", "e"}));
    EXPECT_TRUE(screen->tableViewCanEditRowAtIndexPath(table, ui::IndexPath(0, 0))) << "editable again at once";
    EXPECT_EQ(application->indicator, 0);
}

// A deletion whose connection closed before any answer is told as the archive's own list shows
// it: a conversation or an interlocutor listed no more was deleted (the row goes, no alert
// inviting a second try), one still listed was not (the alert, the row kept). The user swipes
// the row, taps its "Usuń" and confirms.
TEST_F(ArchiveConversationsScreenTest, ADeletionWhoseAnswerWasLostIsToldAsTheListShowsIt)
{
    // The cases run in order on one archive and one pair of screens, so each sees what the earlier
    // ones deleted. Conversations come first because the interlocutor cases pop their screen off
    // the stack.
    struct Case {
        const char* name;
        bool conversation; // else an interlocutor, on the index
        // Taken means the service carried out the deletion and the answer was lost; Dropped means
        // the request was lost before it was carried out. To the screen both are a closed
        // connection, which is why it has to consult the list.
        peer::ServiceFault fault;
        bool done;
    };
    const Case cases[] = {
        {"a conversation deleted, its answer lost", true, peer::ServiceFault::Taken, true},
        {"a conversation's deletion lost before the service took it", true, peer::ServiceFault::Dropped, false},
        {"a conversation's deletion refused", true, peer::ServiceFault::ServerError, false},
        {"an interlocutor deleted, its answer lost", false, peer::ServiceFault::Taken, true},
        {"an interlocutor's deletion lost before the service took it", false, peer::ServiceFault::Dropped, false},
    };
    const auto screen = push();
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded() && index->isDataLoaded(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.conversation && navigation()->topViewController() != index) {
            // Shown again, the index reads its list again: the deletion starts once it has.
            const qsizetype read = archive.requestsForRoute(QStringLiteral("interlocutors")).size();
            navigation()->popViewControllerAnimated(false);
            ASSERT_TRUE(qxtest::runUntil([&] {
                return archive.requestsForRoute(QStringLiteral("interlocutors")).size() > read && application->indicator == 0;
            }));
        }
        ui::TableView* table = c.conversation ? screen->tableView() : index->tableView();
        // A function rather than a stored list, because the same source is read before and after
        // the deletion.
        const auto source = [&] { return c.conversation ? screen->source() : index->source(); };
        const QString key = c.conversation ? QStringLiteral("conversationID") : QStringLiteral("interlocutorID");
        const QString failure = c.conversation ? QStringLiteral("Nie udało się usunąć rozmowy.")
                                               : QStringLiteral("Nie udało się usunąć rozmów dla wybranego kontaktu.");
        ASSERT_FALSE(source().isEmpty());
        // Remembered before the deletion, since row 0 may hold another entry afterwards.
        const QString deleted = source().first().toMap().value(key).toString();
        archive.setFault(c.conversation ? Step::DeleteConversation : Step::DeleteInterlocutor, c.fault);

        ui::TestDriver::layout();
        ui::TableViewCell* cell = table->cellForRowAtIndexPath(ui::IndexPath(0, 0));
        ASSERT_TRUE(cell);
        const qreal middle = cell->bounds().height() / 2;
        // Drags 160 points to the left, starting 20 from the right edge; in a row 320 wide that is
        // from 300 to 140.
        ui::TestDriver::swipe(cell, QPointF(cell->bounds().width() - 20, middle), QPointF(cell->bounds().width() - 180, middle));
        ASSERT_TRUE(cell->showingDeleteConfirmation());
        ui::TestDriver::layout();
        ui::TestDriver::tap(cell->deleteConfirmationButton());
        ASSERT_TRUE(qxtest::runUntil([] { return ui::TestDriver::visibleAlertView() != nullptr; }));
        const QString question = ui::TestDriver::visibleAlertView()->message();
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(QStringLiteral("Usuń")));
        // The question has to be off the screen before the outcome is judged, or it would be
        // counted among the alerts when none is expected.
        ASSERT_TRUE(qxtest::runUntil([&] { return !alertMessages().contains(question); }));

        // The outcome may be an alert or a quiet reload, so either ends the wait. For the reload
        // both conditions are needed: the list is loaded and the row's spinner is gone.
        const auto settled = [&] {
            if (alertSaying(failure))
                return true;
            return c.conversation ? screen->isDataLoaded() && !screen->spinnerIndexPath()
                                  : index->isDataLoaded() && !index->spinnerIndexPath();
        };
        ASSERT_TRUE(qxtest::runUntil(settled));
        QStringList listed;
        for (const QVariant& entry : source())
            listed << entry.toMap().value(key).toString();
        if (c.done) {
            // Checked together with the list: the row must be gone and no alert may have been
            // raised, even though the request itself ended in an error.
            EXPECT_EQ(alertMessages(), QStringList()) << "no failure told of a deletion the archive shows done";
            EXPECT_FALSE(listed.contains(deleted)) << listed.join(u',').toStdString();
        } else {
            EXPECT_TRUE(alertSaying(failure));
            EXPECT_TRUE(listed.contains(deleted)) << listed.join(u',').toStdString();
        }
        closeAlerts();
        // Requests still under way are allowed to finish, so that they neither meet the next
        // case's fault nor change the list under its swipe.
        ASSERT_TRUE(qxtest::runUntil([&] { return application->indicator == 0; }));
    }
}

} // namespace
} // namespace archive_test

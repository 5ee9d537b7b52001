// The archive's interlocutor list: its rows and titles, the route parameters' person or
// conference, the archive-wide search and the deletion of an interlocutor.
#include "tests/modules/archive/ArchiveScreensTestSupport.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveSearchHits.h"
#include "modules/archive/QXArchiveTableViewCell.h"
#include "modules/archive/QXArchiveViewControllerConversations.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TestDriver.h"

#include <QJsonDocument>

#include <limits>

namespace archive_test {
namespace {

using Step = peer::ArchiveService::Step;

// Screen opening, status row reading, seeding and alert handling come from the base fixture; the
// helpers here cover what is specific to the list. A test that looks at the loading state calls
// openIndex() itself, because openLoaded() has already run the event loop past it.
class ArchiveIndexListTest : public ArchiveScreensTest {
protected:
    // Runs the event loop until the first answer has been taken in. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value, so after a timeout the test
    // goes on with a screen that is still loading.
    std::shared_ptr<QXArchiveViewControllerIndex> openLoaded(const QVariantMap& parameters = {})
    {
        auto index = openIndex(parameters);
        EXPECT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded(); }));
        return index;
    }
    // Reduces the row maps to their identifiers in row order, so one comparison checks both which
    // entries are there and how they are sorted. An entry without the key yields an empty string
    // rather than being skipped.
    static QStringList ids(const QVariantList& list)
    {
        QStringList out;
        for (const QVariant& entry : list)
            out << entry.toMap().value(QStringLiteral("interlocutorID")).toString();
        return out;
    }
    // Yields null when the top screen is of another kind, for example when the list itself is
    // still on top, so callers assert the result before using it.
    std::shared_ptr<QXArchiveViewControllerConversations> pushed() const
    {
        return std::dynamic_pointer_cast<QXArchiveViewControllerConversations>(navigation()->topViewController());
    }
};

// Nothing is seeded, so the service answers with no interlocutors. The table still has one row
// then, and the delegate methods are called for a row that has no entry in source() behind it.
TEST_F(ArchiveIndexListTest, AnEmptyArchiveShowsOneStatusRowThatCannotBeTouched)
{
    // openIndex() returns before the event loop has run, which leaves the loading text and its
    // turning spinner to be read first. The second half of the status pair is whether the spinner
    // turns.
    const auto index = openIndex();
    ui::TableView* table = index->tableView();
    EXPECT_EQ(status(table), std::make_pair(QStringLiteral("Trwa wczytywanie..."), true));
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded(); }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(status(table), std::make_pair(QStringLiteral("Archiwum jest puste"), false));
    EXPECT_FALSE(index->tableViewCanEditRowAtIndexPath(table, ui::IndexPath(0, 0)));
    index->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath(0, 0));
    EXPECT_EQ(navigation()->topViewController(), index) << "nothing opens";
    EXPECT_EQ(table->cellForRowAtIndexPath(ui::IndexPath(0, 0))->tag(), QXArchiveViewControllerIndex::kStatusRowTag);
}

// The three seeded entries cover three ways to a title: a person's contact name, the joined names
// of a conference's members, and an entry whose title equals its identifier.
TEST_F(ArchiveIndexListTest, RowsAreTitledByTypeAndOnlyTheFirstHasNoTopLine)
{
    seed();
    const auto index = openLoaded();
    ui::TableView* table = index->tableView();
    ASSERT_EQ(ids(index->source()), (QStringList{"2001", "ff", "bot"})) << "the service's order";
    EXPECT_EQ(index->titleForRow(0), QStringLiteral("Ala"));
    EXPECT_EQ(index->titleForRow(1), QStringLiteral("Ala, Bolek")) << "the user's own number left out";
    EXPECT_EQ(index->titleForRow(2), QStringLiteral("bot"));
    EXPECT_EQ(rowText(table, 1, QXArchiveScreenParts::kRowTitleTag), QStringLiteral("Ala, Bolek"));
    // The sample line belongs to search results, so the plain list must leave it empty.
    EXPECT_TRUE(rowText(table, 0, QXArchiveScreenParts::kRowSampleTag).isEmpty());

    const auto theme = QXAppDelegateServices::sharedThemeManager();
    ASSERT_TRUE(theme);
    auto* first = dynamic_cast<QXArchiveTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
    auto* second = dynamic_cast<QXArchiveTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(1, 0)));
    ASSERT_TRUE(first && second);
    // The first row counts as having no top line because that line takes the colour of the bottom
    // lines; from the second row on the real top line colour is used.
    EXPECT_EQ(first->topLineColor().qColor(), theme->colorNamed(kQXThemeArchiveCellBottomLineColor).qColor());
    EXPECT_EQ(second->topLineColor().qColor(), theme->colorNamed(kQXThemeArchiveCellTopLineColor).qColor());
    // Without this check a theme giving both keys the same colour would let the two comparisons
    // above pass whichever key the cell had used.
    EXPECT_NE(theme->colorNamed(kQXThemeArchiveCellBottomLineColor).qColor(),
              theme->colorNamed(kQXThemeArchiveCellTopLineColor).qColor());

    // Selecting a row hands the identifier, the type and the row's title on to the pushed screen.
    // The push is not animated away into a later turn, so the new top screen can be read at once.
    index->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath(0, 0));
    const auto conversations = pushed();
    ASSERT_TRUE(conversations);
    EXPECT_EQ(conversations->interlocutorId(), QStringLiteral("2001"));
    EXPECT_EQ(conversations->interlocutorType(), 1);
    EXPECT_EQ(conversations->navTitle(), QStringLiteral("Ala"));
    EXPECT_TRUE(conversations->backButtonVisible());
}

// The parameters name someone before the list is known, so the choice can only be made once the
// list has loaded. No further wait follows openLoaded(): the push or the alert must have happened
// by the time isDataLoaded() is true.
TEST_F(ArchiveIndexListTest, RouteParametersOpenTheirInterlocutorOnceTheListIsThere)
{
    seed();
    {
        SCOPED_TRACE("conference 255 is the entry ff, keeping its back button");
        // The parameter is a number while conferences are listed under hexadecimal text: 255 is 15
        // * 16 + 15, hence "ff".
        const auto index = openLoaded({{QStringLiteral("conferenceID"), qint64(255)}});
        const auto conversations = pushed();
        ASSERT_TRUE(conversations);
        EXPECT_EQ(conversations->interlocutorId(), QStringLiteral("ff"));
        EXPECT_EQ(conversations->interlocutorType(), 2);
        EXPECT_TRUE(conversations->backButtonVisible());
        // The request is used up by opening the conference. If it stayed set, a later load of the
        // list could open the same conference again.
        EXPECT_FALSE(index->conferenceFromContext());
        // The presenter is shared by the three blocks, so each one takes its archive down before
        // the next presents another.
        presenter->dismissModalViewControllerAnimated(false);
    }
    {
        SCOPED_TRACE("a person opens without a back button");
        // A person's number is matched in decimal, unlike a conference's: 2001 finds the entry
        // "2001". The missing back button sets this route apart from both the conference route and
        // a tapped row.
        openLoaded({{QStringLiteral("interlocutorID"), qint64(2001)}});
        const auto conversations = pushed();
        ASSERT_TRUE(conversations);
        EXPECT_EQ(conversations->interlocutorId(), QStringLiteral("2001"));
        EXPECT_FALSE(conversations->backButtonVisible());
        presenter->dismissModalViewControllerAnimated(false);
    }
    {
        SCOPED_TRACE("a person not in the archive: the alert closes it");
        // 777 is not among the seeded entries, so the list loads normally but there is nobody to
        // open. The list stays on top under the alert, and the request is kept, in contrast to the
        // conference that was found.
        const auto index = openLoaded({{QStringLiteral("interlocutorID"), qint64(777)}});
        const QString message = QStringLiteral("Brak rozmów w archiwum z tą osobą.");
        ASSERT_EQ(alertMessages(), QStringList{message});
        EXPECT_EQ(navigation()->topViewController(), index);
        EXPECT_EQ(index->interlocutorFromContext(), 777) << "still asked for";
        // Closing is tied to dismissing the alert, so the user can read the reason before the
        // archive goes away.
        alertSaying(message)->dismissWithClickedButtonIndexAnimated(0, false);
        EXPECT_EQ(presenter->closed.last(), index.get());
    }
}

// Shown again (opened once more from the toolbox, or back from a conversation), the list reads
// what changed since; a list that cannot be read again keeps the rows it shows, unreported.
TEST_F(ArchiveIndexListTest, ShownAgainTheListIsCurrentOrKeepsItsRows)
{
    seed();
    const auto index = openLoaded();
    ASSERT_EQ(ids(index->source()), (QStringList{"2001", "ff", "bot"}));
    // The entry is added only after the first answer was read, so the screen can learn of it by
    // asking again and in no other way; viewWillAppear() is what makes it ask.
    archive.addInterlocutor(QStringLiteral("2002"), 1);
    index->viewWillAppear(false);
    // Three rows rather than one: a reload does not put the loading status row in place of rows
    // already shown.
    EXPECT_EQ(index->tableView()->numberOfRowsInSection(0), 3) << "the rows stay until the answer";
    // The wait is for the fourth entry itself, which can come only from the second answer.
    ASSERT_TRUE(qxtest::runUntil([&] { return index->source().size() == 4; }));
    EXPECT_TRUE(ids(index->source()).contains(QStringLiteral("2002")));
    EXPECT_EQ(index->tableView()->numberOfRowsInSection(0), 4);

    archive.setFault(Step::Interlocutors, peer::ServiceFault::ServerError);
    // The count is taken before the screen is shown again, so asked + 1 marks the moment the
    // repeated request has reached the service. Without that wait the checks below could pass
    // merely because nothing had been asked yet.
    const auto asked = archive.fixture().requests().size();
    index->viewWillAppear(false);
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().requests().size() == asked + 1; }));
    // The failed answer is let in, as a late answer would be.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    // The same failure on a first load raises an alert and closes the archive. Here there are rows
    // to fall back on, so neither may happen and the four entries stay.
    EXPECT_EQ(ui::TestDriver::visibleAlertView(), nullptr);
    EXPECT_TRUE(presenter->closed.isEmpty());
    EXPECT_EQ(index->source().size(), 4);
}

// On the first load there are no earlier rows to keep, so the failure must reach the user.
TEST_F(ArchiveIndexListTest, AListThatCannotBeLoadedIsReportedAndClosesTheArchive)
{
    archive.setFault(Step::Interlocutors, peer::ServiceFault::ServerError);
    // openLoaded() would wait for data that is not going to arrive as a list, so the screen is
    // opened plainly and the alert is what the test waits for.
    const auto index = openIndex();
    const QString message = QStringLiteral("Nie udało się pobrać danych z archiwum, spróbuj jeszcze raz.");
    ASSERT_TRUE(qxtest::runUntil([&] { return alertSaying(message) != nullptr; }));
    alertSaying(message)->dismissWithClickedButtonIndexAnimated(0, false);
    // Comparing the whole list also proves that the archive asked to be closed exactly once.
    EXPECT_EQ(presenter->closed, QList<ui::ViewController*>{index.get()});
}

// Hits are looked up by the values of the fields named at construction, and the first match in the
// answer wins.
TEST(ArchiveSearchHitsTest, FindsTheFirstElementNamedByTextOrNumber)
{
    // Each element has its own endTime, so that number tells which one was found. The pair "2001"
    // and 1 occurs three times, as text, as a number and among the attachments, to show that order
    // decides between them.
    const auto answer = QJsonDocument::fromJson(R"({"result": {
        "conversations": [{"interlocutorID": "2001", "interlocutorType": 1, "endTime": 1},
                          {"interlocutorID": 2001, "interlocutorType": 1, "endTime": 2},
                          {"interlocutorID": "ff", "interlocutorType": "2", "endTime": 3},
                          {"interlocutorID": true, "interlocutorType": 1, "endTime": 4}],
        "attachments": [{"interlocutorID": "2002", "interlocutorType": 1, "endTime": 5},
                        {"interlocutorID": "2001", "interlocutorType": 1, "endTime": 6}]}})")
                            .object();
    // The values passed to elementFor() line up by position with these names: the identifier
    // first, then the type.
    const QXArchiveSearchHits hits(answer, {QStringLiteral("interlocutorID"), QStringLiteral("interlocutorType")});
    // In the cases both sides may be text or number. {"ff", 2} passes over the first two elements
    // because of their identifier and stops at the third, whose type is the text "2", giving 3.
    // {"2001", 2} matches identifiers but no type, giving 0.
    const struct {
        QVariant id;
        QVariant type;
        qint64 endTime; // 0: none
    } cases[] = {
        {QStringLiteral("2001"), 1, 1},     // the first of the messages, before the attachments
        {qint64(2001), 1.0, 1},             // a listed number matches the text "2001" too
        {QStringLiteral("ff"), 2, 3},       // a listed number matches the text "2"
        {QStringLiteral("FF"), 2, 0},       // texts compare exactly
        {QStringLiteral("2002"), 1, 5},     // only among the attachments
        {QStringLiteral("2001"), 2, 0},
        {QVariant(), 1, 0},
        {QStringLiteral("true"), 1, 0},     // neither text nor number in the answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toString().toStdString() + "/" + c.type.toString().toStdString());
        const auto element = hits.elementFor({c.id, c.type});
        // No element has an endTime of 0, so 0 can stand for "nothing found" without being
        // mistaken for a hit.
        EXPECT_EQ(element ? element->value(QStringLiteral("endTime")).toInteger() : 0, c.endTime);
    }
    // An undefined value in place of an answer has no lists to search; the lookup must come back
    // empty instead of failing.
    EXPECT_FALSE(QXArchiveSearchHits(QJsonValue(QJsonValue::Undefined), {QStringLiteral("conversationID")})
                     .elementFor({QStringLiteral("a")}));
}

// A number in the answer that no 64-bit integer holds names nothing: it never turns into the
// smallest integer and matches whoever is listed under that.
TEST(ArchiveSearchHitsTest, NumbersBeyond64BitsNameNoOne)
{
    // Each number lies outside the range from -2^63 to 2^63 - 1. The last one is the closest case,
    // 2^63 itself, just one above the largest qint64.
    const char* const numbers[] = {"1e19", "-1e19", "1e300", "123456789012345678901234567890", "9223372036854775808"};
    // These are the two ends of the range, the smallest also as text, which is where a careless
    // conversion from a double would land. All five numbers are tried against all three.
    const QVariant listed[] = {QVariant(std::numeric_limits<qint64>::min()), QStringLiteral("-9223372036854775808"),
                               QVariant(std::numeric_limits<qint64>::max())};
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        // The number is put into the text without quotes so that the parser reads a JSON number.
        // In quotes it would be a string, and the conversion under test would not take place.
        const auto answer =
            QJsonDocument::fromJson(QStringLiteral(R"({"result": {"conversations": [{"interlocutorID": %1, "endTime": 1}]}})")
                                        .arg(QLatin1String(number))
                                        .toUtf8())
                .object();
        const QXArchiveSearchHits hits(answer, {QStringLiteral("interlocutorID")});
        for (const QVariant& id : listed)
            EXPECT_FALSE(hits.elementFor({id})) << id.toString().toStdString();
    }
}

// The sample is what a search result shows beneath the title. It keeps one word of context before
// the word that holds the hit and runs on to the end of the text.
TEST(ArchiveSampleTest, TheSampleStartsAtTheWordBeforeTheHit)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* sample;
    };
    // For "mma" the hit lies inside "gamma", so the sample still starts one whole word earlier, at
    // "beta". For "alpha" there is no earlier word and the text stays whole, as it does for "nic",
    // which is not found. "GESLA" finds "gęślą", so case and Polish marks do not count in
    // matching, yet the sample keeps the original spelling.
    const Case cases[] = {
        {"alpha beta gamma delta", "GAMMA", "beta gamma delta"},
        {"alpha beta gamma delta", "alpha", "alpha beta gamma delta"},
        {"alpha beta gamma delta", "beta", "alpha beta gamma delta"},
        {"alpha beta gamma delta", "mma", "beta gamma delta"},
        {"raz dwa Zażółć gęślą", "GESLA", "Zażółć gęślą"},
        {"alpha beta", "nic", "alpha beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.pattern);
        EXPECT_EQ(QXArchiveScreenParts::sampleOfText(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)),
                  QString::fromUtf8(c.sample));
    }
}

// The blocks build on one another: a refused pattern, a real search, an answer handed in directly,
// and cancelling back to the full list, all on one screen.
TEST_F(ArchiveIndexListTest, SearchHitsComeNewestFirstWithAttachmentHitsKept)
{
    seed();
    const auto index = openLoaded();
    ui::SearchBar* bar = index->searchBar();
    {
        SCOPED_TRACE("a refused pattern changes nothing");
        // The double quote makes the pattern unacceptable. The text stays in the bar so that the
        // user can correct it, and the list is not switched to search results.
        bar->setText(QStringLiteral("a\"b"));
        index->searchBarSearchButtonClicked(bar);
        EXPECT_EQ(alertMessages(), QStringList{QXArchiveAPI::kSearchRefusedText});
        // The alert is cleared away here so that it does not linger over the steps that follow.
        closeAlerts();
        EXPECT_EQ(bar->text(), QStringLiteral("a\"b"));
        EXPECT_FALSE(index->isSearchEnabled());
        EXPECT_EQ(ids(index->source()), (QStringList{"2001", "ff", "bot"}));
    }
    {
        SCOPED_TRACE("through the service");
        // The capitals check that case does not matter on the whole way through the service, while
        // the bar keeps the pattern just as it was typed.
        bar->setText(QStringLiteral("PÓŹNIEJ"));
        index->searchBarSearchButtonClicked(bar);
        EXPECT_TRUE(index->isSearchEnabled());
        EXPECT_EQ(bar->text(), QStringLiteral("PÓŹNIEJ"));
        EXPECT_EQ(status(index->tableView()), std::make_pair(QStringLiteral("Trwa wyszukiwanie..."), true));
        // The flag is already true on a screen that has not searched, so this wait has a meaning
        // only after the click above has started a search.
        ASSERT_TRUE(qxtest::runUntil([&] { return index->isFilteredDataLoaded(); }));
        EXPECT_EQ(ids(index->source()), (QStringList{"2001", "ff"}));
        // The hit is the second word, so the one word of context before it makes the sample the
        // whole text.
        EXPECT_EQ(index->source().first().toMap().value(QStringLiteral("messageSample")).toString(),
                  QStringLiteral("rozmowa później"));
        EXPECT_EQ(rowText(index->tableView(), 0, QXArchiveScreenParts::kRowSampleTag), QStringLiteral("rozmowa później"));
    }
    {
        SCOPED_TRACE("newest first whatever the list's order; an attachment hit stays");
        const QByteArray answer = R"({"result":{
            "conversations":[{"interlocutorID":"2001","interlocutorType":1,"endTime":100,"messages":[{"content":"x alpha"}]},
                             {"interlocutorID":"ff","interlocutorType":2,"endTime":900,"messages":[{"content":"alpha"}]}],
            "attachments":[{"interlocutorID":"bot","interlocutorType":3,"endTime":950,"messages":[{"content":"plik alpha.txt"}]},
                           {"interlocutorID":"2001","interlocutorType":1,"endTime":5000,"messages":[{"content":"ignored"}]}]}})";
        // The answer goes straight to the callback, which lets the test choose the end times. 2001
        // is hit at 100 in the messages and at 5000 in an attachment; the messages' hit is kept,
        // so the order is bot at 950, ff at 900 and 2001 at 100. Had 5000 counted, 2001 would come
        // first.
        index->searchInAOLFinishedWithData(QJsonDocument::fromJson(answer).object());
        EXPECT_EQ(ids(index->source()), (QStringList{"bot", "ff", "2001"}));
        EXPECT_EQ(index->source().first().toMap().value(QStringLiteral("lastConversationEndTime")).toLongLong(), 950);
        EXPECT_EQ(index->source().last().toMap().value(QStringLiteral("lastConversationEndTime")).toLongLong(), 100)
            << "the messages' hit counts before the attachments'";
    }
    {
        SCOPED_TRACE("cancel shows the full list");
        // The full list is back in the same call with no wait, so a search must leave the loaded
        // entries untouched.
        index->searchBarCancelButtonClicked(bar);
        EXPECT_FALSE(index->isSearchEnabled());
        EXPECT_TRUE(bar->text().isEmpty());
        EXPECT_EQ(ids(index->source()), (QStringList{"2001", "ff", "bot"}));
    }
}

// Follows one deletion from question to answer, first cancelled, then confirmed, then refused by
// the service. The spinner, the row's touch handling, the block on other deletions and the
// activity indicator must all return to rest at the end of each.
TEST_F(ArchiveIndexListTest, ADeletedRowTurnsItsSpinnerAndBlocksOtherDeletions)
{
    seed();
    const auto index = openLoaded();
    ui::TableView* table = index->tableView();
    // Looks the cell up anew on each call, because after the list has changed the row may be shown
    // by another cell.
    const auto spinnerOf = [&](qsizetype row) {
        ui::TableViewCell* cell = table->cellForRowAtIndexPath(ui::IndexPath(row, 0));
        return dynamic_cast<ui::ActivityIndicatorView*>(cell->contentView()->viewWithTag(QXArchiveViewControllerIndex::kRowSpinnerTag));
    };

    // Row 1 is the conference ff, so the question speaks of a conference; the person in row 0 gets
    // a different wording below.
    index->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(1, 0));
    auto* question = alertSaying(QStringLiteral("Czy chcesz usunąć z Archiwum Online rozmowy w tej konferencji?"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), QStringLiteral("Ala, Bolek"));
    EXPECT_EQ(question->buttonTitleAtIndex(0), QStringLiteral("Usuń"));
    EXPECT_EQ(question->buttonTitleAtIndex(1), QStringLiteral("Anuluj"));
    // Button 1 is "Anuluj" and button 0 is "Usuń", as checked just above, so the indexes used in
    // the rest of the test decide between keeping and deleting.
    question->dismissWithClickedButtonIndexAnimated(1, false);
    EXPECT_FALSE(index->spinnerIndexPath()) << "Anuluj forgets the row";

    index->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(0, 0));
    question = alertSaying(QStringLiteral("Czy chcesz usunąć z Archiwum Online rozmowy z tą osobą?"));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), QStringLiteral("Ala"));
    question->dismissWithClickedButtonIndexAnimated(0, false);
    // These checks run before the event loop turns again, so they see the deletion under way: only
    // the row being deleted spins and refuses touches.
    EXPECT_TRUE(spinnerOf(0)->isAnimating());
    EXPECT_FALSE(table->cellForRowAtIndexPath(ui::IndexPath(0, 0))->isUserInteractionEnabled());
    EXPECT_FALSE(spinnerOf(1)->isAnimating());
    // Row 2 is not the one being deleted. It is refused because a second deletion would need the
    // one remembered spinner row for itself.
    EXPECT_FALSE(index->tableViewCanEditRowAtIndexPath(table, ui::IndexPath(2, 0))) << "one deletion at a time";
    // The indicator is a count, not a flag, so both users of it must give up their share before it
    // reaches 0 below.
    EXPECT_EQ(application->indicator, 2) << "the screen's own and the request's";

    // The flag turning true again has to mean that the list no longer holds the deleted entry,
    // since the identifiers are compared without another wait.
    ASSERT_TRUE(qxtest::runUntil([&] { return index->isDataLoaded(); }));
    EXPECT_EQ(ids(index->source()), (QStringList{"ff", "bot"}));
    EXPECT_FALSE(index->spinnerIndexPath());
    EXPECT_EQ(application->indicator, 0);
    // Row 0 now belongs to ff. Had the spinner or the disabled touches stayed with the row number,
    // they would show on an entry nobody deleted.
    EXPECT_FALSE(spinnerOf(0)->isAnimating());
    EXPECT_TRUE(table->cellForRowAtIndexPath(ui::IndexPath(0, 0))->isUserInteractionEnabled());

    SCOPED_TRACE("a failed deletion keeps the row and allows deletions again");
    // Set only now, so the deletion above succeeds and this one fails. Row 1 has become bot after
    // the removal of 2001, and it is asked about in the wording used for a person.
    archive.setFault(Step::DeleteInterlocutor, peer::ServiceFault::ServerError);
    index->tableViewCommitEditingStyleForRowAtIndexPath(table, ui::TableViewCellEditingStyle::Delete, ui::IndexPath(1, 0));
    alertSaying(QStringLiteral("Czy chcesz usunąć z Archiwum Online rozmowy z tą osobą?"))->dismissWithClickedButtonIndexAnimated(0, false);
    const QString failure = QStringLiteral("Nie udało się usunąć rozmów dla wybranego kontaktu.");
    ASSERT_TRUE(qxtest::runUntil([&] { return alertSaying(failure) != nullptr; }));
    // A refused deletion leaves the same two entries, and with the spinner row forgotten the very
    // same row can be deleted again.
    EXPECT_EQ(ids(index->source()), (QStringList{"ff", "bot"}));
    EXPECT_FALSE(spinnerOf(1)->isAnimating());
    EXPECT_TRUE(index->tableViewCanEditRowAtIndexPath(table, ui::IndexPath(1, 0)));
    EXPECT_EQ(application->indicator, 0);
}

} // namespace
} // namespace archive_test

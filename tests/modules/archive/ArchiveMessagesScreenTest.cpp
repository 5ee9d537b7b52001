// The messages of one archived conversation: message objects and sender lines, the status row,
// and the highlighted hits of a search.
#include "tests/modules/archive/ArchiveScreensTestSupport.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveChatsMessage.h"
#include "modules/archive/messages/QXArchiveViewControllerMessages.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"

#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXProfile.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/LastConversationsService.h"

namespace archive_test {
namespace {

using Attachment = peer::ArchiveService::Attachment;

// Conversation f is prepared so that each of its six messages stands for one special case, and the
// tests refer to them by row number, 0 to 5. Changing their order or texts shifts the expected
// sender lines, highlight ranges and first hits further down.
class ArchiveMessagesScreenTest : public ArchiveScreensTest {
protected:
    // The base has to be set up first, since the archive service filled here belongs to it.
    void SetUp() override
    {
        ArchiveScreensTest::SetUp();
        seed();
        // The fields begin with the message's id, its conversation, its time, its sender, the text
        // and the type. Types 1 and 2 show their text, 3 came by SMS, 4 is one the screen does not
        // know, and 6 is a file with name, size and address. Conversation 0xf is opened under its
        // hexadecimal text, "f".
        archive.setHistory(QStringLiteral("2001"),
                           {Archived{0x60, 0xf, 10, QStringLiteral("2001"), QStringLiteral("Tom &amp; Jerry"), 1},
                            Archived{0x61, 0xf, 11, QStringLiteral("2001"), QStringLiteral("drugi\r\nwiersz Alpha"), 1},
                            Archived{0x62, 0xf, 12, QStringLiteral("2001"), QStringLiteral("trzeci alpha ALPHA"), 2},
                            Archived{0x63, 0xf, 13, QStringLiteral("2001"), QStringLiteral("z telefonu"), 3},
                            Archived{0x64, 0xf, 14, QStringLiteral("2001"), QStringLiteral("alpha nieznany"), 4},
                            Archived{0x65, 0xf, 15, QStringLiteral("2001"), QString(), 6, QStringLiteral("plik.txt"), 1536,
                                     QStringLiteral("drive:/a/plik.txt")}});
        // Attachments find their message by its id: 0x65 is the file's own message and 0x61 the
        // second text. No message has the id 0x99, so that one must not appear anywhere.
        archive.setConversationAttachments(
            0xf, {Attachment{0x65, QStringLiteral("drive:/a/plik.txt"), QStringLiteral("plik.txt"), 1536},
                  Attachment{0x61, QStringLiteral("http://example.pl/"), QString(), 0},
                  Attachment{0x99, QStringLiteral("http://sierota.pl/"), QString(), 0}});
    }
    // The index is opened first because it brings the navigation controller the screen is pushed
    // on. Without a pattern the screen gets its own search bar; with one it opens as the result of
    // a search and has none.
    std::shared_ptr<QXArchiveViewControllerMessages> open(const QString& conversation,
                                                          const std::optional<QString>& pattern = std::nullopt)
    {
        openIndex();
        auto screen = QXArchiveViewControllerMessages::initWithContextAndConversationIDAndTitleAndSearchPattern(
            context, conversation, QStringLiteral("rozmowa"), pattern);
        screen->setDelegate(presenter);
        navigation()->pushViewControllerAnimated(screen, false);
        screen->view();
        return screen;
    }
    // Yields null for the status row or a row without a message cell, so asserting the result also
    // proves that messages are on display.
    static QXChatsBestTableViewCell* cellAt(ui::TableView* table, qsizetype row)
    {
        return dynamic_cast<QXChatsBestTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
    }
};

// No history is set for conversation 77 here, so the service has no messages for it.
TEST_F(ArchiveMessagesScreenTest, AConversationWithoutMessagesShowsBrakWiadomosci)
{
    const auto screen = open(QStringLiteral("77"));
    EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Trwa wczytywanie..."), true));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Brak wiadomości"), false));
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(screen->tableView(), ui::IndexPath(0, 0)), 30);
    // The attachments are asked for even when no messages came, and the data counts as loaded only
    // after both steps.
    EXPECT_EQ(archive.requestsForRoute(QStringLiteral("attachments")).size(), 1) << "messages, then attachments";
}

// The two steps fail differently: without messages there is nothing to show but an error row,
// while missing attachments cost only the attachments. The alert is the same for both.
TEST_F(ArchiveMessagesScreenTest, MessagesOrAttachmentsThatCannotBeFetchedEndTheSpinnerWithAnError)
{
    using Step = peer::ArchiveService::Step;
    const struct {
        Step step;
        peer::ServiceFault fault;
        qsizetype rows;
    } cases[] = {
        {Step::Conversations, peer::ServiceFault::ServerError, 0},
        {Step::Conversations, peer::ServiceFault::NoResult, 0},
        // The messages came: they show, without their attachments.
        {Step::Attachments, peer::ServiceFault::ServerError, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        // The third case needs its messages to arrive, so a failure set for the conversations step
        // in an earlier case must not last beyond it.
        archive.setFault(c.step, c.fault);
        const auto screen = open(QStringLiteral("f"));
        ASSERT_TRUE(qxtest::runUntil([&] { return alertSaying(QXArchiveScreenParts::kLoadFailedAlertText) != nullptr; }));
        // A failed load counts as finished too; otherwise the status row would go on turning its
        // spinner.
        EXPECT_TRUE(screen->isDataLoaded());
        EXPECT_EQ(screen->messages().size(), c.rows);
        // Row 1 is checked because it has exactly one attachment when loading succeeds. Row 4
        // would not do, as a message of unknown type carries an entry of its own.
        if (c.rows == 0)
            EXPECT_EQ(status(screen->tableView()), std::make_pair(QStringLiteral("Nie udało się pobrać danych."), false));
        else
            EXPECT_TRUE(screen->messageForRow(1)->attachments().isEmpty());
        // The next case waits for the same alert text, so an alert left open would end that wait
        // before its own failure had happened.
        closeAlerts();
        presenter->dismissModalViewControllerAnimated(false);
    }
}

TEST_F(ArchiveMessagesScreenTest, RowsShowTheMessagesWithTheirOwnAttachmentsAndSenderRuns)
{
    const auto screen = open(QStringLiteral("f"));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    ASSERT_EQ(screen->messages().size(), 6);
    ASSERT_TRUE(screen->searchBar());

    // The archive delivers the text with HTML entities, and "&amp;" must be one character by the
    // time it reaches the body.
    EXPECT_EQ(screen->messageForRow(0)->body(), QStringLiteral("Tom & Jerry"));
    // The text "alpha nieznany" of the unknown type is not shown. A marker address takes its
    // place, both as the body and as the last attachment.
    const auto unknown = screen->messageForRow(4);
    EXPECT_EQ(unknown->body(), QStringLiteral("qx-unknownmessagetype://"));
    ASSERT_FALSE(unknown->attachments().isEmpty());
    EXPECT_EQ(unknown->attachments().last().toMap().value(QStringLiteral("content")).toString(),
              QStringLiteral("qx-unknownmessagetype://"));
    EXPECT_EQ(screen->messageForRow(1)->attachments().size(), 1);
    // A file message has no text of its own; its body is an address built from the file's details.
    EXPECT_TRUE(screen->messageForRow(5)->body().startsWith(QStringLiteral("qx-archiveedisc://fileName=plik.txt")));
    EXPECT_EQ(screen->messageForRow(5)->timestamp().toSecsSinceEpoch(), 15);
    for (qsizetype row = 0; row < 6; ++row)
        for (const QVariant& attachment : screen->messageForRow(row)->attachments())
            EXPECT_NE(attachment.toMap().value(QStringLiteral("content")).toString(), QStringLiteral("http://sierota.pl/"))
                << "the orphan attachment shows nowhere";

    // All six messages have one sender. Row 0 opens the first run, and row 3 opens another because
    // it came by SMS. Row 4, which did not, still continues that run, so going back from SMS does
    // not start a new one.
    const bool senderLines[] = {true, false, false, true, false, false};
    for (qsizetype row = 0; row < 6; ++row)
        EXPECT_EQ(screen->showsSenderLine(row), senderLines[row]) << "row " << row;

    ui::TableView* table = screen->tableView();
    QXChatsBestTableViewCell* first = cellAt(table, 0);
    QXChatsBestTableViewCell* second = cellAt(table, 1);
    ASSERT_TRUE(first && second);
    // The name is handed only to the cell that shows a sender line, so the cell in row 1 gets an
    // empty one despite having the same sender.
    EXPECT_EQ(first->interlocutorShowName(), QStringLiteral("Ala"));
    EXPECT_TRUE(second->interlocutorShowName().isEmpty());
    EXPECT_FALSE(first->me());
    EXPECT_TRUE(first->message()->acked());
    EXPECT_TRUE(first->highlightedTextRanges().isEmpty());
    const auto sms = cellAt(table, 3);
    ASSERT_TRUE(sms);
    EXPECT_TRUE(sms->viaSMS());
}

// In a conference every member is named: a contact by the contact list, a member of a
// conference the chats know as its chat names it, anybody else as the generic participant;
// a run of texts is one member's, even when two members bear one name.
TEST_F(ArchiveMessagesScreenTest, AConferencesMembersAreNamedAndEachSpeaksInHisOwnRun)
{
    // The current makers are copied, extended by two and set back, so those already registered
    // stay. This comes before the context is asked for its messages controller below.
    QXContextMemberMakers makers = QXContextMutable::memberMakers();
    QXMessagesController::registerMemberMaker(makers);
    QXChatsInterlocutorContactManager::registerMemberMaker(makers);
    QXContextMutable::setMemberMakers(makers);
    // This conference is known to the chats as "ee" and is not the archived one, ff. It is there
    // only so that 3005 has a name from a chat, while 3003 and 3004 have none from anywhere.
    context->messagesController()->setConferenceForIdString(
        QXConference::conferenceWithUsersAndProperties({{kOwnNumberText().toLongLong(), 1}, {3005, 1}}, {}),
        QStringLiteral("ee"));
    const auto said = [](quint64 id, const char* sender) {
        return Archived{id, 0x77, qint64(id), QString::fromLatin1(sender), QStringLiteral("tekst"), 1, {}, 0, {}, 2};
    };
    // The user's own message has the smallest id and time, 0x70, but is placed fourth in the
    // history and expected in row 3. The rows therefore follow the order of the service's answer.
    Archived own = said(0x70, "");
    own.senderId = kOwnNumberText();
    own.senderType = 1;
    archive.setHistory(QStringLiteral("ff"), {said(0x71, "2001"), said(0x72, "2002"), said(0x73, "2002"), own,
                                              said(0x74, "3003"), said(0x75, "3004"), said(0x76, "3005")});
    const auto screen = open(QStringLiteral("77"));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    ASSERT_EQ(screen->messages().size(), 7);
    // Rows 1 and 2 are the same member, so the second has no sender line. Rows 4 and 5 share the
    // generic name but come from 3003 and 3004, so both have one: runs are told apart by sender,
    // not by the name shown.
    const struct {
        QString name;
        bool senderLine;
    } rows[] = {
        {QStringLiteral("Ala"), true},
        {QStringLiteral("Bolek"), true},
        {QStringLiteral("Bolek"), false},
        {profile->name(), true},
        {QStringLiteral("Uczestnik konferencji"), true},
        {QStringLiteral("Uczestnik konferencji"), true},
        {QStringLiteral("3005"), true},
    };
    for (qsizetype row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen->messages().at(row).toMap().value(QStringLiteral("senderName")).toString(), rows[row].name);
        EXPECT_EQ(screen->showsSenderLine(row), rows[row].senderLine);
        // Seven rows may not fit on the screen, and a table has cells only for the rows in view,
        // so each row is scrolled there before its cell is read.
        screen->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(row, 0),
                                                                           ui::TableViewScrollPosition::Middle, false);
        QXChatsBestTableViewCell* cell = cellAt(screen->tableView(), row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->interlocutorShowName(), rows[row].senderLine ? rows[row].name : QString());
    }
}

// Ranges are pairs of start and length that the cell applies to its text, so they must count
// characters the way the shown text does.
TEST(ArchiveHighlightTest, HitsAreRangesInTheSimplifiedBodyWithCrlfAsOne)
{
    struct Case {
        const char* body;
        const char* pattern;
        QList<ui::Range> ranges;
    };
    // In "a\r\nb alpha" the line break counts as one, which puts "alpha" at 4 instead of 5. In
    // "aaa" the search goes on after the first hit, at 2, where one letter is too short for "aa".
    // "Żółw i żółw" matches without its Polish marks at 0 and 7, each hit keeping its length of 4.
    const Case cases[] = {
        {"a\r\nb alpha", "ALPHA", {{4, 5}}},
        {"alpha alpha", "alpha", {{0, 5}, {6, 5}}},
        {"aaa", "aa", {{0, 2}}},
        {"Żółw i żółw", "ZOLW", {{0, 4}, {7, 4}}},
        {"alpha", "()", {}},
        {"alpha", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body + std::string(" / ") + c.pattern);
        // highlightRanges() takes a pattern that is already simplified. "()" becomes empty that
        // way, and an empty pattern must give no ranges rather than match everywhere.
        const QString pattern = QXArchiveAPI::simplifyPattern(QString::fromUtf8(c.pattern));
        EXPECT_EQ(QXArchiveViewControllerMessages::highlightRanges(QString::fromUtf8(c.body), pattern), c.ranges);
    }
}

// Runs the demo's own data through the screen, so a change to the demo history or to the way file
// messages are recognised shows up here.
TEST_F(ArchiveMessagesScreenTest, TheDemosArchivedFilesShowAsTheirFiles)
{
    // The demo's second contact sent files in its older conversations.
    peer::LastConversationsService lastConversations{kOwnNumberText(), contacts_test::kToken};
    peer::DemoHistory(archive, lastConversations, kOwnNumberText()).seed({2001, 2002, 2003}, 2'000'000'000);
    QList<quint64> conversations;
    // The conversations are picked out of the seeded history by the type of file messages, so the
    // test does not depend on the numbers the demo gives them.
    for (const Archived& m : archive.history(QStringLiteral("2002")))
        if (m.messageType == 6)
            conversations << m.conversation;
    // With no such conversation the loop below would not run at all and the test would pass
    // without checking anything.
    ASSERT_FALSE(conversations.isEmpty());
    for (const quint64 conversation : conversations) {
        SCOPED_TRACE(conversation);
        // Screens are opened by the conversation's number in hexadecimal, as with "f" for 0xf.
        const auto screen = open(QString::number(conversation, 16));
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        qsizetype files = 0;
        for (qsizetype row = 0; row < screen->messages().size(); ++row) {
            const QString body = screen->messageForRow(row)->body();
            if (!body.startsWith(QStringLiteral("qx-archiveedisc://")))
                continue;
            ++files;
            QXChatsBestTableViewCell* cell = cellAt(screen->tableView(), row);
            ASSERT_TRUE(cell);
            // Only visible link views are collected, because a cell may keep a hidden one that
            // draws nothing.
            std::vector<QXChatsLinkView*> links;
            for (ui::View* view : cell->contentView()->subviews())
                if (auto* link = dynamic_cast<QXChatsLinkView*>(view); link && !link->isHidden())
                    links.push_back(link);
            ASSERT_EQ(links.size(), 1u) << "drawn as the file, not as its link's text";
            // The link view must carry the full address from the body, as that address holds the
            // file's details.
            EXPECT_EQ(links.front()->link(), body);
        }
        // Also catches a body that has lost its file address, in which case each row would have
        // been skipped above.
        EXPECT_EQ(files, 1);
        navigation()->popViewControllerAnimated(false);
    }
}

// The pattern is handed over when the screen is made, so the highlights must be there as soon as
// the data is loaded, without a click on any bar.
TEST_F(ArchiveMessagesScreenTest, OpenedFromASearchItHighlightsEveryHitAndFindsTheFirst)
{
    const auto screen = open(QStringLiteral("f"), QStringLiteral("alpha"));
    EXPECT_FALSE(screen->searchBar());
    EXPECT_FALSE(screen->tableView()->tableHeaderView());
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    ui::TableView* table = screen->tableView();
    ASSERT_TRUE(cellAt(table, 2));
    // Row 0, "Tom & Jerry", has no hit, so the first one is in row 1.
    EXPECT_EQ(screen->firstSearchOccur(), ui::IndexPath(1, 0));
    // "drugi" takes 0 to 4, the line break counts as one at 5, "wiersz" takes 6 to 11 and the
    // space 12, so "Alpha" starts at 13. In row 2 both spellings are hit, at 7 and at 13.
    EXPECT_EQ(cellAt(table, 1)->highlightedTextRanges(), (QList<ui::Range>{{13, 5}}));
    EXPECT_EQ(cellAt(table, 2)->highlightedTextRanges(), (QList<ui::Range>{{7, 5}, {13, 5}}));
    EXPECT_TRUE(cellAt(table, 0)->highlightedTextRanges().isEmpty());
    EXPECT_TRUE(cellAt(table, 4)->highlightedTextRanges().isEmpty()) << "an unknown type shows no text of its own";
}

// Three searches follow on the same bar and rows: one with a hit, one whose pattern becomes empty,
// and the cancel. Each must undo what the one before it left in the cells.
TEST_F(ArchiveMessagesScreenTest, ItsOwnSearchHighlightsAndCancelClearsTheHighlights)
{
    const auto screen = open(QStringLiteral("f"));
    ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
    ui::SearchBar* bar = screen->searchBar();
    bar->setText(QStringLiteral("(Jerry)"));
    screen->searchBarSearchButtonClicked(bar);
    // The bar is rewritten to the simplified pattern, so the user sees what was really searched
    // for.
    EXPECT_EQ(bar->text(), QStringLiteral("Jerry"));
    EXPECT_TRUE(screen->isSearchEnabled());
    ui::TableView* table = screen->tableView();
    ASSERT_TRUE(cellAt(table, 0));
    EXPECT_EQ(screen->firstSearchOccur(), ui::IndexPath(0, 0));
    // Counted in the decoded text "Tom & Jerry", where "Jerry" starts at 6; with "&amp;" still in
    // place it would be 10.
    EXPECT_EQ(cellAt(table, 0)->highlightedTextRanges(), (QList<ui::Range>{{6, 5}}));

    // The brackets are dropped and nothing remains. The earlier hit must go as well, or row 0
    // would stay marked for a pattern no longer in use.
    bar->setText(QStringLiteral("()"));
    screen->searchBarSearchButtonClicked(bar);
    ASSERT_TRUE(cellAt(table, 0));
    EXPECT_FALSE(screen->firstSearchOccur()) << "an empty pattern finds nothing";
    EXPECT_TRUE(cellAt(table, 0)->highlightedTextRanges().isEmpty());

    screen->searchBarCancelButtonClicked(bar);
    EXPECT_FALSE(screen->isSearchEnabled());
    EXPECT_TRUE(bar->text().isEmpty());
    ASSERT_TRUE(cellAt(table, 1));
    EXPECT_TRUE(cellAt(table, 1)->highlightedTextRanges().isEmpty());
}

// The module reuses its screen for another conversation named by an address: the screen then
// shows that conversation as a screen made for the address would, whatever it showed before.
TEST_F(ArchiveMessagesScreenTest, ReusedForAnotherConversationItForgetsTheRowsAndTheSearchOfTheFirst)
{
    struct Case {
        const char* what;
        std::optional<QString> pattern; // handed over, else searched on its own bar
    };
    // The two ways a pattern gets into the screen are tried separately, since a reused screen must
    // forget both.
    const Case cases[] = {{"its own search", std::nullopt}, {"a search handed over", QStringLiteral("alpha")}};
    // The text contains "alpha" so that a pattern left over from the first conversation would show
    // as a highlight, and it has four lines so that a row height left over would be too small.
    const QString kFourLines = QStringLiteral("raz\ndwa\ntrzy alpha\ncztery");
    archive.setHistory(QStringLiteral("2002"), {Archived{0x70, 0x77, 20, QStringLiteral("2002"), kFourLines, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto screen = open(QStringLiteral("f"), c.pattern);
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        // A screen opened with a pattern has no search bar, so only the other case may search on
        // it.
        if (!c.pattern) {
            screen->searchBar()->setText(QStringLiteral("alpha"));
            screen->searchBarSearchButtonClicked(screen->searchBar());
        }
        ui::TableView* table = screen->tableView();
        ASSERT_TRUE(cellAt(table, 1));
        // The first search must really have left highlights; otherwise finding none after the
        // reuse would prove nothing.
        ASSERT_FALSE(cellAt(table, 1)->highlightedTextRanges().isEmpty());
        // Row 0 of the first conversation is a single line. The new conversation's only message
        // gets the same index path, so a height remembered by row would be returned for it.
        const qreal oneLine = screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath(0, 0));

        screen->performActionWithParameters({{QStringLiteral("conversationID"), QStringLiteral("77")},
                                             {QStringLiteral("title"), QStringLiteral("Bolek")}});
        // Checked before the event loop runs: the old rows and the search go at once, not when the
        // new answer arrives, so the first conversation never shows under the new title.
        EXPECT_FALSE(screen->isDataLoaded());
        EXPECT_FALSE(screen->isSearchEnabled());
        EXPECT_FALSE(screen->firstSearchOccur());
        EXPECT_EQ(status(table), std::make_pair(QStringLiteral("Trwa wczytywanie..."), true));
        auto* title = dynamic_cast<ui::Label*>(screen->navigationItem()->titleView());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), QStringLiteral("Bolek"));
        // In the second case the screen had no bar before. Opened for an address it needs one, as
        // a screen made without a pattern would have, and it must be empty.
        ASSERT_TRUE(screen->searchBar());
        EXPECT_TRUE(screen->searchBar()->text().isEmpty());
        ASSERT_TRUE(qxtest::runUntil([&] { return screen->isDataLoaded(); }));
        ASSERT_EQ(screen->messages().size(), 1);
        ASSERT_TRUE(cellAt(table, 0));
        EXPECT_EQ(screen->messageForRow(0)->body(), kFourLines);
        EXPECT_TRUE(cellAt(table, 0)->highlightedTextRanges().isEmpty());
        EXPECT_GT(screen->tableViewHeightForRowAtIndexPath(table, ui::IndexPath(0, 0)), oneLine)
            << "sized for its own four lines, not as the first conversation's row was";
        presenter->dismissModalViewControllerAnimated(false);
    }
}

} // namespace
} // namespace archive_test

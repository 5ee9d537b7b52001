// One chat page against the loopback archive: the typing line on the test clock, pull-to-load
// with its threshold and references, the merge of older history and the forced reload.
#include "tests/modules/chatlist/ChatListTestSupport.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/page/QXChatsActiveChatView.h"
#include "modules/chats/page/QXChatsActiveChatViewOwner.h"

#include "platform/store/Context.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/LastConversationsService.h"

#include <QSet>

#include <chrono>

namespace chatlist_test {
namespace {

// Used on both sides: the archive peer is built with it and the profile is given it in SetUp.
const QString kArchiveToken = QStringLiteral("archive-token");

// Takes the chat screen's part: it counts the scroll updates the page asks for and tells, from a
// set the test fills, which texts this run still awaits an acknowledgement for. The set holds
// plain pointers, so a test must keep those messages alive.
class RecordingOwner : public QXChatsActiveChatViewOwner {
public:
    explicit RecordingOwner(std::shared_ptr<QXContextMutable> context) : context_(std::move(context)) {}
    void updateScrollInChatView(QXChatsActiveChatView*) override { ++updates; }
    std::shared_ptr<QXContextMutable> context() override { return context_; }
    bool isAwaitingAcknowledgement(const QXChatsMessage& message) override { return awaited.contains(&message); }
    int updates = 0;
    QSet<const QXChatsMessage*> awaited;

private:
    std::shared_ptr<QXContextMutable> context_;
};

using Archived = peer::ArchiveService::ArchivedMessage;

class ChatPageTest : public ChatListTest {
protected:
    void SetUp() override
    {
        ChatListTest::SetUp();
        // The address is set before signing in, so that archive requests go to the loopback peer.
        // The archive setting below has to be on as well: with it off, a forced reload sends
        // nothing.
        configurationService.setAPIURL(QStringLiteral("archive"), archive.baseURL().toString());
        signIn();
        profile->setAccessToken(kArchiveToken);
        preferences->setArchiveMessages(true);
        owner = std::make_shared<RecordingOwner>(context);
        page = new QXChatsActiveChatView(QRectF(0, 0, 320, 400), 0, owner);
        window->addSubview(page);
        chat = chatWith(kAla);
    }
    void TearDown() override
    {
        // The page shows the list, so it is deleted before the base teardown lets that list go.
        delete page;
        ChatListTest::TearDown();
    }
    // The page shows the chat's list.
    void show()
    {
        // Each call builds a fresh list from what the chat holds, and the layout pass gives the
        // table its rows before a test measures anything.
        makeList(chat);
        page->setDataSource(list);
        page->tableView()->layoutIfNeeded();
    }
    // `count` stored messages of Ala, read, with archive ids from `firstId` on.
    void storeMessages(int count, quint64 firstId = 0)
    {
        // Texts come a second apart, oldest first. Ids are kept in decimal, so 0x300 is stored as
        // "768", and conversation "17" is the 0x11 that history() uses. With `firstId` 0 the texts
        // carry no id, and a load then goes out without a reference.
        for (int i = 0; i < count; ++i) {
            const auto made = message(chat, kAla, QStringLiteral("zapisana %1").arg(i), true, i);
            if (firstId) {
                made->setMessageId(QString::number(firstId + quint64(i)));
                made->setConversationId(QStringLiteral("17"));
            }
        }
    }
    // An archive history of Ala: ids from `firstId`, one conversation.
    static QList<Archived> history(int count, quint64 firstId, qint64 firstTime = 1'300'000'000)
    {
        // Oldest first and a second apart, so a larger index means a newer text and a larger id.
        // The latest twenty of 30 thus start at "archiwum 10".
        QList<Archived> out;
        for (int i = 0; i < count; ++i)
            out << Archived{firstId + quint64(i), 0x11, firstTime + i, QString::number(kAla), QStringLiteral("archiwum %1").arg(i), 1, {}, 0, {}};
        return out;
    }
    bool answered(qsizetype requests)
    {
        // `requests` counts from the start of the test, not since the last call. The page must be
        // idle too, because a request is counted before its answer has been merged.
        return qxtest::runUntil([&] { return archive.lastMessagesRequests().size() == requests && !page->isLoadingFromAOL(); });
    }
    QStringList bodies() const
    {
        QStringList out;
        for (const auto& m : list->messages())
            out << m->body();
        return out;
    }
    void pullBy(qreal distance)
    {
        // A negative offset is what dragging the table down past its top gives; the pull line is
        // then updated by hand, as no real scrolling takes place.
        page->setLoadFromAOLViewYWithDistanceToBottom(0);
        page->tableView()->setContentOffset(QPointF(0, -distance));
        page->updateLoadFromAOLView();
    }

    peer::ArchiveService archive{QString::number(kOwn), kArchiveToken};
    std::shared_ptr<RecordingOwner> owner;
    QXChatsActiveChatView* page = nullptr;
    std::shared_ptr<QXChatsChat> chat;
};

TEST_F(ChatPageTest, TypingLineStaysOneLineAndGoesThreeSecondsAfterTheLastNotice)
{
    show();
    page->setTypingIndicatorVisibleAnimatedWithShowName(true, false, QStringLiteral("Ala"));
    ASSERT_TRUE(page->typingLabel());
    EXPECT_EQ(page->typingLabel()->text(), QStringLiteral("Ala pisze..."));
    // The second notice comes at 2 s and keeps the first name, but starts the three seconds anew:
    // at 4.9 s the line still stands, at 5.1 s it is gone together with the table's footer.
    // Without the restart it would have gone at 3 s.
    clock->advance(std::chrono::seconds(2));
    qxtest::drainEvents();
    page->setTypingIndicatorVisibleAnimatedWithShowName(true, false, QStringLiteral("Inna"));
    EXPECT_EQ(page->typingLabel()->text(), QStringLiteral("Ala pisze..."));
    clock->advance(std::chrono::milliseconds(2900));
    qxtest::drainEvents();
    EXPECT_TRUE(page->typingLabel());
    clock->advance(std::chrono::milliseconds(200));
    qxtest::drainEvents();
    EXPECT_FALSE(page->typingLabel());
    EXPECT_FALSE(page->tableView()->tableFooterView());
}

TEST_F(ChatPageTest, TypingLineRevealsItselfOnlyToAReaderAtTheEnd)
{
    storeMessages(40);
    show();
    auto* table = page->tableView();
    // The rows must be taller than the 400 point table, or there would be no end for the reader to
    // be away from.
    ASSERT_GT(table->contentSize().height(), 400);
    table->setContentOffset(QPointF(0, 0));
    page->setTypingIndicatorVisibleAnimatedWithShowName(true, false, QStringLiteral("Ala"));
    EXPECT_EQ(table->contentOffset().y(), 0);

    // Taken away first, so that the next notice puts up a new line instead of prolonging this one.
    page->setTypingIndicatorVisibleAnimatedWithShowName(false, false, QString());
    list->tableViewScrollToLatestMessageAnimated(table, false);
    // Content height less table height is the last full screen, so the reader is at the end. The
    // new line makes the content taller, and following it means a larger offset.
    table->setContentOffset(QPointF(0, table->contentSize().height() - table->frame().height()));
    const qreal atEnd = table->contentOffset().y();
    const int updatesBefore = owner->updates;
    page->setTypingIndicatorVisibleAnimatedWithShowName(true, false, QStringLiteral("Ala"));
    EXPECT_GT(table->contentOffset().y(), atEnd);
    EXPECT_GT(owner->updates, updatesBefore);
}

TEST_F(ChatPageTest, PullingPastFortyPointsAsksOnceAndTheLatestTwentyWithoutReference)
{
    // Stored without ids, so there is no text to refer to and the request asks for the latest
    // page.
    storeMessages(40);
    archive.setHistory(QString::number(kAla), history(30, 0x100));
    show();
    struct Case {
        qreal pull;
        const QString* text;
    };
    // The threshold is exclusive: a pull of 40 points still shows the pull text, 41 shows the
    // release text.
    for (const Case& c : {Case{40, &QXChatsActiveChatView::kPullText}, Case{41, &QXChatsActiveChatView::kReleaseText}}) {
        SCOPED_TRACE(c.pull);
        pullBy(c.pull);
        EXPECT_EQ(page->loadLabel()->text(), *c.text);
    }
    pullBy(40);
    page->checkForAOLLoadRequest();
    qxtest::drainEvents();
    EXPECT_TRUE(archive.lastMessagesRequests().isEmpty());

    // A stalled answer keeps the request in flight, so that the second check and the direct load
    // both meet a page already loading. If either sent a request of its own, the count of 1 below
    // would not hold.
    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    pullBy(41);
    page->checkForAOLLoadRequest();
    EXPECT_EQ(page->loadLabel()->text(), QXChatsActiveChatView::kLoadingText);
    page->checkForAOLLoadRequest();
    page->loadDataFromAOL();
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
    archive.fixture().releaseStalled();
    ASSERT_TRUE(answered(1));
    const QUrlQuery query = archive.lastMessagesRequests().front().query();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("interlocutorType")), QStringLiteral("1"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("interlocutorID")), QString::number(kAla));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("maxCount")), QStringLiteral("20"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("minCount")), QStringLiteral("20"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("referenceQxMessageID")));
    // 40 stored and 20 fetched. The archive's 30 texts run from 0x100 to 0x11d, so the latest
    // twenty begin at 0x10a, kept in decimal as "266"; being older than the stored ones, they go
    // in front.
    EXPECT_EQ(list->messages().size(), 60u);
    EXPECT_EQ(bodies().front(), QStringLiteral("archiwum 10"));
    EXPECT_EQ(list->messages().front()->messageId(), QString::number(0x100 + 10));
    EXPECT_EQ(list->messages().front()->conversationId(), QStringLiteral("17"));
}

TEST_F(ChatPageTest, OlderPagesFollowTheFirstListedIdsUntilNothingIsLeft)
{
    // The three held texts are 0x120 to 0x122, the last of the archive's 35, which start at 0x100.
    storeMessages(3, 0x120);
    archive.setHistory(QString::number(kAla), history(0x20 + 3, 0x100));
    show();
    // An id of 0 cannot serve as a reference, so the load passes over the first text and refers to
    // the second, 0x121. The twenty before that are 0x10d to 0x120, which makes 23 rows; 0x120
    // comes in as new because its own row no longer carries that id.
    list->mutableMessages().front()->setMessageId(QStringLiteral("0"));
    page->loadDataFromAOL();
    ASSERT_TRUE(answered(1));
    QUrlQuery query = archive.lastMessagesRequests().back().query();
    EXPECT_EQ(query.queryItemValue(QStringLiteral("referenceQxMessageID")), QStringLiteral("121"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("referenceConversationID")), QStringLiteral("11"));
    EXPECT_EQ(list->messages().size(), 23u);

    // The first row is now 0x10d, sent in hexadecimal. Thirteen older texts remain, and a page
    // shorter than twenty does not yet end the history: the pull line stays.
    page->loadDataFromAOL();
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(archive.lastMessagesRequests().back().query().queryItemValue(QStringLiteral("referenceQxMessageID")),
              QStringLiteral("10d"));
    EXPECT_FALSE(page->loadFromAOLView()->isHidden());
    const std::size_t before = list->messages().size();

    // Nothing is older than 0x100, so this fetch brings no text and the pull line goes. The load
    // after it sends no request: the count remains 3.
    page->loadDataFromAOL();
    ASSERT_TRUE(answered(3));
    page->loadDataFromAOL();
    ASSERT_TRUE(answered(3));
    EXPECT_TRUE(page->loadFromAOLView()->isHidden());
    EXPECT_TRUE(list->loadFromAOLViewIsHidden());
    EXPECT_EQ(list->messages().size(), before);
    // The three stored texts had the orders 0 to 2 when older ones went in front of them, so the
    // merge has to number them again. Orders must rise strictly and start at 0 or above.
    qsizetype last = -1;
    for (const auto& m : list->messages()) {
        EXPECT_GT(m->order(), last);
        last = m->order();
    }
    EXPECT_EQ(chat->firstMessage(), list->messages().front());
    EXPECT_EQ(chat->lastMessage(), list->messages().back());
    // Resetting offers the pull again, even after the end of the history was reached.
    page->resetAOLView();
    EXPECT_FALSE(page->loadFromAOLView()->isHidden());
}

TEST_F(ChatPageTest, ArchiveMessagesAreNeitherDoubledNorMadeAgainAndTextsAreUnescaped)
{
    QList<Archived> older = history(4, 0x200);
    // Of the four texts 0x200 and 0x202 are new to the chat: one with an escaped ampersand, the
    // other a file, whose body becomes a link. Its 2048 bytes read as "2 kB", with the space
    // percent-encoded.
    older[0].content = QStringLiteral("Tom &amp; Jerry");
    older[2].messageType = 6;
    older[2].content.clear();
    older[2].fileName = QStringLiteral("plik.txt");
    older[2].fileSize = 2048;
    older[2].fileUrl = QStringLiteral("drive://a/plik.txt");
    archive.setHistory(QString::number(kAla), older);
    // 0x201 is stored but not listed; 0x203 is listed.
    const auto stored = message(chat, kAla, QStringLiteral("ze sklepu"), true, -100);
    stored->setMessageId(QString::number(0x201));
    show();
    // Emptying the list but not the chat leaves 0x201 known to the store alone; the merge must
    // find it there by its id.
    list->mutableMessages().clear();
    const auto listed = message(chat, kAla, QStringLiteral("na liście"), true, 50);
    listed->setMessageId(QString::number(0x203));
    list->mutableMessages().push_back(listed);
    const std::size_t storedBefore = chat->messages().size();

    page->loadDataFromAOL();
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(bodies(), (QStringList{QStringLiteral("Tom & Jerry"), QStringLiteral("ze sklepu"),
                                     QStringLiteral("qx-archiveedisc://fileName=plik.txt&fileSize=2%20kB&fileUrl=drive%3A%2F%2Fa%2Fplik.txt"),
                                     QStringLiteral("na liście")}));
    // The very same object, not a second one with the same text. The store grows by two, for 0x200
    // and 0x202.
    EXPECT_EQ(list->messages().at(1), stored);
    EXPECT_EQ(chat->messages().size(), storedBefore + 2);
    EXPECT_TRUE(list->messages().front()->read());
    EXPECT_TRUE(list->messages().front()->acked());
    EXPECT_EQ(list->messages().front()->timestamp(), QDateTime::fromSecsSinceEpoch(1'300'000'000));
}

TEST_F(ChatPageTest, TheDemosArchivedFilesArriveWithTheirFilesAndShowAsThem)
{
    // The demo's second contact, Ala here, sent files in her older conversations.
    peer::LastConversationsService lastConversations{QString::number(kOwn), kArchiveToken};
    peer::DemoHistory(archive, lastConversations, QString::number(kOwn))
        .seed({kAla + 100, kAla, kAla + 200}, clock->now().toSecsSinceEpoch());
    qsizetype archivedFiles = 0;
    // Files are the entries of type 6. There must be at least one, or the comparison at the end
    // would prove nothing.
    for (const Archived& m : archive.history(QString::number(kAla)))
        archivedFiles += m.messageType == 6 ? 1 : 0;
    ASSERT_GT(archivedFiles, 0);
    show();
    // Loads page after page until the pull line hides at the end of the history. The bound of 20
    // ends the loop should that not happen, and the check after it then fails.
    for (qsizetype requests = 1; !page->loadFromAOLView()->isHidden() && requests < 20; ++requests) {
        page->loadDataFromAOL();
        ASSERT_TRUE(answered(requests));
    }
    ASSERT_TRUE(page->loadFromAOLView()->isHidden()) << "the whole history is on the page";
    qsizetype files = 0;
    for (const auto& m : list->messages()) {
        if (!m->body().startsWith(QStringLiteral("qx-archiveedisc://")))
            continue;
        ++files;
        SCOPED_TRACE(m->body().toStdString());
        // The whole body has to come back as a single flagged part; split anywhere, the file would
        // not show as one link.
        EXPECT_EQ(QXChatsBestTableViewCell::splitBodyWithAttachments(m->body(), m->attachments()),
                  (std::vector<QXChatsBestTableViewCell::Part>{{m->body(), true}}));
        EXPECT_TRUE(QXChatsBestTableViewCell::isLinkPart(*m, m->body()));
    }
    EXPECT_EQ(files, archivedFiles);
}

TEST_F(ChatPageTest, ForcedReloadBringsTheLatestPageBesideTheListAndKeepsWhatArrivedMeanwhile)
{
    storeMessages(5, 0x300);
    // The stored times are moved to those of the archive's copies, so that both sides agree about
    // 0x300 to 0x304.
    for (int i = 0; i < 5; ++i)
        chat->messagesByOrder().at(i)->setTimestamp(QDateTime::fromSecsSinceEpoch(1'300'000'000 + i));
    archive.setHistory(QString::number(kAla), history(25, 0x300));
    show();
    chat->setShouldBeReloaded(true);
    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    // The second call finds the first still waiting for its answer and adds no request.
    page->forceChatReloadFromAOL();
    page->forceChatReloadFromAOL();
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
    // Arrives while the answer is held back. The merge must add to the list as it is by then;
    // replacing it with the archive's page would lose this text.
    const auto arrived = message(chat, kAla, QStringLiteral("w międzyczasie"), false, 99);
    list->tableViewAppendMessages(page->tableView(), {arrived});
    archive.fixture().releaseStalled();
    // The latest page holds none of the stored texts: the page before it is asked for what may
    // lie between, and reaches them.
    ASSERT_TRUE(answered(2));
    // The latest twenty of 25 are 0x305 to 0x318, none of them held. The second request refers to
    // 0x305 and brings 0x300 to 0x304, which the chat has: 5 held, 20 fetched and the one that
    // arrived make 26.
    EXPECT_FALSE(archive.lastMessagesRequests().front().query().hasQueryItem(QStringLiteral("referenceQxMessageID")));
    EXPECT_EQ(archive.lastMessagesRequests().back().query().queryItemValue(QStringLiteral("referenceQxMessageID")), QStringLiteral("305"));
    ASSERT_EQ(list->messages().size(), 26u);
    EXPECT_EQ(bodies().front(), QStringLiteral("zapisana 0"));
    EXPECT_EQ(bodies().at(5), QStringLiteral("archiwum 5"));
    EXPECT_EQ(bodies().back(), QStringLiteral("w międzyczasie"));
    EXPECT_FALSE(chat->shouldBeReloaded());
    EXPECT_FALSE(page->isForcedToReload());
}

// The conversation went on without this device (the account's other devices, a run that was
// down): the latest page does not reach back to the texts the chat held. The pages before it
// are asked until one does, so the chat holds every text between, once each and in order.
TEST_F(ChatPageTest, AForcedReloadFillsTheGapBetweenWhatTheChatHeldAndTheLatestPage)
{
    // The archive's times start at the clock's now, as those of storeMessages() do, so the five
    // shared texts agree in id and in time.
    const qint64 now = clock->now().toSecsSinceEpoch();
    const struct {
        const char* name;
        int archived; // from the five the chat holds on
        qsizetype requests;
    } cases[] = {
        {"more than two pages newer", 50, 3},
        {"the latest page reaches them", 22, 1},
        {"the page before the latest is the last", 25, 2},
    };
    qint64 partner = kAla;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes a new partner, so no texts carry over. Requests are counted from the
        // case's start, because the archive's record of them runs on.
        chat = chatWith(++partner);
        storeMessages(5, 0x300);
        archive.setHistory(QString::number(partner), history(c.archived, 0x300, now));
        show();
        const qsizetype requests = archive.lastMessagesRequests().size();
        chat->setShouldBeReloaded(true);
        page->forceChatReloadFromAOL();
        // With 50 archived the pages are 30 to 49, 10 to 29 and 0 to 9: three requests until one
        // of the held texts, 0 to 4, appears. With 22 the latest page, 2 to 21, already has some.
        // With 25 it is 5 to 24, so one more is needed.
        ASSERT_TRUE(answered(requests + c.requests));
        // Lets queued work run, so that a walk that had not stopped would show up as a further
        // request.
        qxtest::drainEvents();
        EXPECT_EQ(archive.lastMessagesRequests().size(), requests + c.requests);
        // Held texts keep their body "zapisana", though the archive has them as "archiwum": they
        // are matched by id and not replaced.
        QStringList expected;
        for (int i = 0; i < 5; ++i)
            expected << QStringLiteral("zapisana %1").arg(i);
        for (int i = 5; i < c.archived; ++i)
            expected << QStringLiteral("archiwum %1").arg(i);
        EXPECT_EQ(bodies(), expected);
        QStringList chatByOrder;
        for (const auto& m : chat->messagesByOrder())
            chatByOrder << m->body();
        EXPECT_EQ(chatByOrder, expected);
        EXPECT_FALSE(chat->shouldBeReloaded());
        EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
    }
}

// A conversation that went on by more pages than the reload's walk reads: the walk stops, and
// each pull then reads a page of the texts still between what the chat held and what the walk
// read (also once the chat was left and shown again), until one reaches the held texts; the next
// pull asks for what is older than those.
TEST_F(ChatPageTest, TextsBeyondTheReloadsWalkAreReadAPagePull)
{
    const qint64 now = clock->now().toSecsSinceEpoch();
    // The reload reads the latest page and at most kSettlingPagesAtMost pages before it, hence the
    // + 1.
    const int walked = QXChatsActiveChatView::kArchivePageSize * (QXChatsActiveChatView::kSettlingPagesAtMost + 1);
    const int archived = 5 + walked + 45; // the walk leaves 45 unread: three pulls, the last reaching the held texts
    storeMessages(5, 0x300);
    archive.setHistory(QString::number(kAla), history(archived, 0x300, now));
    show();
    // An earlier pull found nothing older than the held texts.
    list->setLoadFromAOLViewIsHidden(true);
    // Starts with the pull line hidden. That earlier finding must not keep it so, since the gap
    // the walk leaves lies among texts newer than the held ones.
    page->setLoadFromAOLViewVisibility();
    const qsizetype requests = archive.lastMessagesRequests().size();
    chat->setShouldBeReloaded(true);
    page->forceChatReloadFromAOL();
    ASSERT_TRUE(answered(requests + QXChatsActiveChatView::kSettlingPagesAtMost + 1));
    qxtest::drainEvents();
    EXPECT_FALSE(chat->shouldBeReloaded());
    // The five held texts and the pages the walk read; the 45 between them are not in the list
    // yet.
    EXPECT_EQ(list->messages().size(), std::size_t(5 + walked));
    EXPECT_FALSE(page->loadFromAOLView()->isHidden()) << "the span is offered to a pull";
    // Left and shown again: the span stays with the chat, not with the list that showed it.
    show();
    ASSERT_EQ(list->messages().size(), std::size_t(5 + walked));

    QStringList expected;
    for (int i = 0; i < 5; ++i)
        expected << QStringLiteral("zapisana %1").arg(i);
    for (int i = 5; i < archived; ++i)
        expected << QStringLiteral("archiwum %1").arg(i);
    for (int pull = 1; pull <= 3; ++pull) {
        SCOPED_TRACE(pull);
        pullBy(41);
        page->checkForAOLLoadRequest();
        ASSERT_TRUE(answered(requests + QXChatsActiveChatView::kSettlingPagesAtMost + 1 + pull));
        // Each asks for the page before the oldest text read of the span.
        const QUrlQuery query = archive.lastMessagesRequests().back().query();
        // Below what the walk read lie 50 texts, 5 held and 45 unread, so the first pull refers to
        // 0x300 + 50 = 0x332, the second to 0x31e and the third to 0x30a. The third page has five
        // unread texts and the five held ones, which closes the gap.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("referenceQxMessageID")),
                  QString::number(0x300 + archived - walked - QXChatsActiveChatView::kArchivePageSize * (pull - 1), 16));
    }
    EXPECT_EQ(bodies(), expected);
    QStringList chatByOrder;
    for (const auto& m : chat->messagesByOrder())
        chatByOrder << m->body();
    EXPECT_EQ(chatByOrder, expected);

    // The span read, a pull asks for what is older than the first held text.
    pullBy(41);
    page->checkForAOLLoadRequest();
    // The requests are the walk's, the three pulls and this one. The archive has nothing before
    // 0x300, so the rows stay as they are and no alert comes up.
    ASSERT_TRUE(answered(requests + QXChatsActiveChatView::kSettlingPagesAtMost + 5));
    EXPECT_EQ(QUrlQuery(archive.lastMessagesRequests().back().query()).queryItemValue(QStringLiteral("referenceQxMessageID")),
              QString::number(0x300, 16));
    EXPECT_EQ(bodies(), expected);
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
}

TEST_F(ChatPageTest, StoredTextsStayInTheirPlaceBesideAnyArchivePage)
{
    // Five texts the archive has, then three own ones it lacks but the last (sent before the
    // server lost them): the archive's latest page ends before them or reaches in among them.
    const qint64 start = 1'300'000'000;
    const QString person = QString::number(kAla);
    const auto archivedText = [&](quint64 id, qint64 time, const char* body) {
        return Archived{id, 0x11, time, person, QString::fromUtf8(body), 1, {}, 0, {}};
    };
    // The same five ids and times as the stored texts, then two later ones: a partner's text at
    // 101 s, which falls between own texts at 100 and 102 s, and a copy of the last own text.
    QList<Archived> overlapping = history(5, 0x703, start);
    overlapping << archivedText(0x7f0, start + 101, "z innego telefonu") << archivedText(0x7f1, start + 104, "lokalna 2");
    const QStringList stored = {QStringLiteral("zapisana 0"), QStringLiteral("zapisana 1"), QStringLiteral("zapisana 2"),
                                QStringLiteral("zapisana 3"), QStringLiteral("zapisana 4")};
    const struct {
        const char* name;
        qint64 partner;
        QList<Archived> archived;
        QStringList expected;
    } cases[] = {
        {"local texts newer than the page", kAla, history(8, 0x700, start - 3),
         QStringList{QStringLiteral("archiwum 0"), QStringLiteral("archiwum 1"), QStringLiteral("archiwum 2")} + stored
             + QStringList{QStringLiteral("lokalna 0"), QStringLiteral("lokalna 1"), QStringLiteral("lokalna 2")}},
        {"a page that overlaps them", kAla + 1, overlapping,
         stored + QStringList{QStringLiteral("lokalna 0"), QStringLiteral("z innego telefonu"), QStringLiteral("lokalna 1"),
                              QStringLiteral("lokalna 2")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chat = chatWith(c.partner);
        for (int i = 0; i < 5; ++i) {
            // Ids and times match the archive's entries from 0x703 on. In the first case the
            // archive begins three texts and three seconds earlier, so exactly those three are
            // new.
            const auto made = message(chat, kAla, QStringLiteral("zapisana %1").arg(i));
            made->setTimestamp(QDateTime::fromSecsSinceEpoch(start + i));
            made->setMessageId(QString::number(0x703 + i));
            made->setConversationId(QString::number(0x11));
        }
        for (int i = 0; i < 3; ++i) {
            const auto local = message(chat, kOwn, QStringLiteral("lokalna %1").arg(i));
            // Own texts at 100, 102 and 104 s. The first two have no id, so time and order alone
            // place them: the merge may neither drop them nor let the page's later texts all go in
            // front.
            local->setTimestamp(QDateTime::fromSecsSinceEpoch(start + 100 + 2 * i));
            if (i == 2) {
                local->setMessageId(QString::number(0x7f1));
                local->setConversationId(QString::number(0x11));
            }
        }
        archive.setHistory(QString::number(c.partner), c.archived);
        show();
        const qsizetype requests = archive.lastMessagesRequests().size();
        chat->setShouldBeReloaded(true);
        page->forceChatReloadFromAOL();
        // One request is enough, since both pages hold texts the chat already has.
        ASSERT_TRUE(answered(requests + 1));
        EXPECT_EQ(bodies(), c.expected);
        QStringList chatByOrder;
        for (const auto& m : chat->messagesByOrder())
            chatByOrder << m->body();
        EXPECT_EQ(chatByOrder, c.expected);
        // A list built anew reads the chat's own order, which must agree with what the merge
        // showed.
        makeList(chat);
        EXPECT_EQ(bodies(), c.expected) << "the same after a restart";
    }
}

TEST_F(ChatPageTest, AReloadAfterSignInKeepsTheChatInTimeOrderAndTheOwnWaitingText)
{
    // Thirty messages stored with the archive's ids and times, then an own text the server has
    // not acknowledged: the archive lacks it.
    const qint64 start = clock->now().toSecsSinceEpoch() - 1000;
    // Ids and times equal the archive's, from 0x500 at 1000 seconds ago, so the reload should
    // recognise each text it is sent and add none.
    for (int i = 0; i < 30; ++i) {
        const auto made = message(chat, kAla, QStringLiteral("archiwum %1").arg(i), true, int(-1000 + i));
        made->setMessageId(QString::number(0x500 + i));
        made->setConversationId(QString::number(0x11));
    }
    // Later than the archived texts both by time and by order, and without an id the archive could
    // match.
    const auto waiting = message(chat, kOwn, QStringLiteral("jeszcze nie wysłana"), true, -100);
    waiting->setAcked(false);
    waiting->setWaiting(true);
    archive.setHistory(QString::number(kAla), history(30, 0x500, start));
    show();

    const auto chatByOrder = [&] {
        QStringList out;
        QList<qint64> times;
        for (const auto& m : chat->messagesByOrder()) {
            out << m->body();
            times << m->timestamp().toSecsSinceEpoch();
        }
        return std::make_pair(out, times);
    };
    QStringList expected;
    for (int i = 0; i < 30; ++i)
        expected << QStringLiteral("archiwum %1").arg(i);
    expected << QStringLiteral("jeszcze nie wysłana");

    // The reload that follows each sign-in.
    chat->setShouldBeReloaded(true);
    page->forceChatReloadFromAOL();
    ASSERT_TRUE(answered(1));
    EXPECT_EQ(bodies(), expected);
    // The same object, still last: the archive's texts must not be appended behind it as if they
    // were new.
    EXPECT_EQ(list->messages().back(), waiting);
    EXPECT_EQ(chatByOrder().first, expected);
    EXPECT_EQ(chat->lastMessage(), waiting);

    // Older history pulled onto the page keeps it so.
    page->loadDataFromAOL();
    // Nothing in the archive is older than 0x500, so the thirty archived texts and the own one
    // remain, 31 in all.
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(bodies(), expected);
    EXPECT_EQ(chatByOrder().first, expected);
    EXPECT_EQ(chat->messages().size(), 31u);

    // A page rebuilt from the store (a restart, a memory warning) reads the same.
    ASSERT_FALSE(store()->save());
    makeList(chat);
    EXPECT_EQ(bodies(), expected);
    // The next text follows them all.
    const auto next = message(chat, kAla, QStringLiteral("nowa"), false, 0);
    // message() gives a new text the last one's order plus one, so it lands at the end only if the
    // merges left the waiting text as the chat's last message.
    EXPECT_EQ(chatByOrder().first.last(), QStringLiteral("nowa"));
    EXPECT_GT(next->order(), waiting->order());
}

// Own texts whose acknowledgement never came, against the archive's latest page: the archive's
// copy of one takes its place (one row, delivered, under the archive's id and time), each copy
// settles one text (the first in order), and a text an earlier run left not known yet that the
// page does not hold is not delivered, while a text this run still waits for stays waiting.
TEST_F(ChatPageTest, TheArchivesCopyOfAnOwnTextSettlesItOnceAndInItsPlace)
{
    // NotKnownYet and Awaited store the same flags, not acked but waiting. They differ in the
    // owner's set, which says whether this run still expects an acknowledgement.
    enum Local { NotDelivered, NotKnownYet, Awaited };
    const struct {
        const char* name;
        QList<Local> locals;       // each an own text "hej", a second apart
        int ownCopies;             // own entries "hej" on the archive's page
        QStringList rows;          // the page after the reload
        // This list and the next run in step with `locals`: entry i tells what the i-th own text
        // must have become.
        QList<bool> delivered;     // the locals after it
        QList<bool> waiting;
    } cases[] = {
        {"a text marked not delivered", {NotDelivered}, 1, {"hej", "odpowiedź"}, {true}, {false}},
        {"two same texts, one copy", {NotDelivered, NotDelivered}, 1, {"hej", "hej", "odpowiedź"}, {true, false}, {false, false}},
        {"a text not known yet, copied", {NotKnownYet}, 1, {"hej", "odpowiedź"}, {true}, {false}},
        {"a text not known yet, not on the page", {NotKnownYet}, 0, {"hej", "odpowiedź"}, {false}, {false}},
        {"a text still awaited, not on the page", {Awaited}, 0, {"hej", "odpowiedź"}, {false}, {true}},
    };
    const qint64 sent = clock->now().toSecsSinceEpoch() - 100;
    qint64 partner = kAla;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chat = chatWith(++partner);
        // The set has pointers to the previous case's messages, which must not be taken for those
        // of this one.
        owner->awaited.clear();
        std::vector<std::shared_ptr<QXChatsMessage>> locals;
        for (const Local kind : c.locals) {
            // The times run -100, -99 and so on, which settles which text comes first although the
            // bodies are equal.
            const auto local = message(chat, kOwn, QStringLiteral("hej"), true, -100 + int(locals.size()));
            local->setAcked(false);
            local->setWaiting(kind != NotDelivered);
            if (kind == Awaited)
                owner->awaited.insert(local.get());
            locals.push_back(local);
        }
        QList<Archived> archived;
        for (int i = 0; i < c.ownCopies; ++i)
            archived << Archived{0x900 + quint64(i), 0x11, sent + 3, QString::number(kOwn), QStringLiteral("hej"), 1, {}, 0, {}};
        // The reply, 10 s after the first own text, makes the page reach past the own texts: one
        // that the page lacks cannot simply be newer than the page.
        archived << Archived{0x950, 0x11, sent + 10, QString::number(partner), QStringLiteral("odpowiedź"), 1, {}, 0, {}};
        archive.setHistory(QString::number(partner), archived);
        show();
        const qsizetype requests = archive.lastMessagesRequests().size();
        chat->setShouldBeReloaded(true);
        page->forceChatReloadFromAOL();
        ASSERT_TRUE(answered(requests + 1));
        EXPECT_EQ(bodies(), c.rows);
        // A copy that settles a text adds no row: one text and one copy leave a single "hej"; two
        // texts and one copy leave two, the second still undelivered.
        EXPECT_EQ(chat->messages().size(), std::size_t(c.rows.size())) << "no second row in the store either";
        for (std::size_t i = 0; i < locals.size(); ++i) {
            EXPECT_EQ(locals[i]->acked(), c.delivered[qsizetype(i)]) << i;
            EXPECT_EQ(locals[i]->waiting(), c.waiting[qsizetype(i)]) << i;
        }
        if (c.delivered.front()) {
            // The settled text takes over the archive's id and the server's time, here three
            // seconds after its own, so a later page can be matched to it by id.
            EXPECT_EQ(locals.front()->messageId(), QString::number(0x900));
            EXPECT_EQ(locals.front()->timestamp().toSecsSinceEpoch(), sent + 3) << "the server's time";
        }
        // A false answer from save() means the store was written. The list built next must not
        // bring back a row the merge had settled.
        ASSERT_FALSE(store()->save());
        makeList(chat);
        EXPECT_EQ(bodies(), c.rows) << "the same after a restart";
    }
}

// An own text and a reply the page missed, on a device whose clock runs behind, with or ahead
// of the server's: the merged page and the stored order follow the server's clock, the reply
// of the same second after the text it answers, and the same page merged again changes nothing.
TEST_F(ChatPageTest, AnArchivePageFallsInOnTheServersClockWhateverTheDevicesClock)
{
    // Where the reply stands against the own text on the server's clock: five seconds before, five
    // after, or in the same second.
    enum Reply { Before, After, SameSecond };
    // Who stamped the own text: the device (never acknowledged), the server, or the device
    // and the server's ids only (a text stored before acknowledgements brought the time).
    enum Stamp { Here, ByServer, HereWithServersIds };
    const qint64 serverNow = 1'400'000'000;
    const QString person = QString::number(kAla);
    // Builds an entry in the form mergeMessagesFromAOL() takes, with ids as hexadecimal text. The
    // test feeds its pages in directly and needs no request.
    const auto entry = [&](quint64 id, qint64 time, const QString& sender, const QString& body) {
        return QVariantMap{{QStringLiteral("qxMessageID"), QString::number(id, 16)},
                           {QStringLiteral("content"), body},
                           {QStringLiteral("sentTime"), time},
                           {QStringLiteral("senderID"), sender},
                           {QStringLiteral("conversationID"), QStringLiteral("11")}};
    };
    const auto storedBodies = [&] {
        QStringList out;
        for (const auto& m : chat->messagesByOrder())
            out << m->body();
        return out;
    };
    qint64 partner = kAla;
    // Three clocks, three replies and three stamps make 27 rounds, each with a partner of its own.
    for (const int deviceAhead : {-120, 0, 120}) {
        for (const Reply reply : {Before, After, SameSecond}) {
            for (const Stamp stamp : {Here, ByServer, HereWithServersIds}) {
                SCOPED_TRACE(QStringLiteral("device %1 s, reply %2, %3")
                                 .arg(deviceAhead)
                                 .arg(reply == Before ? "before" : reply == After ? "after" : "in the same second")
                                 .arg(stamp == Here       ? "stamped here"
                                      : stamp == ByServer ? "stamped by the server"
                                                          : "stamped here, with the server's ids")
                                 .toStdString());
                // The interval is what has to be added to the device's time to get the server's: a
                // device 120 s ahead has -120.
                configuration->setServerTimeInterval(-deviceAhead);
                chat = chatWith(++partner);
                // An older text both listed and on the page, then the own text: only the
                // device's clock (with its milliseconds) while the server has not taken it in,
                // else on the page too.
                const auto older = message(chat, kAla, QStringLiteral("wcześniej"));
                older->setTimestamp(QDateTime::fromSecsSinceEpoch(serverNow - 60));
                older->setMessageId(QString::number(0x900));
                older->setConversationId(QString::number(0x11));
                // The server numbers its texts in its order.
                const quint64 ownId = reply == Before ? 0x902 : 0x901;
                const quint64 replyId = reply == Before ? 0x901 : 0x902;
                const auto own = message(chat, kOwn, QStringLiteral("moja"));
                // The 300 ms matter: the own text at serverNow + 0.3 s would sort after a reply
                // stamped with the whole second serverNow, though that reply answers it. On a
                // device 120 s behind, the uncorrected time would even fall before the older text
                // at -60 s.
                const QDateTime onDevice = QDateTime::fromMSecsSinceEpoch((serverNow + deviceAhead) * 1000 + 300);
                own->setTimestamp(stamp == ByServer ? QDateTime::fromSecsSinceEpoch(serverNow) : onDevice);
                // Not acknowledged, so it has no ids and is not on the page either; its device
                // time, corrected by the interval, is all there is to place it.
                if (stamp == Here) {
                    own->setAcked(false);
                } else {
                    own->setMessageId(QString::number(ownId));
                    own->setConversationId(QString::number(0x11));
                }
                show();
                const qint64 replyTime = reply == Before ? serverNow - 5 : reply == After ? serverNow + 5 : serverNow;
                // The archive's page, newest first.
                QVariantList archived{entry(replyId, replyTime, person, QStringLiteral("odpowiedź"))};
                // Newest first means that the own entry goes ahead of an earlier reply, at index
                // 0, and behind a later one, at index 1.
                if (stamp != Here)
                    archived.insert(reply == Before ? 0 : 1,
                                    entry(ownId, serverNow, QString::number(kOwn), QStringLiteral("moja")));
                archived << entry(0x900, serverNow - 60, person, QStringLiteral("wcześniej"));
                // Two lists, messages and attachments, the same shape that lastMessagesFromData()
                // returns.
                const QVariantList answer{archived, QVariantList()};
                const QString first = QStringLiteral("wcześniej");
                const QString mine = QStringLiteral("moja");
                const QString answerText = QStringLiteral("odpowiedź");
                const QStringList expected = reply == Before ? QStringList{first, answerText, mine} : QStringList{first, mine, answerText};

                page->mergeMessagesFromAOL(answer);
                EXPECT_EQ(bodies(), expected);
                EXPECT_EQ(storedBodies(), expected);
                // The correction serves the ordering alone: a text that is not on the page keeps
                // its stored device time, milliseconds included.
                EXPECT_EQ(own->timestamp(), stamp == Here ? onDevice : QDateTime::fromSecsSinceEpoch(serverNow))
                    << "a text on the page takes the page's time";
                // The second merge must recognise the reply that the first one added; the chat
                // stays at three texts.
                page->mergeMessagesFromAOL(answer);
                EXPECT_EQ(bodies(), expected) << "merged again";
                EXPECT_EQ(storedBodies(), expected) << "merged again";
                EXPECT_EQ(chat->messages().size(), 3u);
                ASSERT_FALSE(store()->save());
                makeList(chat);
                EXPECT_EQ(bodies(), expected) << "after a restart";
            }
        }
    }
    configuration->setServerTimeInterval(0);
}

// The chat screen moves another chat into a page whose forced reload still waits for the
// archive: the answer, or the failure, belongs to the chat that asked, which asks again when it
// is shown.
TEST_F(ChatPageTest, AnArchiveAnswerStaysWithTheChatThatAskedWhenThePageShowsAnother)
{
    storeMessages(2, 0x300);
    // The chat holds two of these five, so a merged answer shows as five rows. In the second round
    // all five are held already, and the same numbers must come out after a failure.
    archive.setHistory(QString::number(kAla), history(5, 0x300));
    const auto asked = chat;
    const auto other = chatWith(kAla + 7);
    message(other, kAla + 7, QStringLiteral("u kogoś innego"));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "a failure" : "an answer");
        const qsizetype requests = archive.lastMessagesRequests().size();
        chat = asked;
        show();
        asked->setShouldBeReloaded(true);
        // The fault serves one request; the repeat at the end of the round is answered normally.
        archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
        page->forceChatReloadFromAOL();
        ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));

        chat = other;
        show();
        // Taking another chat ends the page's loading state although the request is still open at
        // the archive.
        EXPECT_FALSE(page->isLoadingFromAOL());
        if (fails)
            archive.fixture().dropConnections();
        else
            archive.fixture().releaseStalled();
        // Waits until the held answer is released or dropped, then lets the work it queued run, so
        // that a wrong merge or alert would have shown by the checks below.
        ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 0 && !page->isLoadingFromAOL(); }));
        qxtest::drainEvents();
        EXPECT_EQ(bodies(), QStringList{QStringLiteral("u kogoś innego")});
        EXPECT_EQ(other->messages().size(), 1u);
        EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());
        // Clears alerts that a failed check above would leave standing for the next round.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);

        chat = asked;
        show();
        // The flag has to survive the switch, for it is what tells that this chat is still to be
        // reloaded. Two requests are then counted, the abandoned one and its repeat.
        ASSERT_TRUE(asked->shouldBeReloaded());
        page->forceChatReloadFromAOL();
        ASSERT_TRUE(answered(requests + 2))
            << archive.lastMessagesRequests().size() - requests << " requests, still loading: " << page->isLoadingFromAOL()
            << ", alerts: " << ui::AlertView::visibleAlertViews().size();
        EXPECT_EQ(list->messages().size(), 5u);
        EXPECT_EQ(asked->messages().size(), 5u);
        EXPECT_FALSE(asked->shouldBeReloaded());
        EXPECT_EQ(other->messages().size(), 1u);
    }
}

// Failures nobody is told of: that of a fetch the user did not ask for (a quiet reload of an
// empty chat's history), and that of a request the page stopped waiting for when it took
// another chat. The next reload that is not quiet tells its failure again.
TEST_F(ChatPageTest, QuietOrAbandonedFailuresAlertNobody)
{
    show();
    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::ServerError);
    // The argument makes the reload quiet: the server's error ends the forced state but puts up no
    // alert.
    page->forceChatReloadFromAOL(true);
    ASSERT_TRUE(answered(1));
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty()) << "quiet";
    EXPECT_FALSE(page->isForcedToReload());

    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    page->forceChatReloadFromAOL();
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
    const auto other = chatWith(kAla + 1);
    makeList(other);
    // From here the page no longer waits for the stalled request, and its connection is dropped
    // only afterwards.
    page->setDataSource(list);
    archive.fixture().dropConnections();
    // When nothing should happen there is no event to wait for, so the loop runs for its full 200
    // ms to give a wrong alert the time to appear.
    qxtest::runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty()) << "abandoned";

    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::ServerError);
    // Shows that the silence above came from the two reasons tested and not from a page that had
    // stopped alerting.
    page->forceChatReloadFromAOL();
    ASSERT_TRUE(qxtest::runUntil([&] { return !ui::AlertView::visibleAlertViews().empty(); }));
    EXPECT_EQ(ui::AlertView::visibleAlertViews().front()->message(), QXChatsActiveChatView::kFailureText);
    ui::AlertView::visibleAlertViews().front()->dismissWithClickedButtonIndexAnimated(0, false);
}

TEST_F(ChatPageTest, FailedAnswersAlertKeepTheMessagesAndAllowTheNextForcedReload)
{
    storeMessages(3);
    archive.setHistory(QString::number(kAla), history(5, 0x400));
    show();
    struct Case {
        const char* name;
        peer::ArchiveService::Fault fault;
    };
    // Three ways to fail: a connection lost before the answer, a server error, and a body that
    // cannot be parsed. Each must end alike: one alert, the three rows kept, the forced state over
    // and the pull line still offered.
    for (const Case& c : {Case{"dropped", peer::ArchiveService::Fault::Stalled}, Case{"500", peer::ArchiveService::Fault::ServerError},
                          Case{"not JSON", peer::ArchiveService::Fault::NotJson}}) {
        SCOPED_TRACE(c.name);
        const qsizetype requests = archive.lastMessagesRequests().size();
        archive.setFault(peer::ArchiveService::Step::LastMessages, c.fault);
        page->forceChatReloadFromAOL();
        // The request must have reached the archive before its connection can be dropped, so this
        // waits for the stall; the other two faults answer by themselves.
        if (c.fault == peer::ArchiveService::Fault::Stalled) {
            ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
            archive.fixture().dropConnections();
        }
        ASSERT_TRUE(answered(requests + 1));
        const auto alerts = ui::AlertView::visibleAlertViews();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front()->message(), QXChatsActiveChatView::kFailureText);
        alerts.front()->dismissWithClickedButtonIndexAnimated(0, false);
        EXPECT_EQ(list->messages().size(), 3u);
        // Were the forced state left on, the next forced reload would be taken for one already
        // running and send nothing.
        EXPECT_FALSE(page->isForcedToReload());
        EXPECT_FALSE(page->loadFromAOLView()->isHidden());
    }
    page->forceChatReloadFromAOL();
    // Three failed requests and this one. The stored texts have no ids and match nothing in the
    // archive, so all five come in as new.
    ASSERT_TRUE(answered(4));
    EXPECT_EQ(list->messages().size(), 3u + 5u) << "the archive's five beside the three stored";
}

// A forced reload asked while the page walks back through the archive for an older text not
// known yet (a new token, the chat shown again) is that walk's own: the page keeps one loading
// line, and once the walk ends the transcript starts right at the page's top, with no room left
// above it.
TEST_F(ChatPageTest, AForcedReloadDuringTheSettlingWalkLeavesNoRoomAboveTheTranscript)
{
    const qint64 start = clock->now().toSecsSinceEpoch() - 10'000;
    // Left waiting by an earlier run before all the archive holds: the latest page does not
    // reach back to it, the one before does.
    const auto left = message(chat, kOwn, QStringLiteral("sprzed przerwy"), true, -10'100);
    // Waiting but not in the owner's set, so the reload has to find out from the archive whether
    // the text ever arrived.
    left->setAcked(false);
    left->setWaiting(true);
    // All thirty archived texts are held already, so it is the waiting text alone that sends the
    // walk past the latest page, 10 to 29.
    for (int i = 0; i < 30; ++i) {
        const auto made = message(chat, kAla, QStringLiteral("archiwum %1").arg(i), true, -10'000 + i);
        made->setMessageId(QString::number(0x600 + i));
        made->setConversationId(QString::number(0x11));
    }
    archive.setHistory(QString::number(kAla), history(30, 0x600, start));
    show();
    auto* table = page->tableView();
    ASSERT_TRUE(page->isContentHigherThenView());
    const qreal insetBefore = table->contentInset().top;

    chat->setShouldBeReloaded(true);
    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    page->forceChatReloadFromAOL(true);
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.fixture().stalledAnswers() == 1; }));
    // Set again before the first answer is released, so that the walk's second request stalls as
    // well and the page is caught between its two steps.
    archive.setFault(peer::ArchiveService::Step::LastMessages, peer::ArchiveService::Fault::Stalled);
    archive.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return archive.lastMessagesRequests().size() == 2 && archive.fixture().stalledAnswers() == 1; }))
        << "the page before the latest asked";
    EXPECT_TRUE(archive.lastMessagesRequests().back().query().hasQueryItem(QStringLiteral("referenceQxMessageID")));
    EXPECT_TRUE(page->isLoadingFromAOL());
    // While loading, the table's top inset grows by the height of the loading line; this is the
    // room that has to be given back.
    EXPECT_EQ(table->contentInset().top, insetBefore + QXChatsActiveChatView::kPullViewHeight);

    // If this call widened the inset again, a single removal at the end of the walk would leave
    // kPullViewHeight of empty room above the first row.
    page->forceChatReloadFromAOL();
    EXPECT_EQ(table->contentInset().top, insetBefore + QXChatsActiveChatView::kPullViewHeight) << "one loading line";
    archive.fixture().releaseStalled();
    ASSERT_TRUE(qxtest::runUntil([&] { return !page->isLoadingFromAOL() && archive.fixture().stalledAnswers() == 0; }));
    qxtest::drainEvents();
    // The second page, 0 to 9, reaches the archive's start without the text. So the text is marked
    // undelivered and no third request goes out, not even for the reload asked in between.
    EXPECT_EQ(archive.lastMessagesRequests().size(), 2) << "the walk went on to its end";
    EXPECT_FALSE(chat->shouldBeReloaded());
    EXPECT_TRUE(left->isUndelivered());
    EXPECT_TRUE(ui::AlertView::visibleAlertViews().empty());

    // Scrolled to the very top, the first row sits at the page's top edge.
    EXPECT_EQ(table->contentInset().top, insetBefore);
    // An offset of minus the inset is as far up as the table scrolls; the first row's top must
    // then fall on the visible edge, a difference of 0.
    table->setContentOffset(QPointF(0, -table->contentInset().top));
    table->layoutIfNeeded();
    const QRectF first = table->rectForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(0, 0));
    EXPECT_EQ(first.top() - table->contentOffset().y(), 0) << "no room above the transcript";
}

TEST_F(ChatPageTest, ForcedReloadWaitsForTheArchiveSetting)
{
    show();
    preferences->setArchiveMessages(false);
    // With the setting off the call must not enter the loading state either, as no answer would
    // come to end it.
    page->forceChatReloadFromAOL();
    qxtest::drainEvents();
    EXPECT_TRUE(archive.lastMessagesRequests().isEmpty());
    EXPECT_FALSE(page->isLoadingFromAOL());
}

TEST(LastMessagesRequestTest, ReferencesAndConferenceIdsInHexadecimal)
{
    struct Case {
        QString text;
        quint64 number;
    };
    for (const Case& c : {Case{QStringLiteral("300"), 300}, Case{QStringLiteral("0x1f"), 31}, Case{QStringLiteral("017"), 15},
                          Case{QStringLiteral("18446744073709551615"), 18446744073709551615ull}, Case{QStringLiteral("abc"), 0}}) {
        SCOPED_TRACE(c.text.toStdString());
        // The prefix picks the base as in C: "0x1f" is hexadecimal, 31; "017" is octal, 1 x 8 + 7
        // = 15; without a prefix the number is decimal. The largest unsigned 64-bit value must
        // fit, and text that is no number gives 0.
        EXPECT_EQ(QXArchiveAPI::numberWithAutomaticBase(c.text), c.number);
    }
}

TEST(LastMessagesParseTest, MessagesNewestFirstWithSendersFilesAndAttachments)
{
    const QByteArray body = R"({"result":{"conversations":[
        {"conversationID":"a1","messages":[
            {"qxMessageID":"1","sentTime":100,"senderID":"12345","messageType":1,"content":"moja"},
            {"qxMessageID":"2","sentTime":300,"senderID":"54321","messageType":1,"content":""},
            {"qxMessageID":"3","sentTime":200,"senderID":"54321","senderType":2,"messageType":1,"content":"z konferencji"}]},
        {"conversationID":"a2","messages":[
            {"qxMessageID":"4","sentTime":400,"senderID":"77777","messageType":6,"fileName":"a b.png","fileSize":-1,"fileUrl":"drive://x"},
            {"qxMessageID":"5","sentTime":150,"senderID":"54321","messageType":1,"content":"od Ali"}]}],
        "attachments":[{"qxMessageID":"5","content":"http://a.invalid"},{"qxMessageID":"4","fileName":"f","fileSize":1536,"content":"drive://f"}]}})";
    // The reader carries what the answer itself lacks: the own number and name, and a lookup for
    // other names, which here knows 54321 and gives back other numbers as text.
    QXArchiveAPI::Reader reader{QStringLiteral("12345"), QStringLiteral("Ja"), [](qint64 n) {
                                    return n == 54321 ? QStringLiteral("Ala") : QString::number(n);
                                }};
    const QVariantList parsed = QXArchiveAPI::lastMessagesFromData(body, reader);
    ASSERT_EQ(parsed.size(), 2);
    QStringList rows;
    // Each row joins id, sender, name, conversation and content, so that one comparison checks
    // selection, order and fields together.
    for (const QVariant& v : parsed.at(0).toList()) {
        const QVariantMap m = v.toMap();
        rows << QStringList{m.value(QStringLiteral("qxMessageID")).toString(), m.value(QStringLiteral("sender")).toString(),
                            m.value(QStringLiteral("senderName")).toString(), m.value(QStringLiteral("conversationID")).toString(),
                            m.value(QStringLiteral("content")).toString()}
                    .join(QLatin1Char('|'));
    }
    // Both conversations are merged by sentTime, newest first: 400, 200, 150, 100. The text at 300
    // has no content and is left out. The sender at 200 has senderType 2 and gets the conference
    // label although the lookup knows the number. A file size of -1 becomes an empty field.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("4|he|77777|a2|qx-archiveedisc://fileName=a%20b.png&fileSize=&fileUrl=drive%3A%2F%2Fx"),
                                 QStringLiteral("3|he|Uczestnik konferencji|a1|z konferencji"),
                                 QStringLiteral("5|he|Ala|a2|od Ali"), QStringLiteral("1|me|Ja|a1|moja")}));
    const QVariantList attachments = parsed.at(1).toList();
    // An attachment with nothing but content passes unchanged; one with a file name becomes a
    // link. 1536 bytes are 1.5 kB, written with a decimal comma, hence the %2C.
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments.at(0).toMap().value(QStringLiteral("content")), QStringLiteral("http://a.invalid"));
    EXPECT_EQ(attachments.at(1).toMap().value(QStringLiteral("content")),
              QStringLiteral("qx-archiveedisc://fileName=f&fileSize=1%2C5%20kB&fileUrl=drive%3A%2F%2Ff"));
    // Empty input, wrong types at different depths and bytes that are not UTF-8 all still give two
    // lists, so a caller can take at(0) and at(1) without checking the size.
    for (const char* broken : {"", "[]", "{\"result\":5}", "{\"result\":{\"conversations\":{}}}", "\xff\xfe"}) {
        const QVariantList nothing = QXArchiveAPI::lastMessagesFromData(QByteArray(broken), reader);
        ASSERT_EQ(nothing.size(), 2);
        EXPECT_TRUE(nothing.at(0).toList().isEmpty());
        EXPECT_TRUE(nothing.at(1).toList().isEmpty());
    }
}

// The page model changes the lists of chats whether a page shows them or not (a removed
// conference line, a text arriving while the screen is parked): the page showing the list loads
// its table again, which then never has a row the list lacks.
TEST_F(ChatPageTest, AListChangedWithNoTableNamedIsShownAsItNowIs)
{
    using Messages = QXChatsMessagesTableViewDataSource::Messages;
    // Each change passes nullptr for the table, so the page has to learn of it from the list and
    // not from the caller.
    const struct {
        const char* name;
        void (*change)(QXChatsMessagesTableViewDataSource&, const Messages& shown, const Messages& more);
    } cases[] = {
        {"fewer", [](QXChatsMessagesTableViewDataSource& list, const Messages& shown,
                     const Messages&) { list.tableViewSetMessages(nullptr, Messages(shown.begin(), shown.end() - 1)); }},
        {"none", [](QXChatsMessagesTableViewDataSource& list, const Messages&, const Messages&) { list.tableViewSetMessages(nullptr, {}); }},
        {"appended", [](QXChatsMessagesTableViewDataSource& list, const Messages&,
                        const Messages& more) { list.tableViewAppendMessages(nullptr, more); }},
        {"prepended", [](QXChatsMessagesTableViewDataSource& list, const Messages&,
                         const Messages& more) { list.tableViewPrependMessages(nullptr, more); }},
    };
    storeMessages(3);
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the chat's full order with the table named, so that each case starts from a
        // table matching its list. The layout creates real cells; without them an out-of-date
        // table could go unnoticed.
        list->tableViewSetMessages(page->tableView(), chat->messagesByOrder());
        page->tableView()->layoutIfNeeded();
        ASSERT_FALSE(page->tableView()->visibleCells().isEmpty());
        const Messages shown = list->messages();
        // Stored in the chat but not yet in the list: the append and prepend cases add it
        // themselves, and after the others it joins the list at the next round's reset.
        const Messages more{message(chat, kAla, QStringLiteral("jeszcze jedna"), true, 10)};
        c.change(*list, shown, more);
        page->tableView()->layoutIfNeeded();
        // The rows must equal the list's size, 0 in the case "none"; a table left at its old count
        // would ask the list for rows that are gone.
        EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), qsizetype(list->messages().size()));
    }
}

} // namespace
} // namespace chatlist_test

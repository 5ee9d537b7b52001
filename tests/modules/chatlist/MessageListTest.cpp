// The message list of a chat page: the first unread row through sets and appends, the name
// line, the scroll questions, the emoticon setting, where link taps go and which presses last
// through a reload.
#include "tests/modules/chatlist/ChatListTestSupport.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/imagepreview/QXImagePreviewViewController.h"
#include "modules/emoticons/QXNewEmoticonLabel.h"

#include "platform/store/Context.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TestDriver.h"

#include <functional>

namespace chatlist_test {
namespace {

using Messages = QXChatsMessagesTableViewDataSource::Messages;

// Batches of messages go straight into the message list, and the results are read back from two
// sides: the list's own answers (first unread row, message count, name line, scroll questions) and
// the table that shows them. A test takes a chat from chatWith, lets makeList set up the shared
// list and table for it, then feeds messages before it asks about rows or cells. What is on the
// screen needs a layout first, and taps on addresses drawn in a text need a rendering too. Web
// addresses that get opened collect in opened, application links in appDelegate->opened, and
// presented screens are read from module.
class MessageListTest : public ChatListTest {
protected:
    // Messages of Ala, read or not as the flags say.
    Messages alaMessages(const std::shared_ptr<QXChatsChat>& chat, std::initializer_list<bool> read)
    {
        Messages made;
        // The number in the text is the size before the push, so {true, false} gives a read "tekst
        // 0" and an unread "tekst 1".
        for (const bool flag : read)
            made.push_back(message(chat, kAla, QStringLiteral("tekst %1").arg(made.size()), flag));
        return made;
    }
};

// Sets and appends run in one table of cases; a case with nothing to append still passes an empty
// batch, so that call must change nothing either.
TEST_F(MessageListTest, FirstUnreadRowFollowsSetsAppendsAndPrepends)
{
    struct Case {
        const char* name;
        std::vector<bool> shown;
        std::vector<bool> appended;
        // Turns the first appended message into a counter-raiser, so a case that sets this needs
        // at least one message in appended.
        bool counterRaiserFirst;
        // Expected index after the append, counted from 0 over the whole list; -1 means that no
        // row is unread.
        qint32 unread;
        qsizetype rows;
    };
    // An appended batch is searched from where the old rows end: five read rows and then read,
    // unread, read put the first unread at 5 + 1 = 6, with 8 rows in all. A list that already has
    // an unread row keeps it, so {false, true} with another unread appended stays at 0.
    const std::vector<Case> cases = {
        {"all read", {true, true, true}, {}, false, -1, 3},
        {"first unread in the middle", {true, false, true}, {}, false, 1, 3},
        {"read appended to read", {true, true}, {true, true}, false, -1, 4},
        {"read, unread, read after five read", {true, true, true, true, true}, {true, false, true}, false, 6, 8},
        {"unread list keeps its row", {false, true}, {false}, false, 0, 3},
        {"counter-raiser batch ignored", {true, true}, {false, false}, true, -1, 2},
        {"empty list", {}, {}, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The distance of c from the start of the vector is the index of the case, which gives
        // every case a partner number of its own. It works because c is a reference into cases; a
        // copy would have an unrelated address.
        const auto chat = chatWith(kAla + qint64(&c - cases.data()) + 1);
        makeList(chat);
        Messages shown;
        for (const bool read : c.shown)
            shown.push_back(message(chat, kAla, QStringLiteral("s"), read));
        list->tableViewSetMessages(table, shown);
        Messages appended;
        for (const bool read : c.appended)
            appended.push_back(message(chat, kAla, QStringLiteral("a"), read));
        // Just the first message gets the special body, yet the case expects both to be left out:
        // one counter-raiser in front drops the whole batch, so the list stays at 2 rows and -1.
        if (c.counterRaiserFirst)
            appended.front()->setBody(QXChatsMessage::kCounterRaiserBody);
        // Read before the append, so that an ignored batch can be shown to leave the table's row
        // count where it was.
        const qsizetype rowsBefore = table->numberOfRowsInSection(0);
        list->tableViewAppendMessages(table, appended);
        EXPECT_EQ(list->firstUnreadMsgIdx(), c.unread);
        EXPECT_EQ(qsizetype(list->messages().size()), c.rows);
        EXPECT_EQ(table->numberOfRowsInSection(0), c.counterRaiserFirst ? rowsBefore : c.rows);
    }
}

TEST_F(MessageListTest, PrependingMovesTheUnreadRowDownAndAnEmptyBatchDoesNothing)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    // Row 1 is the unread one. Three read messages put in front move it to 1 + 3 = 4, and the
    // table then has 2 + 3 = 5 rows; the empty batch in between must not shift it.
    list->tableViewSetMessages(table, alaMessages(chat, {true, false}));
    ASSERT_EQ(list->firstUnreadMsgIdx(), 1);
    list->tableViewPrependMessages(table, {});
    EXPECT_EQ(list->firstUnreadMsgIdx(), 1);
    list->tableViewPrependMessages(table, alaMessages(chat, {true, true, true}));
    EXPECT_EQ(list->firstUnreadMsgIdx(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

TEST_F(MessageListTest, AllReadScrollsToTheNewestRowAndAnEmptyListAnswersNo)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    // No messages have been set yet, so there is no row to scroll to and no latest message to be
    // at: all three questions answer false.
    EXPECT_FALSE(list->tableViewScrollToFirstUnreadMessageAnimated(table, false));
    EXPECT_FALSE(list->tableViewScrollToLatestMessageAnimated(table, false));
    EXPECT_FALSE(list->tableViewIsPositionedAtLatestMessage(table));

    Messages many;
    for (int i = 0; i < 30; ++i)
        many.push_back(message(chat, kAla, QStringLiteral("wiadomość %1").arg(i)));
    list->tableViewSetMessages(table, many);
    // Setting the messages neither picks a row nor scrolls: with all 30 read the index stays -1
    // and the table is not at its end.
    ASSERT_EQ(list->firstUnreadMsgIdx(), -1);
    EXPECT_FALSE(list->tableViewIsPositionedAtLatestMessage(table));
    EXPECT_TRUE(list->tableViewScrollToFirstUnreadMessageAnimated(table, false));
    // The scroll call changes state as well as position: with nothing unread it takes the last
    // row, 30 - 1 = 29, as the first unread one and goes there.
    EXPECT_EQ(list->firstUnreadMsgIdx(), 29);
    EXPECT_TRUE(list->tableViewIsPositionedAtLatestMessage(table));

    // Moving the table back by hand shows that the position is worked out from the current offset
    // and not remembered from the last scroll.
    table->setContentOffset(QPointF(0, 0));
    EXPECT_FALSE(list->tableViewIsPositionedAtLatestMessage(table));
    EXPECT_TRUE(list->tableViewScrollToLatestMessageAnimated(table, false));
    EXPECT_TRUE(list->tableViewIsPositionedAtLatestMessage(table));
}

TEST_F(MessageListTest, UnreadRowIsScrolledToTheTop)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    Messages many;
    // Rows 0 to 11 are read and row 12 is the first unread. The 17 rows after it leave the table
    // room to bring row 12 up to the top edge.
    for (int i = 0; i < 30; ++i)
        many.push_back(message(chat, kAla, QStringLiteral("wiadomość %1").arg(i), i < 12));
    list->tableViewSetMessages(table, many);
    ASSERT_TRUE(list->tableViewScrollToFirstUnreadMessageAnimated(table, false));
    // value(0) gives a default path when no row is visible, so an empty table fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(table->indexPathsForVisibleRows().value(0), ui::IndexPath(12, 0));
}

// A name is shown when the author changes or when 60 seconds or more have passed since the same
// author's previous message. Conference lines and gifts carry no name, whoever sent them.
TEST_F(MessageListTest, NameLineByAuthorTimeAndKind)
{
    struct Row {
        qint64 author;
        const char* body;
        // Seconds are counted from one common start for the whole case, not from the row before.
        int seconds;
        bool name;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
    };
    // The first two cases hold the limit from both sides: 59 seconds still share a name, 60 do
    // not. A change of partner names the row even after one second, while the gift stays without a
    // name although its author differs from the row above.
    const std::vector<Case> cases = {
        {"59 s apart share the name", {{kAla, "a", 0, true}, {kAla, "b", 59, false}}},
        {"60 s apart both named", {{kAla, "a", 0, true}, {kAla, "b", 60, true}}},
        {"partner change", {{kAla, "a", 0, true}, {kOwn, "b", 1, true}, {kAla, "c", 2, true}}},
        {"conference line in row 0", {{kAla, "qx-conference://joined", 0, false}, {kBob, "b", 1, true}}},
        {"gift never named", {{kAla, "a", 0, true}, {kBob, "qx-gift://id=1", 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One chat for each case, numbered from kBob + 1 by the position of the case in the
        // vector.
        const auto chat = chatWith(kBob + qint64(&c - cases.data()) + 1);
        makeList(chat);
        Messages rows;
        for (const Row& row : c.rows)
            rows.push_back(message(chat, row.author, QString::fromUtf8(row.body), true, row.seconds));
        list->tableViewSetMessages(table, rows);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(list->showsNameAtRow(qsizetype(i)), c.rows[i].name) << "row " << i;
    }
}

TEST_F(MessageListTest, CellsAreBestCellsMarkedMineOrTheirs)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    list->tableViewSetMessages(table, {message(chat, kAla, QStringLiteral("od Ali")), message(chat, kOwn, QStringLiteral("ode mnie"), true, 1)});
    // Cells are made for rows on the screen, so the layout has to come before they are looked up.
    table->layoutIfNeeded();
    auto* theirs = dynamic_cast<QXChatsBestTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
    auto* mine = dynamic_cast<QXChatsBestTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(1, 0)));
    // The casts give null for a missing cell as well as for one of another class; stopping here
    // keeps the lines below from using a null pointer.
    ASSERT_TRUE(theirs && mine);
    EXPECT_EQ(theirs->reuseIdentifier(), QStringLiteral("BEST"));
    EXPECT_FALSE(theirs->me());
    EXPECT_TRUE(mine->me());
    EXPECT_EQ(mine->message()->body(), QStringLiteral("ode mnie"));
}

// With 300 rows, a list that made a new cell for every row coming into view would go far past the
// limit; staying under it means that cells are used again.
TEST_F(MessageListTest, ScrollingEndToEndMakesNoMoreCellsThanTheScreenHoldsPlusTwo)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    Messages many;
    // Own and foreign messages alternate, so cells are reused across both kinds. Rows 0 to 249 are
    // read, which makes row 250 the first unread.
    for (int i = 0; i < 300; ++i)
        many.push_back(message(chat, i % 2 ? kAla : kOwn, QStringLiteral("wiadomość %1").arg(i), i < 250, i));
    list->tableViewSetMessages(table, many);
    // A long jump to row 250 comes first and the slow pass from the top after it, so both ways of
    // moving count towards the same number of cells.
    ASSERT_TRUE(list->tableViewScrollToFirstUnreadMessageAnimated(table, false));
    table->layoutIfNeeded();
    qsizetype visible = table->indexPathsForVisibleRows().size();
    // The largest offset that still fills the table: the height of all rows less the height of
    // what is seen at once.
    const qreal end = table->contentSize().height() - table->frame().height();
    // Small steps with a layout after each let rows come and go a few at a time, as under a
    // finger.
    for (qreal y = 0; y <= end; y += 37) {
        table->setContentOffset(QPointF(0, y));
        table->layoutIfNeeded();
        // The number of visible rows depends on where the edges cut them, so the limit is taken
        // from the fullest screen met on the way.
        visible = std::max(visible, table->indexPathsForVisibleRows().size());
    }
    // Guards the check below: with hardly any row visible, a small number of cells would prove
    // nothing.
    EXPECT_GT(visible, 3);
    EXPECT_LE(list->cellsMade(), visible + 2);
}

TEST_F(MessageListTest, EmoticonSettingChangeIsAnnouncedByTheList)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    int announced = 0;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Registered for posts whose sender is this list, so the preferences' own notification is not
    // counted. The registration is declared after the counter its block refers to and is therefore
    // destroyed before it.
    fnd::ObserverRegistration token(center, center.addObserver(kQXChatsMessagesTableViewDataSourceDidChangeNotification, list.get(),
                                                               [&](const fnd::Notification&) { ++announced; }));
    // Posts in the name of the preferences and carries the list of changed keys; that list is what
    // lets the message list tell an emoticon change from a sound change.
    const auto post = [&](const QString& key) {
        center.post(kQXNotificationPreferencesChanged, preferences.get(),
                    QVariantMap{{kQXAppSettingsModifiedSettingsKey, QStringList{key}}});
    };
    post(kQXSoundEnabledKey);
    EXPECT_EQ(announced, 0);
    post(kQXEmoticonsTypeKey);
    // Nothing runs the event loop between the post and this check, so the list has to announce the
    // change within the post itself.
    EXPECT_EQ(announced, 1);
}

TEST_F(MessageListTest, LinkTapsGoByScheme)
{
    const auto chat = chatWith(kAla);
    makeList(chat);
    // Web links are opened from the URL alone, so no view is needed here.
    list->linkViewClickedURL(nullptr, QUrl(QStringLiteral("https://example.invalid/a")));
    list->linkViewClickedURL(nullptr, QUrl(QStringLiteral("http://example.invalid/b")));
    // An attachment that would open a chat and send a text in the user's name does nothing.
    list->linkViewClickedURL(nullptr, QUrl(QStringLiteral("qx-chats:/chat?chat_interlocutors=1&chat_message=x&chat_forceSend=1")));
    list->linkViewClickedURL(nullptr, QUrl(QStringLiteral("mailto:ala@example.invalid")));
    // Compares the whole list, in order: the two web addresses and nothing from the two taps that
    // followed.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.invalid/a")), QUrl(QStringLiteral("http://example.invalid/b"))}));
    EXPECT_TRUE(appDelegate->opened.isEmpty());
    EXPECT_FALSE(module->presentedViewController());
}

// A web address written in a text (no attachment stands for it) is drawn whole, with no
// emoticon made of the codes inside it, and a tap where it is drawn opens it; an e-mail
// address keeps its codes as letters too. Only the address is underlined and opens: marks
// written right after it are drawn with it but open nothing, and addresses after them are
// found all the same.
TEST_F(MessageListTest, AddressesInATextAreDrawnWholeAndOpenWhereTheyAreDrawn)
{
    struct Link {
        QString address; // as written
        QString opens;
    };
    const QString marks(30, QLatin1Char('!'));
    const struct {
        QString written; // words between "zobacz" and ":)"
        QList<Link> links; // none: an e-mail address, drawn whole and not opened
    } cases[] = {
        {QStringLiteral("https://127.0.0.1:36781/p/1"), {{"https://127.0.0.1:36781/p/1", "https://127.0.0.1:36781/p/1"}}},
        {QStringLiteral("http://example.pl/a:Pb"), {{"http://example.pl/a:Pb", "http://example.pl/a:Pb"}}},
        {QStringLiteral("https://example.pl/kot_(mruczy;)"),
         {{"https://example.pl/kot_(mruczy;)", "https://example.pl/kot_(mruczy;)"}}},
        {QStringLiteral("www.example.pl/(8)"), {{"www.example.pl/(8)", "http://www.example.pl/(8)"}}},
        {QStringLiteral("https://example.pl"), {{"https://example.pl", "https://example.pl"}}},
        {QStringLiteral("maxdom@example.pl"), {}},
        {QStringLiteral("www.example.com:3000/page"), {{"www.example.com:3000/page", "http://www.example.com:3000/page"}}},
        {QStringLiteral("www.onet.pl") + marks, {{"www.onet.pl", "http://www.onet.pl"}}},
        {QStringLiteral("www.onet.pl") + marks + QStringLiteral(" http://example.pl/a:Pb"),
         {{"www.onet.pl", "http://www.onet.pl"}, {"http://example.pl/a:Pb", "http://example.pl/a:Pb"}}},
    };
    const auto chat = chatWith(kAla);
    makeList(chat);
    Messages shown;
    for (const auto& c : cases)
        shown.push_back(message(chat, kAla, QStringLiteral("zobacz ") + c.written + QStringLiteral(" :)")));
    list->tableViewSetMessages(table, shown);
    // The messages were set in the order of cases, so the row number is also the index of the
    // case.
    for (qsizetype row = 0; row < qsizetype(std::size(cases)); ++row) {
        const auto& c = cases[row];
        SCOPED_TRACE(c.written.toStdString());
        // The row must be on the screen to have a cell, to be drawn and to take taps; without
        // animation it is there at once.
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(row, 0), ui::TableViewScrollPosition::Middle, false);
        ui::TestDriver::layout();
        ui::TestDriver::renderScreen(); // the label knows where it drew the address
        auto* cell = dynamic_cast<QXChatsBestTableViewCell*>(table->cellForRowAtIndexPath(ui::IndexPath(row, 0)));
        ASSERT_TRUE(cell);
        // Hidden labels are passed over, since they show nothing of this message; if several were
        // visible, the last one would be taken.
        QXNewEmoticonLabel* label = nullptr;
        for (ui::View* view : cell->contentView()->subviews())
            if (auto* found = dynamic_cast<QXNewEmoticonLabel*>(view); found && !found->isHidden())
                label = found;
        ASSERT_TRUE(label);
        // Emoticons are put in brackets, so a code drawn as a picture can be told from the same
        // letters left as text.
        QStringList drawn;
        for (const QXRefactoredTextElement& element : *label->refactoredText())
            drawn << (element.isEmoticon() ? QStringLiteral("[%1]").arg(element.text) : element.text);
        // Splitting at spaces gives one element for each written word. The last case expects four:
        // "zobacz", the first address together with its 30 marks, the second address and "[:)]".
        // An emoticon made inside an address would add elements and fail.
        EXPECT_EQ(drawn, QStringList{QStringLiteral("zobacz")} + c.written.split(QLatin1Char(' ')) + QStringList{QStringLiteral("[:)]")});
        // Must stop on a mismatch, as the loop below takes a box by the index of its link. The
        // e-mail address expects no boxes, so for it the loop does not run.
        ASSERT_EQ(label->linkBoxes().size(), size_t(c.links.size()));
        for (qsizetype i = 0; i < c.links.size(); ++i) {
            const auto& box = label->linkBoxes()[size_t(i)];
            EXPECT_EQ(box.link, c.links[i].address);
            // Cleared for every link, so that the tap which opened the previous address is not
            // counted here.
            opened.clear();
            // A tap just before or after the address (beside "zobacz", on the marks after it)
            // opens nothing; one on the address opens it.
            if (box.frame.left() > 2)
                ui::TestDriver::tap(label, QPointF(box.frame.left() - 2, box.frame.center().y()));
            ui::TestDriver::tap(label, QPointF(box.frame.right() + 2, box.frame.center().y()));
            // Looks for the element that holds the address plus marks. Its width covers both, so 2
            // short of its right edge lies on the last mark, well outside the box of the address.
            for (const QXRefactoredTextElement& element : *label->refactoredText())
                if (element.isText() && element.text != box.link && element.text.startsWith(box.link))
                    ui::TestDriver::tap(label, QPointF(box.frame.left() + element.width - 2, box.frame.center().y()));
            EXPECT_TRUE(opened.isEmpty());
            ui::TestDriver::tap(label, box.frame.center());
            EXPECT_EQ(opened, QList<QUrl>{QUrl(c.links[i].opens)});
        }
    }
}

TEST_F(MessageListTest, UncachedEmbeddedImageOpensAnEmptyPreviewAndAsksTheSenderOnce)
{
    // The question to the sender goes out over the session, so the account has to be signed in
    // before the tap.
    signIn();
    const auto chat = chatWith(kAla);
    makeList(chat);
    // Later counts are compared with this one, so packets of the same type sent earlier do not
    // matter.
    const std::size_t before = ownSession->receivedOfType(125).size();
    const QString link = QStringLiteral("qx-embedimg://size=500&crc32=77&qx=%1").arg(kAla);
    QXChatsLinkView view(QRectF(0, 0, 300, 60));
    view.setLink(link);
    list->linkViewClickedURL(&view, QUrl(link));
    const auto preview = std::dynamic_pointer_cast<QXImagePreviewViewController>(module->presentedViewController());
    ASSERT_TRUE(preview);
    // The preview opens at once, before any picture data is there, and so starts without an image.
    EXPECT_TRUE(preview->previewImage().isNull());
    ASSERT_TRUE(qxtest::runUntil([&] { return ownSession->receivedOfType(125).size() == before + 1; }));
    // The wait above ends at the first packet; running what is still queued would bring out a
    // second one sent by the same tap.
    qxtest::drainEvents();
    EXPECT_EQ(ownSession->receivedOfType(125).size(), before + 1);
    // The same picture asked again before it could arrive is not asked twice.
    list->linkViewClickedURL(&view, QUrl(link));
    qxtest::drainEvents();
    EXPECT_EQ(ownSession->receivedOfType(125).size(), before + 1);
}

// A press in the list belongs to the message under it: a reload that leaves the pressed message
// in its place lets a long press on its link go on to the copy menu, also when the list holds the
// message as another object of the store now; one that puts another message there ends it.
TEST_F(MessageListTest, ALongPressOnALinkLastsThroughAReloadThatLeavesItsMessageInPlace)
{
    enum class Reload { TextBelow, TextAbove, ReadAgain };
    struct Case {
        const char* what;
        Reload reload;
        // Whether the copy menu is expected once the press has lasted long enough.
        bool menu;
    };
    const Case cases[] = {{"a text below", Reload::TextBelow, true},
                          {"a text above", Reload::TextAbove, false},
                          {"the same texts read again from the store", Reload::ReadAgain, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chat = chatWith(kAla);
        makeList(chat);
        const QString address = QStringLiteral("http://example.pl/a");
        // The two texts lie 60 and 30 seconds back, with the linked one first, so it sits in row 0
        // where the link view is looked for.
        const auto linked = message(chat, kAla, address, true, -60);
        linked->setAttachments({QXChatsMessage::attachment(address, 1)});
        const auto next = message(chat, kAla, QStringLiteral("i jeszcze to"), true, -30);
        list->tableViewSetMessages(table, {linked, next});
        ui::TestDriver::layout();
        // Searches the views depth first and gives null when there is no link view. It is a
        // std::function because the block calls itself by name; the view passed in must not be
        // null.
        std::function<QXChatsLinkView*(ui::View*)> linkIn = [&](ui::View* view) -> QXChatsLinkView* {
            if (auto* link = dynamic_cast<QXChatsLinkView*>(view))
                return link;
            for (ui::View* child : view->subviews())
                if (QXChatsLinkView* link = linkIn(child))
                    return link;
            return nullptr;
        };
        QXChatsLinkView* link = linkIn(table->cellForRowAtIndexPath(ui::IndexPath(0, 0)));
        ASSERT_TRUE(link);
        // Converted to window coordinates, as the touches are sent to the window. The point is
        // fixed before the reload, so the finger stays put even if the rows move under it.
        const QPointF finger = link->convertPointToView(link->bounds().center(), nullptr);

        // Another context of the store: the same rows as objects of their own.
        store()->save();
        const auto other = store::Context::create(store()->persistentStoreCoordinator());
        const auto readAgain = [&](const std::shared_ptr<QXChatsMessage>& message) {
            return std::dynamic_pointer_cast<QXChatsMessage>(other->objectWithID(message->objectID()));
        };

        // The press begins before the reload and is held through it; the finger is lifted at the
        // end of the case.
        ui::TestDriver::touchDown(window.get(), finger);
        const auto arriving = message(chat, kAla, QStringLiteral("nowy"), false);
        switch (c.reload) {
        case Reload::TextBelow:
            list->tableViewSetMessages(table, {linked, next, arriving});
            break;
        case Reload::TextAbove:
            // The new text takes row 0 and the pressed message moves to row 1, so another message
            // now lies under the finger and the menu must not come.
            list->tableViewSetMessages(table, {arriving, linked, next});
            break;
        case Reload::ReadAgain:
            ASSERT_TRUE(readAgain(linked) && readAgain(next));
            // If the second context returned the very same object, the case would not test a
            // message recognised across two objects.
            ASSERT_NE(readAgain(linked), linked);
            list->tableViewSetMessages(table, {readAgain(linked), readAgain(next)});
            break;
        }
        ui::TestDriver::layout();
        // The long press is timed by the test clock, so half a second passes without waiting;
        // draining then runs what became due.
        clock->advance(fnd::seconds(0.5));
        qxtest::drainEvents();
        EXPECT_EQ(ui::MenuController::sharedMenuController().isMenuVisible(), c.menu);
        // Lifts the finger, hides the menu and gives up the first responder, so that the next case
        // starts without a press or a menu left over.
        ui::TestDriver::touchUp(window.get(), finger);
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        if (ui::Responder* responder = ui::Responder::currentFirstResponder())
            responder->resignFirstResponder();
    }
}

} // namespace
} // namespace chatlist_test

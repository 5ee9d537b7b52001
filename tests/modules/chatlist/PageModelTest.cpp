// The chat screen's page model: its pages, their lists and tags, memory warnings and the
// parked model following chats by itself.
#include "tests/modules/chatlist/ChatListTestSupport.h"

#include "modules/chats/page/QXChatsActiveChatsDataSourcesArray.h"

#include "platform/foundation/KeyValueCoding.h"

namespace chatlist_test {
namespace {

class PageModelTest : public ChatListTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the module is built from the context, and the tests
        // later pass that module to the model to make lists.
        ChatListTest::SetUp();
        module = QXModuleController::initWithContext<QXChatsModuleController>(context);
    }
    void TearDown() override
    {
        // Dropped before the base tear-down, so the model is gone before the base takes its own
        // parts down.
        model.reset();
        ChatListTest::TearDown();
    }
    std::vector<std::shared_ptr<QXChatsChat>> activeChats(int count)
    {
        std::vector<std::shared_ptr<QXChatsChat>> chats;
        // Numbers run on from 60000, so chats[1] is the chat with 60001; tests that write messages
        // as that sender count on it.
        for (int i = 0; i < count; ++i)
            chats.push_back(chatWith(60000 + i));
        return chats;
    }
    void makeModel(const std::vector<std::shared_ptr<QXChatsChat>>& chats, qsizetype current = 0)
    {
        model = QXChatsActiveChatsDataSourcesArray::initWithContextActiveAndLatestChatsCurrent(context, chats, current);
    }
    // Every page's list made.
    void makeLists()
    {
        // ASSERT_TRUE leaves only this helper when a list can't be made; the calling test goes on
        // and fails at its own checks.
        for (qsizetype i = 0; i < model->count(); ++i)
            ASSERT_TRUE(model->dataSrcAtIndexWithModuleController(i, module));
    }
    // One entry per page: its list's tag, or -1 where no list has been made. dataSrcAtIndex only
    // looks a list up, so reading the tags makes none.
    std::vector<qsizetype> tags()
    {
        std::vector<qsizetype> out;
        for (qsizetype i = 0; i < model->count(); ++i)
            out.push_back(model->dataSrcAtIndex(i) ? model->dataSrcAtIndex(i)->tag() : -1);
        return out;
    }
    std::shared_ptr<QXChatsActiveChatsDataSourcesArray> model;
};

TEST_F(PageModelTest, OnlyActiveChatsBecomePagesInTheGivenOrder)
{
    const auto a = chatWith(60001);
    const auto b = chatWith(60002);
    const auto c = chatWith(60003);
    b->moveActiveToLatest();
    // Index 1 is b in the given order but c among the pages that are kept, and c has to be the
    // current chat.
    makeModel({a, b, c}, 1);
    EXPECT_EQ(model->activeChats(), (std::vector<std::shared_ptr<QXChatsChat>>{a, c}));
    EXPECT_EQ(model->currentChat(), c);
    EXPECT_EQ(model->indexOfActiveChat(b), QXChatsActiveChatsDataSourcesArray::kNotFound);
    EXPECT_FALSE(model->dataSrcAtIndex(0));
    // Custom data is there before the page has a list, and an index past the last page gives null.
    ASSERT_TRUE(model->customDataAtIndex(1));
    EXPECT_EQ(model->customDataAtIndex(1)->distToBottomTimesWidth(), QXChatsChatCustomData::kNothingRemembered);
    EXPECT_FALSE(model->customDataAtIndex(2));
    // Steps from page 1 to 2 with only two pages, so there is no current chat rather than a
    // failure.
    model->incCurrentChatIdx();
    EXPECT_FALSE(model->currentChat());
}

TEST_F(PageModelTest, InsertingAndRemovingPagesRenumbersTheLists)
{
    makeModel(activeChats(3));
    makeLists();
    // Held by pointer to show that what page 2 remembers moves along with its chat when a page is
    // inserted.
    const auto remembered = model->customDataAtIndex(2);
    const auto added = chatWith(60100);
    const qsizetype index = model->addActiveChat(added);
    EXPECT_EQ(model->activeChatAtIndex(index), added);
    EXPECT_FALSE(model->dataSrcAtIndex(index));
    std::vector<qsizetype> expected;
    // The new page has no list yet and the lists after it take higher tags: an insertion at 1
    // gives 0, -1, 2, 3.
    for (qsizetype i = 0; i < model->count(); ++i)
        expected.push_back(i == index ? -1 : i);
    EXPECT_EQ(tags(), expected);
    // The old page 2 is at 3 if the new page went in before it, and still at 2 if the new page was
    // appended.
    EXPECT_EQ(model->customDataAtIndex(index < 3 ? 3 : 2), remembered);

    model->removeActiveChatAtIndex(index);
    // With the added page gone, removing the first leaves the lists tagged 1 and 2, which must
    // become 0 and 1.
    model->removeActiveChatAtIndex(0);
    EXPECT_EQ(tags(), (std::vector<qsizetype>{0, 1}));
    // An index past the end removes nothing.
    model->removeActiveChatAtIndex(9);
    EXPECT_EQ(model->count(), 2);
}

TEST_F(PageModelTest, MemoryWarningKeepsTheListsInUseAndDroppedOnesAreRemadeWithTheirTag)
{
    makeModel(activeChats(6));
    makeLists();
    const auto kept = model->dataSrcAtIndex(3);
    // The three indexes name the pages whose lists are in use; pages 0, 1 and 5 lose theirs.
    model->didReceiveMemoryWarningWithUsedDataSources(2, 3, 4);
    EXPECT_EQ(tags(), (std::vector<qsizetype>{-1, -1, 2, 3, 4, -1}));
    EXPECT_EQ(model->dataSrcAtIndex(3), kept);
    const auto remade = model->dataSrcAtIndexWithModuleController(5, module);
    ASSERT_TRUE(remade);
    EXPECT_EQ(remade->tag(), 5);
    EXPECT_EQ(remade->activeChat(), model->activeChatAtIndex(5));

    // -1 in all three places names no page, so all six lists go.
    model->didReceiveMemoryWarningWithUsedDataSources(-1, -1, -1);
    EXPECT_EQ(tags(), (std::vector<qsizetype>(6, -1)));
}

TEST_F(PageModelTest, ParkedModelFollowsMessagesChatsAndMemoryWarnings)
{
    const auto chats = activeChats(2);
    // Written before the model exists, so it is loaded with the list; only the next message has to
    // be followed.
    message(chats[1], 60001, QStringLiteral("stara"));
    makeModel(chats);
    makeLists();
    model->beginAutoMode();

    message(chats[1], 60001, QStringLiteral("nowa"), false, 5);
    const auto list = model->dataSrcAtIndex(1);
    ASSERT_EQ(list->messages().size(), 2u);
    EXPECT_EQ(list->messages().back()->body(), QStringLiteral("nowa"));
    // The older line counts as read, so the first unread one is at index 1.
    EXPECT_EQ(list->firstUnreadMsgIdx(), 1);
    EXPECT_EQ(model->dataSrcAtIndex(0)->messages().size(), 0u);

    const auto created = chatWith(60200);
    fnd::NotificationCenter::defaultCenter().post(fnd::Notification{kQXChatsActiveChatWasCreatedNotification, created.get(), {}, created});
    EXPECT_NE(model->indexOfActiveChat(created), QXChatsActiveChatsDataSourcesArray::kNotFound);
    EXPECT_EQ(model->count(), 3);

    // Only the chat is told; the model has to notice the change and drop the page itself.
    chats[0]->moveActiveToLatest();
    EXPECT_EQ(model->indexOfActiveChat(chats[0]), QXChatsActiveChatsDataSourcesArray::kNotFound);
    EXPECT_EQ(model->count(), 2);

    // A parked model has no page on screen, so both remaining lists are dropped.
    ui::Application::sharedApplication().receiveMemoryWarning();
    EXPECT_EQ(tags(), (std::vector<qsizetype>{-1, -1}));

    // Handed back to a chat screen: the model no longer acts by itself.
    model->endAutoMode();
    // The memory warning dropped this list, so it is made anew and loads the two stored messages.
    // The index is looked up because the pages have shifted. The third message must then leave the
    // size at 2.
    const auto again = model->dataSrcAtIndexWithModuleController(model->indexOfActiveChat(chats[1]), module);
    message(chats[1], 60001, QStringLiteral("po powrocie"), false, 9);
    EXPECT_EQ(again->messages().size(), 2u);
}

TEST_F(PageModelTest, RemovedConferenceLineReloadsThatPagesList)
{
    const auto chats = activeChats(2);
    const auto line = message(chats[0], 60000, QStringLiteral("qx-conference://empty"));
    makeModel(chats);
    makeLists();
    ASSERT_EQ(model->dataSrcAtIndex(0)->messages().size(), 1u);
    // The line is cut from its chat and the chat's ends are cleared before the post, so a reload
    // at that moment finds no messages. The model is not parked here, so the reload doesn't depend
    // on auto mode.
    line->setChat(nullptr);
    chats[0]->setFirstMessage(nullptr);
    chats[0]->setLastMessage(nullptr);
    fnd::NotificationCenter::defaultCenter().post(QStringLiteral("notificationMessageWasRemoved"), nullptr,
                                                  QVariantMap{{QStringLiteral("chat"), fnd::variantFromObject(chats[0])}});
    EXPECT_TRUE(model->dataSrcAtIndex(0)->messages().empty());
}

TEST_F(PageModelTest, ParkedModelShowsATextThatArrivedThroughTheServer)
{
    signIn();
    const auto chat = chatWith(kAla);
    makeModel({chat});
    makeLists();
    model->beginAutoMode();
    ala.client->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Hej, jesteś?"), QString(), kOwn);
    // The text comes through the server, so the test runs until it shows up in the list.
    ASSERT_TRUE(qxtest::runUntil([&] { return !model->dataSrcAtIndex(0)->messages().empty(); }));
    EXPECT_EQ(model->dataSrcAtIndex(0)->messages().back()->body(), QStringLiteral("Hej, jesteś?"));
    EXPECT_EQ(model->dataSrcAtIndex(0)->firstUnreadMsgIdx(), 0);
}

} // namespace
} // namespace chatlist_test

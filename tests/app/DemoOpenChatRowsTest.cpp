// The rows of a chat left open while the client is away from the server: what the client lets go
// of to fetch it again never stays drawn as an empty row.
#include "tests/app/DemoChatScreenSupport.h"

#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/page/QXTableViewWithPinchRecognition.h"
#include "platform/ui/TableView.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"
#include "tests/peer/LastConversationsService.h"

namespace app_test {
namespace {

using DemoOpenChatRowsTest = DemoChatScreenTest;

// Ania's chat is open with its history from the archive when the server hangs for three minutes;
// meanwhile the conversation goes on from another device. Back online, "Ostatnie" learns of the
// newer conversation and lets the chat's archived texts go, to be fetched again: every row the
// open page draws then is a text the chat still holds, never one let go (drawn without its
// sender, its time and its bubble).
TEST_F(DemoOpenChatRowsTest, RowsOfTheOpenChatAreNeverTextsTheChatLetGo)
{
    const qint64 ania = demo->people()[1].number;
    std::shared_ptr<QXChatsChat> chat;
    ASSERT_NO_FATAL_FAILURE(signInWithChatOpen(ania, chat));
    const auto screen = chatScreen();
    const auto archivedRows = [&] {
        const auto list = screen->currChatView()->dataSource();
        return std::count_if(list->messages().cbegin(), list->messages().cend(),
                             [](const auto& message) { return message->hasArchiveIds(); });
    };
    ASSERT_TRUE(qxtest::runUntil([&] { return archivedRows() >= 3; })) << "the history is on the page";
    // The rows the page draws hold texts the chat holds.
    const auto rowsLetGo = [&] {
        ui::TestDriver::layout();
        QStringList gone;
        for (ui::TableViewCell* cell : screen->currChatView()->tableView()->visibleCells())
            if (const auto* row = dynamic_cast<QXChatsBestTableViewCell*>(cell))
                if (const auto message = std::dynamic_pointer_cast<QXChatsMessage>(row->message());
                    message && (message->isDeleted() || message->chat() != chat))
                    gone << QStringLiteral("a row of a text let go");
        return gone;
    };
    ASSERT_TRUE(rowsLetGo().isEmpty());

    const qsizetype listed = demo->lastConversations().listRequests().size();
    const qsizetype fetched = demo->archive().lastMessagesRequests().size();
    demo->imServer().setReachable(false);
    for (peer::IMSession* session : demo->imServer().openSessionsOf(own().toInt()))
        session->close();
    clock->advance(fnd::seconds(180));
    demo->lastConversations().touch(1, QString::number(ania), clock->now().toSecsSinceEpoch());
    demo->imServer().setReachable(true);
    bool everLetGo = false;
    ASSERT_TRUE(qxtest::runUntil([&] {
        clock->advance(fnd::seconds(1));
        everLetGo |= !rowsLetGo().isEmpty();
        // The history counts as fetched again only from a page asked for after the outage: a
        // request of the earlier session that reaches the list late leaves the old texts in place.
        return signedInWithToken() && demo->lastConversations().listRequests().size() > listed &&
               demo->archive().lastMessagesRequests().size() > fetched && archivedRows() >= 3;
    })) << "back online, the history fetched again";
    for (int second = 0; second < 5; ++second) {
        clock->advance(fnd::seconds(1));
        qxtest::drainEvents();
        everLetGo |= !rowsLetGo().isEmpty();
    }
    EXPECT_FALSE(everLetGo);
    EXPECT_TRUE(rowsLetGo().isEmpty());
}

} // namespace
} // namespace app_test

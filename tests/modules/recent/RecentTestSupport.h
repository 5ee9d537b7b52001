/*
 * Sets up the recent-conversations module for tests, with stored chats and messages, a window to
 * show it in and two peer services to answer its requests. SetUp points the configuration at those
 * services before a test builds anything. A test then signs in with the shared token, fills the
 * store or the services, and calls show(), which creates the module and leaves its list in
 * `screen`. cellAt() reads through `screen`, so it needs show() first, while rows() takes the list
 * as an argument.
 */
#pragma once

#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/recent/QXChatsListTableViewCell.h"
#include "modules/recent/QXRecentModuleController.h"
#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXConference.h"

#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "resources/QXResources.h"
#include "shell/QXModuleHost.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/LastConversationsService.h"

namespace recent_test {

using namespace messages_test;
using Entry = peer::LastConversationsService::Entry;

// Given to both peer services below and, through signInWithToken(), to the profile, so client and
// services hold the same value.
inline const QString kRecentToken = QStringLiteral("recent-token");

// The root screen as the module reaches it: which module is shown and the module bar.
class StandInRoot : public QXModuleHost {
public:
    QXBaseModuleController* activeModule() const override { return active; }
    void showActivityIndicatorWithMessage(const QString&) override {}
    void hideActivityIndicator() override {}
    bool isTheNavigationBarVisible() const override { return barVisible; }
    // Keeps just the first flag; the status bar and animation flags are dropped.
    void setNavigationBarVisibleAndStatusBarVisibleAnimated(bool bar, bool, bool) override { barVisible = bar; }
    // Not owned. show() points it at the fixture's module.
    QXBaseModuleController* active = nullptr;
    bool barVisible = true;
};

// The profile (12345) with its chat store and messages controller, the recent module
// registered, the last-conversations and archive services configured; Ala's plain client once
// signed in (signIn).
class RecentTest : public MessagesTest {
protected:
    void SetUp() override
    {
        qxInitResources();
        MessagesTest::SetUp();
        profile->setQxId(QString::number(kOwn));
        // A function-local static is initialised once per process, so the module is registered by
        // the first test and not again by later ones.
        static const bool registered = [] {
            QXRecentModuleController::registerModule();
            return true;
        }();
        (void)registered;
        configurationService.setAPIURL(QStringLiteral("conversations"), recent.baseURL().toString());
        configurationService.setAPIURL(QStringLiteral("archive"), archive.baseURL().toString());
        // Remembered before it is switched on, so that TearDown can put the earlier value back.
        savedArchive = preferences->archiveMessages();
        preferences->setArchiveMessages(true);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, hence the check. The window lets go of the module
        // before the fixture drops its own references, the list first and then the module.
        if (window)
            window->setRootViewController(nullptr);
        screen.reset();
        module.reset();
        preferences->setArchiveMessages(savedArchive);
        MessagesTest::TearDown();
    }

    void signInWithToken()
    {
        // A failed sign-in ends the helper here, before the profile gets the token.
        ASSERT_NO_FATAL_FAILURE(signIn());
        profile->setAccessToken(kRecentToken);
    }
    // The module in the window with its list on top, the list's first fetch answered.
    void show()
    {
        module = QXModuleController::initWithContext<QXRecentModuleController>(context);
        // The module gets a weak reference, so the fixture's `root` member has to outlive its use.
        module->setRootViewController(std::weak_ptr<QXModuleHost>(root));
        root->active = module.get();
        window->setRootViewController(module);
        module->setURL(QUrl(QStringLiteral("qx-recent:/index")));
        module->moduleActivated();
        ui::TestDriver::layout();
        // The cast gives null when another kind of controller is on top. A failed ASSERT leaves
        // just this helper, so a caller that must stop too has to wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        screen = std::dynamic_pointer_cast<QXRecentViewControllerIndex>(module->topQXViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(qxtest::runUntil([&] { return !screen->isLoadingDataSource(); }));
        // A second layout, as the first one ran before the fetched rows were there.
        ui::TestDriver::layout();
    }
    void advance(double seconds)
    {
        // Moves the test clock without real waiting, then handles the events that are pending.
        clock->advance(fnd::seconds(seconds));
        qxtest::drainEvents();
    }

    std::shared_ptr<QXChatsChat> chatWith(qint64 number)
    {
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context);
        return QXChatsChat::activeChatWithInterlocutorsInContext({person}, *context);
    }
    std::shared_ptr<QXChatsChat> conferenceChat(const QString& id, const QList<qint64>& numbers)
    {
        const auto chat = QXChatsChat::activeChatWithConferenceInContext(id, *context);
        for (const qint64 number : numbers)
            chat->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context));
        return chat;
    }
    // A stored message of the chat `seconds` after the clock's now, as the server delivered it
    // (with its ids).
    std::shared_ptr<QXChatsMessage> message(const std::shared_ptr<QXChatsChat>& chat, qint64 author, int seconds,
                                            bool read = true)
    {
        auto made = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(*context);
        // Read before the new message is linked in, because setLastMessage below replaces it.
        // Orders in a chat run 0, 1, 2 by call, whatever the timestamps: after a call with 10
        // seconds, one with -5 still gets the next order and becomes the last message.
        const auto last = chat->lastMessage();
        made->setBody(QStringLiteral("tekst"));
        made->setRead(read);
        made->setAcked(true);
        // The counter is shared by the chats of a test, so message ids do not repeat between
        // chats.
        made->setMessageId(QString::number(++deliveredMessages));
        made->setConversationId(QStringLiteral("1"));
        made->setOrder(last ? last->order() + 1 : 0);
        made->setTimestamp(clock->now().addSecs(seconds));
        made->setInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(author, *context));
        made->setChat(chat);
        if (!chat->firstMessage())
            chat->setFirstMessage(made);
        chat->setLastMessage(made);
        return made;
    }
    // Uses the same clock as message(), so equal offsets name the same moment as long as the clock
    // is not advanced in between.
    qint64 secondsFromNow(int seconds) const { return clock->now().addSecs(seconds).toSecsSinceEpoch(); }
    // The rows of section 1: the partner's number, "+" for a placeholder; conference ids as "c<id>".
    QStringList rows(const std::shared_ptr<QXRecentViewControllerIndex>& list) const
    {
        QStringList out;
        for (const auto& chat : list->latestChats()) {
            // A chat without a conference id and without a number shows as "0". Conferences take
            // the placeholder mark too, as in "c5+".
            QString row = chat->conferenceId().isEmpty() ? QString::number(chat->anyQXNumber().value_or(0))
                                                         : QStringLiteral("c") + chat->conferenceId();
            out << (chat->isPlaceholder() ? row + QStringLiteral("+") : row);
        }
        return out;
    }
    QXChatsListTableViewCell* cellAt(qsizetype row, qsizetype section = 1)
    {
        // Laid out first so that the cell matches the current rows. A cell of another class comes
        // back as null.
        ui::TestDriver::layout();
        return dynamic_cast<QXChatsListTableViewCell*>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath::indexPathForRowInSection(row, section)));
    }

    peer::LastConversationsService recent{QString::number(kOwn), kRecentToken};
    peer::ArchiveService archive{QString::number(kOwn), kRecentToken};
    std::shared_ptr<StandInRoot> root = std::make_shared<StandInRoot>();
    std::shared_ptr<QXRecentModuleController> module;
    std::shared_ptr<QXRecentViewControllerIndex> screen;
    bool savedArchive = true;
    // Starts at 0 for each test, as the test framework builds a new fixture, so the first message
    // has id "1".
    int deliveredMessages = 0;
};

} // namespace recent_test

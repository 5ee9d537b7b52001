/*
 * Checks the URLs that QXChatsCaller builds and what becomes of them when they are opened. The
 * first test compares their encoded text. The second reads them back the way the chat screen does,
 * to show that a value comes out as it went in and cannot turn into a parameter of its own. The
 * last registers two bare modules, puts a recording delegate into the shared application, calls
 * the openers and compares the URLs that reached the delegate, in order.
 */
#include "modules/chats/QXChatsCaller.h"

#include "shell/QXAppDelegateModules.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "shell/QXModuleURL.h"

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

#include <gtest/gtest.h>

namespace chats_test {
namespace {

// The chats module as far as opening its URLs goes.
class ChatsModuleForURLs : public QXModuleController {
    // The name is that of the chats module's real controller, not of this type, so a lookup by
    // class name finds this class once it is registered.
    QX_CLASS_NAME("QXChatsModuleController")
public:
    using QXModuleController::QXModuleController;
};

// The recent list has a module of its own because the caller's index URL has the scheme qx-recent,
// not qx-chats.
class RecentModuleForURLs : public QXModuleController {
    QX_CLASS_NAME("QXRecentModuleController")
public:
    using QXModuleController::QXModuleController;
};

class RecordingOpener : public ui::ApplicationDelegate, public QXAppDelegateModules {
public:
    // Keeps the default text form of QUrl. The openers are called with plain ASCII values only, so
    // no escapes come into the comparison.
    void showModuleForURLAnimated(const QUrl& url, bool) override { shown.push_back(url.toString()); }
    QStringList shown;
};

// What the chat screen reads of a chat URL: the module framework's parameters of the "chat"
// screen, then its own decoding of the message.
QVariantMap chatScreenParameters(const QUrl& url)
{
    // The path component picks the screen and the prefix of each key picks the parameter: on
    // /chat, chat_interlocutors=2001 arrives here as interlocutors with the value 2001.
    QVariantMap params = QXModuleURL::routedParameters(QXModuleURL::pathComponents(url), QXModuleURL::parameters(url))
                             .value(QXChatsCaller::kChatPathComponent);
    // The message is decoded only when it is there. An unconditional insert would create the key,
    // and the check that no message was smuggled in could not hold.
    if (params.contains(QStringLiteral("message")))
        params.insert(QStringLiteral("message"),
                      QXChatsCaller::chatMessageFromParameterValue(params.value(QStringLiteral("message")).toString()));
    return params;
}

TEST(ChatURLs, TextsOfTheChatURLs)
{
    const auto caller = QXChatsCaller::caller();
    ASSERT_TRUE(caller);
    EXPECT_EQ(caller->scheme(), QStringLiteral("qx-chats"));
    const struct {
        const char* name;
        QUrl url;
        // A message is escaped twice. "hej ę" first becomes hej%20%C4%99, then each percent sign
        // becomes %25, which gives hej%2520%25C4%2599. Interlocutors are joined with a plus,
        // whether given as numbers or as texts.
        QString text;
    } cases[] = {
        {"chat", caller->chatURL(), QStringLiteral("qx-chats:/chat")},
        {"index is the recent list", caller->indexURL(), QStringLiteral("qx-recent:/index")},
        {"one number", caller->activeChatURLWithInterlocutors({qlonglong(2001)}),
         QStringLiteral("qx-chats:/chat?chat_interlocutors=2001")},
        {"numbers and texts", caller->activeChatURLWithInterlocutors({qlonglong(2001), QStringLiteral("2002")}),
         QStringLiteral("qx-chats:/chat?chat_interlocutors=2001+2002")},
        {"game", caller->activeChatURLWithInterlocutorsAndGameId({qlonglong(7)}, QStringLiteral("chess")),
         QStringLiteral("qx-chats:/chat?chat_interlocutors=7&chat_gameId=chess")},
        {"message without sending", caller->activeChatURLWithInterlocutorsAndMessage({qlonglong(7)}, QStringLiteral("hej ę")),
         QStringLiteral("qx-chats:/chat?chat_interlocutors=7&chat_message=hej%2520%25C4%2599")},
        {"message sent at once",
         caller->activeChatURLWithInterlocutorsAndMessageForceSend({qlonglong(7)}, QStringLiteral("hej"), true),
         QStringLiteral("qx-chats:/chat?chat_interlocutors=7&chat_message=hej&chat_forceSend=1")},
        {"conference", caller->activeChatURLWithConferenceId(QStringLiteral("18446744073709551615")),
         QStringLiteral("qx-chats:/chat?chat_conferenceId=18446744073709551615")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.url.toString(QUrl::FullyEncoded), c.text) << c.name;
}

TEST(ChatURLs, NothingInAValueAddsAParameter)
{
    const auto caller = QXChatsCaller::caller();
    // Holds the characters that mean something in a query, a piece shaped like a parameter, and
    // %41, which one decoding too many would turn into A.
    const QString message = QStringLiteral("100% a&b=c +ę&chat_forceSend=1 %41");
    const QUrl url = caller->activeChatURLWithInterlocutorsAndMessage({qlonglong(2001)}, message);
    EXPECT_FALSE(url.toString().contains(QStringLiteral("forceSend=")));
    const QVariantMap read = chatScreenParameters(url);
    EXPECT_EQ(read.value(QStringLiteral("message")).toString(), message);
    EXPECT_EQ(read.value(QStringLiteral("interlocutors")).toString(), QStringLiteral("2001"));
    EXPECT_FALSE(read.contains(QStringLiteral("forceSend")));

    const QVariantMap sent = chatScreenParameters(caller->activeChatURLWithInterlocutorsAndMessageForceSend({qlonglong(1)}, message, true));
    EXPECT_EQ(sent.value(QStringLiteral("message")).toString(), message);
    EXPECT_EQ(sent.value(QStringLiteral("forceSend")).toString(), QStringLiteral("1"));

    // Only the message has a second layer of escaping, so an ampersand in a number or a game id
    // has to survive the framework's own decoding alone.
    const QVariantMap injected = chatScreenParameters(caller->activeChatURLWithInterlocutorsAndGameId(
        {QStringLiteral("1&chat_forceSend=1")}, QStringLiteral("x&chat_message=y")));
    EXPECT_EQ(injected.value(QStringLiteral("interlocutors")).toString(), QStringLiteral("1&chat_forceSend=1"));
    EXPECT_EQ(injected.value(QStringLiteral("gameId")).toString(), QStringLiteral("x&chat_message=y"));
    EXPECT_FALSE(injected.contains(QStringLiteral("forceSend")));
    EXPECT_FALSE(injected.contains(QStringLiteral("message")));
}

TEST(ChatURLs, OpenersShowTheChatsModuleOrTheRecentList)
{
    // A static initialiser runs once per process, so repeating the test does not register the
    // modules a second time.
    static const bool registered = [] {
        QXModuleController::registerModuleController<ChatsModuleForURLs>();
        QXModuleController::registerModuleController<RecentModuleForURLs>();
        return true;
    }();
    (void)registered;
    auto& application = ui::Application::sharedApplication();
    // The application is shared by the whole process, so its delegate is remembered here and put
    // back before the result is checked.
    const auto previous = application.delegate();
    const auto opener = std::make_shared<RecordingOpener>();
    application.setDelegate(opener);

    const auto caller = QXChatsCaller::caller();
    caller->activeChatWithInterlocutor(2001);
    caller->activeChatWithInterlocutors({qlonglong(2001), qlonglong(2002)});
    caller->activeChatWithInterlocutorAndGameId(2001, QStringLiteral("chess"));
    caller->activeChatWithInterlocutorAndMessage(2001, QStringLiteral("hej"));
    caller->activeChatWithInterlocutorAndMessageForceSend(2001, QStringLiteral("hej"), true);
    caller->activeChatWithConferenceId(QStringLiteral("5"));
    caller->chats();

    application.setDelegate(previous);
    EXPECT_EQ(opener->shown, (QStringList{QStringLiteral("qx-chats:/chat?chat_interlocutors=2001"),
                                          QStringLiteral("qx-chats:/chat?chat_interlocutors=2001+2002"),
                                          QStringLiteral("qx-chats:/chat?chat_interlocutors=2001&chat_gameId=chess"),
                                          QStringLiteral("qx-chats:/chat?chat_interlocutors=2001&chat_message=hej"),
                                          QStringLiteral("qx-chats:/chat?chat_interlocutors=2001&chat_message=hej&chat_forceSend=1"),
                                          QStringLiteral("qx-chats:/chat?chat_conferenceId=5"),
                                          QStringLiteral("qx-recent:/index")}));
}

} // namespace
} // namespace chats_test

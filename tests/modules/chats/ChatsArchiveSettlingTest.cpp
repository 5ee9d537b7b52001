// Own texts not known yet in chats that are not on screen: the chats module asks the online
// archive for their chats and settles them by its pages, within the bound of their sending.
#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsUnsettledTexts.h"

#include "accounts/QXProfile.h"
#include "platform/store/Context.h"
#include "tests/peer/ArchiveService.h"
#include "tests/support/ClockedWait.h"

#include <QUrlQuery>

namespace messages_test {
namespace {

const QString kArchiveToken = QStringLiteral("archive-token");

struct SettlingCase {
    const char* name;
    bool archiveHoldsThem;
    bool restart; // started again on the same stores between the sessions
};

class ChatsArchiveSettlingTest : public MessagesTest, public testing::WithParamInterface<SettlingCase> {
protected:
    void SetUp() override
    {
        MessagesTest::SetUp();
        configurationService.setAPIURL(QStringLiteral("archive"), archive.baseURL().toString());
        preferences->setArchiveMessages(true);
    }
    void TearDown() override
    {
        module.reset();
        MessagesTest::TearDown();
    }
    void makeModule() { module = QXModuleController::initWithContext<QXChatsModuleController>(context); }
    std::shared_ptr<QXChatsMessage> send(const QString& text)
    {
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kAla, *context);
        const auto chat = QXChatsChat::activeChatWithInterlocutorsInContext({person}, *context);
        const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, *context);
        return module->sendInChatPlainTextMessageFrom(chat, text, own);
    }
    qsizetype requestsForAla() const
    {
        qsizetype count = 0;
        for (const auto& request : archive.lastMessagesRequests())
            count += request.query().queryItemValue(QStringLiteral("interlocutorID")) == QString::number(kAla) ? 1 : 0;
        return count;
    }

    peer::ArchiveService archive{QString::number(kOwn), kArchiveToken};
    std::shared_ptr<QXChatsModuleController> module;
};

// Two texts of the same words, sent while the server held their acknowledgements, are left not
// known yet by a sign-out; no chat is on screen. The next session asks the archive for their
// chat a bounded number of times (once per retry, however many texts wait in it): when its page
// holds them, each takes its own copy in its own row, kept and told at once; when it does not,
// they are not delivered once the bound of their sending has passed.
TEST_P(ChatsArchiveSettlingTest, TextsWaitingInAChatNotOnScreenAreSettledByItsArchivePage)
{
    const SettlingCase& c = GetParam();
    quint64 nextId = 0x500;
    {
        ASSERT_NO_FATAL_FAILURE(signIn());
        profile->setAccessToken(kArchiveToken);
        makeModule();
        relay->setHoldsAcks(true);
        const QDateTime sent = clock->now();
        send(QStringLiteral("tak"));
        send(QStringLiteral("tak"));
        ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 2; }));
        if (c.restart)
            module.reset();
        ASSERT_NO_FATAL_FAILURE(signInAgain(c.restart));
        profile->setAccessToken(kArchiveToken);
        if (c.restart)
            makeModule();
        const auto chat = activeChatWith(kAla);
        ASSERT_TRUE(chat);
        std::vector<std::shared_ptr<QXChatsMessage>> texts;
        for (const auto& message : chat->messagesByOrder())
            if (message->waiting())
                texts.push_back(message);
        ASSERT_EQ(texts.size(), 2u);
        const qsizetype rows = chat->messagesCount();
        const quint64 firstId = nextId;
        if (c.archiveHoldsThem)
            for (int i = 0; i < 2; ++i)
                archive.appendToHistory(QString::number(kAla), {nextId++, 0x77, sent.toSecsSinceEpoch() + 1,
                                                                QString::number(kOwn), QStringLiteral("tak")});
        QStringList ended;
        auto& center = fnd::NotificationCenter::defaultCenter();
        const fnd::ObserverRegistration heard(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr, [&](const fnd::Notification& n) {
            ended << static_cast<const QXChatsMessage*>(n.object)->body();
        }));
        const qsizetype before = requestsForAla();
        const QDateTime bound = sent.addSecs(qint64(QXChatsUnsettledTexts::kBound));
        const auto settled = [&] { return !texts[0]->waiting() && !texts[1]->waiting(); };
        EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, 1s, [&] { return settled() || clock->now() > bound.addSecs(2); }));
        ASSERT_TRUE(settled()) << "still waiting " << sent.secsTo(clock->now()) << " s after they were sent";
        EXPECT_GT(requestsForAla(), before) << "the archive was asked for the chat";
        // The retries double from the first: a handful within the bound, one chat each.
        EXPECT_LE(requestsForAla() - before, 6);
        if (c.archiveHoldsThem) {
            EXPECT_LT(clock->now(), bound) << "settled by the archive, not by the bound";
            EXPECT_TRUE(texts[0]->acked() && texts[1]->acked());
            EXPECT_EQ(QSet<QString>({texts[0]->messageId(), texts[1]->messageId()}),
                      QSet<QString>({QString::number(firstId), QString::number(firstId + 1)}));
        } else {
            EXPECT_GE(clock->now(), bound.addSecs(-1)) << "not delivered before the bound";
            EXPECT_TRUE(texts[0]->isUndelivered() && texts[1]->isUndelivered());
        }
        EXPECT_EQ(chat->messagesCount(), rows) << "one row per text";
        EXPECT_EQ(ended, QStringList({QStringLiteral("tak"), QStringLiteral("tak")}));
        EXPECT_FALSE(store()->hasChanges());
    }
}

INSTANTIATE_TEST_SUITE_P(Archive, ChatsArchiveSettlingTest,
                         testing::Values(SettlingCase{"HoldsThem", true, false}, SettlingCase{"HoldsThemAfterARestart", true, true},
                                         SettlingCase{"LacksThem", false, false}),
                         [](const testing::TestParamInfo<SettlingCase>& info) { return std::string(info.param.name); });

// Two texts sent while the server held their acknowledgements, one the server took (its archive
// holds it) and one it lost; the user signs in again three minutes later, the bound of both long
// past, with the module living on or started again on the same stores. The archive is asked
// about their chat before anything is said: the text it holds is delivered and never stood not
// delivered on the way, the other is not delivered once the archive's page came without it.
using ChatsArchiveJudgingTest = ChatsArchiveSettlingTest;

TEST_P(ChatsArchiveJudgingTest, TextsWaitingPastTheirBoundAtTheNextSignInAreJudgedByTheArchiveFirst)
{
    const SettlingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(signIn());
    profile->setAccessToken(kArchiveToken);
    makeModule();
    relay->setHoldsAcks(true);
    const QDateTime sent = clock->now();
    const QString taken = QStringLiteral("doszlo");
    const QString lost = QStringLiteral("zginelo");
    send(taken);
    send(lost);
    ASSERT_TRUE(qxtest::runUntil([&] { return relay->heldAcks() == 2; }));
    archive.appendToHistory(QString::number(kAla), {0x600, 0x77, sent.toSecsSinceEpoch() + 1, QString::number(kOwn), taken});
    if (c.restart)
        module.reset();
    ASSERT_NO_FATAL_FAILURE(signInAgain(c.restart, [&] {
        clock->advance(3min);
        profile->setAccessToken(kArchiveToken);
    }));
    profile->setAccessToken(kArchiveToken);

    // What each end said, as it was said: the text and whether the archive had been asked.
    QStringList ended;
    const qsizetype before = requestsForAla();
    auto& center = fnd::NotificationCenter::defaultCenter();
    const fnd::ObserverRegistration heard(center, center.addObserver(kQXChatsMessageDidEndWaiting, nullptr, [&](const fnd::Notification& n) {
        const auto* text = static_cast<const QXChatsMessage*>(n.object);
        ended << QStringLiteral("%1 %2%3")
                     .arg(text->body(), text->isUndelivered() ? QStringLiteral("not delivered") : QStringLiteral("delivered"),
                          requestsForAla() > before ? QString() : QStringLiteral(" unasked"));
    }));
    if (c.restart)
        makeModule();
    const auto chat = activeChatWith(kAla);
    ASSERT_TRUE(chat);
    const auto textOf = [&](const QString& body) -> std::shared_ptr<QXChatsMessage> {
        for (const auto& message : chat->messagesByOrder())
            if (message->body() == body)
                return message;
        return nullptr;
    };
    ASSERT_TRUE(textOf(taken) && textOf(lost));
    bool takenShownUndelivered = false;
    EXPECT_TRUE(qxtest::runUntilAdvancing(*clock, 1s, [&] {
        takenShownUndelivered = takenShownUndelivered || textOf(taken)->isUndelivered();
        return !textOf(taken)->waiting() && !textOf(lost)->waiting();
    }));
    EXPECT_FALSE(takenShownUndelivered);
    EXPECT_TRUE(textOf(taken)->acked());
    EXPECT_TRUE(textOf(lost)->isUndelivered());
    ended.sort();
    EXPECT_EQ(ended, QStringList({taken + QStringLiteral(" delivered"), lost + QStringLiteral(" not delivered")}));
    EXPECT_FALSE(store()->hasChanges());
    EXPECT_TRUE(QXChatsMessage::waitingMessagesInContext(*context).empty());
}

INSTANTIATE_TEST_SUITE_P(Archive, ChatsArchiveJudgingTest,
                         testing::Values(SettlingCase{"ModuleLivedOn", true, false}, SettlingCase{"StartedAgain", true, true}),
                         [](const testing::TestParamInfo<SettlingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace messages_test

// What the demo keeps agrees with what it serves after a restart on the same data root: a shared
// folder accepted stays with its files, the archive answers what it answered before plus what
// came since, message ids go on (conferences' too), the history's conference stands in "Ostatnie"
// to be written in,
// and a text that came while the client was away reaches its chat at the next sign-in, once.
#include "tests/app/ArchiveAnswers.h"
#include "tests/app/DemoRestartSupport.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"
#include "modules/recent/QXRecentViewControllerIndex.h"
#include "protocol/QXClient.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoConferences.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoNotifications.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LastConversationsService.h"
#include "tests/peer/MessagesRelay.h"

#include "platform/ui/TestDriver.h"

#include <QJsonObject>
#include <QSet>

namespace app_test {
namespace {

class DemoAfterRestartTest : public DemoRestartTest {
protected:
    const QString share = QStringLiteral("demo-note-share-1");
    // The archive's list of interlocutors as the client gets it.
    QVariantList archiveInterlocutors()
    {
        auto answers = std::make_shared<ArchiveAnswers>();
        const auto archive = QXArchiveAPI::initWithContextAndDelegate(context(), answers);
        archive->interlocutorsRequest();
        EXPECT_TRUE(qxtest::runUntil([&] { return answers->received == 1; }));
        return archive->interlocutors();
    }
    // Bartek's "Przepisy", offered a minute after sign-in, accepted as the e-disc's question does.
    void acceptBarteksShare()
    {
        clock->advance(fnd::seconds(peer::DemoNotifications::kDelaySeconds));
        ASSERT_TRUE(qxtest::runUntil([&] { return !demo->edisc().shareInvitation(share).isEmpty(); }));
        context()->ediscManager()->acceptShareInvitationWithPath(share, QStringLiteral("Przepisy"));
        ASSERT_TRUE(qxtest::runUntil([&] { return !linkPathOf(share).isEmpty(); }));
    }
    // Where the own files hold the link to a share; empty when they hold none.
    QString linkPathOf(const QString& id) const
    {
        const auto& nodes = demo->edisc().nodes();
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
            if (it->entry.value(QStringLiteral("symlink_metadata")).toObject().value(QStringLiteral("name_slot")).toString()
                == QStringLiteral("share,") + id)
                return it.key();
        return {};
    }
    // The texts of the client's chat with a contact, oldest first.
    QStringList chatTexts(qint64 number)
    {
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(number, *context());
        const auto chat = person ? QXChatsChat::anyChatWithInterlocutorInContext(person, *context()) : nullptr;
        QStringList texts;
        if (chat)
            for (const auto& message : chat->messages())
                texts << message->body();
        return texts;
    }
};

TEST_F(DemoAfterRestartTest, ASharedFolderAcceptedStaysWithWhatItHolds)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(acceptBarteksShare());
    const QJsonObject invitation = demo->edisc().shareInvitation(share);
    const auto linkPath = [&] { return linkPathOf(share); };
    const QString link = linkPath();
    QMap<QString, QByteArray> held;
    const auto& nodes = demo->edisc().nodes();
    for (auto it = nodes.cbegin(); it != nodes.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("/share,%1/").arg(share)))
            held.insert(it.key(), it->content);
    ASSERT_GE(held.size(), 2) << "the folder and its file";

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        EXPECT_EQ(linkPath(), link) << "the link in the own files stays";
        EXPECT_EQ(demo->edisc().nodes().value(link).entry.value(QStringLiteral("name")).toString(), QStringLiteral("Przepisy"));
        EXPECT_EQ(demo->edisc().shareInvitation(share), invitation);
        for (auto it = held.cbegin(); it != held.cend(); ++it) {
            ASSERT_TRUE(demo->edisc().nodes().contains(it.key())) << it.key().toStdString();
            EXPECT_EQ(demo->edisc().nodes().value(it.key()).content, it.value()) << it.key().toStdString();
        }
    }

    // The link deleted from the own files: the share goes with it, for good.
    const QXEdiscPath own = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser);
    context()->ediscManager()->deleteFile(QXEDiscFile::dictionaryWithNamePathTypeNodeId(
        QStringLiteral("Przepisy"), own.pathByAppendingName(QStringLiteral("Przepisy")), QStringLiteral("symlink"),
        demo->edisc().nodes().value(link).entry.value(QStringLiteral("inode")).toString()));
    ASSERT_TRUE(qxtest::runUntil([&] { return linkPath().isEmpty(); }));
    ASSERT_NO_FATAL_FAILURE(restartBoth());
    EXPECT_TRUE(linkPath().isEmpty());
    EXPECT_FALSE(demo->edisc().nodes().contains(held.firstKey()));
}

// The link cut from the own files and pasted into a folder the user made there: after a
// restart the folder is there with the link in it, and the share is reached through it.
TEST_F(DemoAfterRestartTest, ASharedFolderMovedIntoAFolderOfTheUsersIsReachedThereAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(acceptBarteksShare());
    // The client's manager of this run (a restart brings a new one).
    const auto manager = [&] { return context()->ediscManager(); };
    const QXEdiscPath own = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser);
    const QString family = QStringLiteral("/me/file/user/Rodzina");
    // A folder listed where the client stands, opened as a tap on it opens it.
    const auto open = [&](const QString& name) {
        QVariantMap listed;
        const bool shown = qxtest::runUntil([&] {
            for (const QVariantMap& entry : manager()->fileList())
                if (QXEDiscFile::displayName(entry) == name)
                    listed = entry;
            return !listed.isEmpty();
        });
        if (!shown)
            return false;
        manager()->requestFileList(listed);
        return qxtest::runUntil([&] {
            const auto folder = manager()->folder();
            return folder && manager()->labelForEntry(*folder) == name;
        });
    };
    const auto openFamily = [&] {
        manager()->requestRootFileList();
        return open(QStringLiteral("Moje pliki")) && open(QStringLiteral("Rodzina"));
    };
    // "Nowy folder" in the own files.
    manager()->requestRootFileList();
    ASSERT_TRUE(open(QStringLiteral("Moje pliki")));
    manager()->createFolderWithName(QStringLiteral("Rodzina"));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->edisc().nodes().contains(family); }));
    const QString link = linkPathOf(share);
    manager()->cutFile(QXEDiscFile::dictionaryWithNamePathTypeNodeId(
        QStringLiteral("Przepisy"), own.pathByAppendingName(QStringLiteral("Przepisy")), QStringLiteral("symlink"),
        demo->edisc().nodes().value(link).entry.value(QStringLiteral("inode")).toString()));
    ASSERT_TRUE(openFamily());
    manager()->pasteFile();
    const QString moved = family + QStringLiteral("/Przepisy");
    ASSERT_TRUE(qxtest::runUntil([&] { return linkPathOf(share) == moved; }));
    QStringList held;
    for (auto it = demo->edisc().nodes().cbegin(); it != demo->edisc().nodes().cend(); ++it)
        if (it.key().startsWith(QStringLiteral("/share,%1/").arg(share)))
            held << it.key();

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        ASSERT_TRUE(demo->edisc().nodes().contains(family)) << "the user's folder stays";
        EXPECT_EQ(demo->edisc().nodes().value(family).entry.value(QStringLiteral("node_type")).toString(), QStringLiteral("folder"));
        EXPECT_EQ(linkPathOf(share), moved) << "the link stays in it";
        for (const QString& node : held)
            EXPECT_TRUE(demo->edisc().nodes().contains(node)) << node.toStdString();
        // Reached as the client reaches it: the folder opened lists the link.
        ASSERT_TRUE(openFamily());
        EXPECT_TRUE(qxtest::runUntil([&] {
            const QList<QVariantMap> entries = manager()->fileList();
            return std::any_of(entries.cbegin(), entries.cend(), [](const QVariantMap& entry) {
                return entry.value(QStringLiteral("name")).toString() == QStringLiteral("Przepisy");
            });
        }));
    }
}

TEST_F(DemoAfterRestartTest, TheArchiveAnswersAfterARestartWhatItAnsweredBeforeAndIdsGoOn)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const QString echo = QString::number(peer::DemoServer::kEchoNumber);
    const QString ania = QString::number(demo->people()[1].number);
    const QString franek = QString::number(demo->people()[6].number);

    // The day's texts with Echo.
    const qsizetype kept = demo->archive().history(echo).size();
    context()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Przed restartem"), QString(),
                                                                     peer::DemoServer::kEchoNumber);
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == kept + 1; }));
    clock->advance(fnd::seconds(1.0));
    ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == kept + 2; }));
    // Franek's chat deleted with its archive, and Ania's oldest conversation from the archive.
    auto answers = std::make_shared<ArchiveAnswers>();
    const auto archive = QXArchiveAPI::initWithContextAndDelegate(context(), answers);
    archive->deleteRequestWithInterlocutorIDAndInterlocutorType(franek, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return answers->deleted == 1; }));
    ASSERT_TRUE(demo->archive().history(franek).isEmpty());
    const quint64 aniasOldest = demo->archive().history(ania).first().conversation;
    archive->deleteRequestWithConversationsID(QString::number(aniasOldest, 16));
    ASSERT_TRUE(qxtest::runUntil([&] { return answers->deleted == 2; }));
    ASSERT_NE(demo->archive().history(ania).first().conversation, aniasOldest);

    QVariantList interlocutors = archiveInterlocutors();
    ASSERT_EQ(interlocutors.value(0).toMap().value(QStringLiteral("interlocutorID")).toString(), echo) << "Echo first";
    const auto histories = [&] {
        QStringList out;
        for (const QString& id : {echo, ania, franek, peer::DemoHistory::kConferenceId})
            for (const auto& m : demo->archive().history(id))
                out << QStringLiteral("%1 %2 %3 %4 %5").arg(id).arg(m.id).arg(m.conversation).arg(m.sentTime).arg(m.content);
        return out;
    };
    QStringList before = histories();
    std::uint64_t lastId = demo->relay().lastMessageId();

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_NO_FATAL_FAILURE(restartBoth());
        EXPECT_EQ(archiveInterlocutors(), interlocutors);
        EXPECT_EQ(histories(), before);
        // A new text takes an id no earlier one had.
        const qsizetype now = demo->archive().history(echo).size();
        context()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(QStringLiteral("Po restarcie"), QString(),
                                                                         peer::DemoServer::kEchoNumber);
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == now + 1; }));
        EXPECT_GT(demo->archive().history(echo).last().id, lastId);
        lastId = demo->relay().lastMessageId();
        clock->advance(fnd::seconds(1.0));
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(echo).size() == now + 2; }));
        // Echo's chat holds what came before the restart and after, each once.
        ASSERT_TRUE(qxtest::runUntil([&] { return chatTexts(peer::DemoServer::kEchoNumber).count(QStringLiteral("Echo: Po restarcie")) == run; }));
        EXPECT_EQ(chatTexts(peer::DemoServer::kEchoNumber).count(QStringLiteral("Echo: Przed restartem")), 1);
        // What the next restart must answer again.
        interlocutors = archiveInterlocutors();
        before = histories();
    }
}

TEST_F(DemoAfterRestartTest, TheHistorysConferenceStandsInTheRecentListToBeWrittenIn)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    const quint64 id = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    const QList<qint64> members = {demo->people()[1].number, demo->people()[2].number};
    const auto listed = [&](const std::shared_ptr<QXRecentViewControllerIndex>& list) {
        return list && std::any_of(list->latestChats().cbegin(), list->latestChats().cend(), [&](const auto& chat) {
                   const QList<qint64> people = chat->qxNumbers();
                   return chat->conferenceId() == QString::number(id) && chat->conferenceActive()
                          && std::all_of(members.cbegin(), members.cend(), [&](qint64 m) { return people.contains(m); });
               });
    };
    const auto memberAnswers = [&] {
        const std::uint32_t own = demo->settings().number.toUInt();
        const auto& texts = demo->imServer().conferences().texts();
        return std::count_if(texts.cbegin(), texts.cend(), [&](const auto& t) { return t.conference == id && t.sender != own; });
    };
    const auto conferenceIds = [&] {
        QStringList ids;
        if (const auto chat = QXChatsChat::activeChatWithConferenceInContext(QString::number(id), *context()))
            for (const auto& message : chat->messages())
                ids << message->messageId();
        return ids;
    };
    for (int run = 0; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run > 0) {
            ASSERT_NO_FATAL_FAILURE(run == 1 ? signOutAndIn() : restartBoth());
        }
        const auto answered = memberAnswers();
        const auto list = recentList();
        ASSERT_TRUE(qxtest::runUntil([&] { return listed(list); })) << "active, with Ania and Bartek";
        // Written in, as its chat page sends; a member answers.
        context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(id, QStringLiteral("Kręgle znowu?"), QString());
        ASSERT_TRUE(qxtest::runUntil([&] { return !demo->imServer().conferences().texts().empty()
                                                  && demo->imServer().conferences().texts().back().text == QStringLiteral("Kręgle znowu?"); }));
        clock->advance(fnd::seconds(peer::DemoConferences::kAnswerSeconds));
        EXPECT_TRUE(qxtest::runUntil([&] { return memberAnswers() == answered + 1; }));
        // The archive and the last conversations take what is said there, and keep it.
        const auto said = [&] {
            qsizetype count = 0;
            for (const auto& m : demo->archive().history(peer::DemoHistory::kConferenceId))
                count += m.content == QStringLiteral("Kręgle znowu?") ? 1 : 0;
            return count;
        };
        EXPECT_TRUE(qxtest::runUntil([&] { return said() == run + 1; }));
        EXPECT_EQ(demo->lastConversations().conversations().front().interlocutorId, peer::DemoHistory::kConferenceId);
        // The chat holds each run's answer under an id no earlier text had.
        EXPECT_TRUE(qxtest::runUntil([&] { return conferenceIds().size() == run + 1; })) << conferenceIds().join(u' ').toStdString();
        const QStringList ids = conferenceIds();
        EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size()) << ids.join(u' ').toStdString();
    }
}

TEST_F(DemoAfterRestartTest, ATextThatCameWhileTheClientWasAwayReachesItsChatAtTheNextSignInOnce)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    const qint64 echo = peer::DemoServer::kEchoNumber;
    const QString own = demo->settings().number;
    // Texts to Echo, the window closed before Echo answers; then the client alone started again,
    // or the demo too, stopped after Echo answered or before (as `scripts/qx run` stops it when
    // the client is killed).
    const struct {
        const char* name;
        QStringList texts;
        bool demoRestarts;
        bool echoAnsweredFirst;
    } cases[] = {{"the demo runs on", {QStringLiteral("Pierwszy"), QStringLiteral("Drugi")}, false, true},
                 {"the demo restarts", {QStringLiteral("Trzeci")}, true, true},
                 {"the demo stops before Echo answers", {QStringLiteral("Czwarty")}, true, false}};
    QStringList answered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype archived = demo->archive().history(QString::number(echo)).size();
        for (const QString& text : c.texts)
            context()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), qint32(echo));
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->archive().history(QString::number(echo)).size() == archived + c.texts.size(); }));
        ASSERT_NO_FATAL_FAILURE(closeClient());
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().sessionsOf(own.toInt()).empty(); }));
        if (c.echoAnsweredFirst) {
            clock->advance(fnd::seconds(1.0));
            ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().waitingTexts().size() == std::size_t(c.texts.size()); }))
                << "Echo's answers wait for the account";
        }
        if (c.demoRestarts) {
            ASSERT_NO_FATAL_FAILURE(restartDemoAndLaunch());
        } else {
            launch();
            ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged(); }));
        }
        for (const QString& text : c.texts)
            answered << QStringLiteral("Echo: ") + text;
        const auto echoes = [&] {
            QStringList out;
            for (const QString& text : chatTexts(echo))
                if (text.startsWith(QStringLiteral("Echo: ")))
                    out << text;
            return out;
        };
        ASSERT_TRUE(qxtest::runUntil([&] { return echoes().size() >= answered.size(); })) << echoes().join(u'|').toStdString();
        qxtest::drainEvents();
        EXPECT_EQ(echoes(), answered) << "in order, once";
        EXPECT_TRUE(demo->relay().waitingTexts().empty());
        EXPECT_EQ(demo->archive().history(QString::number(echo)).last().content, answered.last()) << "the archive has it too";
    }
    // Signing in again brings none of them a second time.
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    clock->advance(fnd::seconds(1.0));
    qxtest::drainEvents();
    QStringList again;
    for (const QString& text : chatTexts(echo))
        if (text.startsWith(QStringLiteral("Echo: ")))
            again << text;
    EXPECT_EQ(again, answered);
}

} // namespace
} // namespace app_test

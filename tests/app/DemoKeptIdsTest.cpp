// No id the demo handed out comes again on its data root, however the run before ended: stopped,
// killed right after handing one out, with its record damaged or lost, with a line of the
// archive's log damaged, or with a write of the record that failed once. The texts and the
// account's conference the record held are there, and a damaged line of the log is kept.
#include "tests/app/DemoRestartSupport.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscManagerClient.h"
#include "modules/edisc/QXEdiscPath.h"
#include "protocol/QXClient.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/ConferenceService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoKeptRelay.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/MessagesRelay.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace app_test {
namespace {

enum class Ending { Stopped, KilledRightAfter, DamagedRecord, DamagedLogLine, WriteFailedOnce };

const char* nameOf(Ending ending)
{
    switch (ending) {
    case Ending::Stopped: return "Stopped";
    case Ending::KilledRightAfter: return "KilledRightAfter";
    case Ending::DamagedRecord: return "DamagedRecord";
    case Ending::DamagedLogLine: return "DamagedLogLine";
    case Ending::WriteFailedOnce: return "WriteFailedOnce";
    }
    return "";
}

// The ids a demo gives next: each past every one it gave.
struct NextIds {
    std::uint64_t message = 0;
    std::uint64_t conferenceMessage = 0;
    std::uint64_t conference = 0;
    std::uint64_t conversation = 0;
    int ticket = 0;
    int publicLink = 0;
};

NextIds nextIdsOf(peer::DemoServer& demo)
{
    const peer::ConferenceService& conferences = demo.imServer().conferences();
    return {demo.relay().lastMessageId() + 1, conferences.nextMessageId(),  conferences.nextConferenceId(),
            conferences.nextConversationId(), demo.edisc().nextTicketNumber(), demo.edisc().nextPublicLinkNumber()};
}

void expectNoneGivenAgain(const NextIds& now, const NextIds& handedOut)
{
    EXPECT_GE(now.message, handedOut.message);
    EXPECT_GE(now.conferenceMessage, handedOut.conferenceMessage);
    EXPECT_GE(now.conference, handedOut.conference);
    EXPECT_GE(now.conversation, handedOut.conversation);
    EXPECT_GE(now.ticket, handedOut.ticket);
    EXPECT_GE(now.publicLink, handedOut.publicLink);
}

class LinkHeard : public QXEdiscManagerClient {
public:
    void publinkReceived(const QVariantMap& link) override { full = link.value(QStringLiteral("full")).toString(); }
    QString full;
};

using DemoKeptLinksTest = DemoRestartTest;

class DemoKeptIdsFixture : public DemoRestartTest {
protected:
    // The record's files as they lie on disc now.
    using Files = QMap<QString, QByteArray>;
    Files recordFiles() const
    {
        Files files;
        for (const QString& name : QDir(dataRoot.path()).entryList({QStringLiteral("demo-state*")}, QDir::Files)) {
            QFile file(dataRoot.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files.insert(name, file.readAll());
        }
        return files;
    }
    // The record's files as a run killed at that moment left them.
    void putBack(const Files& files)
    {
        for (const QString& name : QDir(dataRoot.path()).entryList({QStringLiteral("demo-state*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(dataRoot.filePath(name)));
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile file(dataRoot.filePath(it.key()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(it.value()), it.value().size());
        }
    }
    peer::ConferenceService& conferences() { return demo->imServer().conferences(); }
    std::uint32_t ownNumber() const { return demo->settings().number.toUInt(); }
    QStringList echoHistory()
    {
        QStringList texts;
        for (const auto& message : demo->archive().history(QString::number(peer::DemoServer::kEchoNumber)))
            texts << message.content;
        return texts;
    }
    // A text to Echo, and its answer a second later, as the client gets it.
    void textEcho(const QString& text)
    {
        context()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), peer::DemoServer::kEchoNumber);
        const auto taken = [&] { return demo->relay().waitingTexts().empty() && echoHistory().contains(text); };
        ASSERT_TRUE(qxtest::runUntil([&] { return echoHistory().contains(text); }));
        clock->advance(fnd::seconds(1.0));
        ASSERT_TRUE(qxtest::runUntil([&] { return taken() && echoHistory().contains(QStringLiteral("Echo: ") + text); }))
            << "answered and acknowledged";
    }
    // One id of every kind handed out: a conference made and written in, a public link made
    // and sent to Echo, and a file from Echo.
    void handOutOneOfEach(const QString& round)
    {
        const auto before = conferences().conferenceIds();
        context()->client()->sendConferenceCreateWithConferenceProperties({});
        conference = 0;
        ASSERT_TRUE(qxtest::runUntil([&] {
            for (const auto id : conferences().conferenceIds())
                if (std::find(before.begin(), before.end(), id) == before.end())
                    conference = id;
            return conference != 0;
        }));
        const QString said = QStringLiteral("W konferencji ") + round;
        context()->client()->sendConferenceMessageAsPlainTextAndHtmlText(conference, said, QString());
        ASSERT_TRUE(qxtest::runUntil([&] { return !conferences().texts().empty() && conferences().texts().back().text == said; }));

        const auto heard = std::make_shared<LinkHeard>();
        const auto edisc = QXEdiscManager::initWithContext(context());
        edisc->setClient(heard);
        edisc->createPublink(QXEDiscFile::dictionaryWithPath(
            QXEdiscPath::pathForFolderMode(0).pathByAppendingName(QStringLiteral("Dokumenty")).pathByAppendingName(QStringLiteral("plan.txt"))));
        ASSERT_TRUE(qxtest::runUntil([&] { return !heard->full.isEmpty(); }));
        ASSERT_NO_FATAL_FAILURE(textEcho(QStringLiteral("Plan: ") + heard->full));
        demo->edisc().sendFileBetween(QString::number(peer::DemoServer::kEchoNumber), demo->settings().number,
                                      round + QStringLiteral(".txt"), round.toUtf8());
        ASSERT_NO_FATAL_FAILURE(textEcho(QStringLiteral("Koniec ") + round));
    }

    quint64 conference = 0;
};

class DemoKeptIdsTest : public DemoKeptIdsFixture, public ::testing::WithParamInterface<Ending> {};
using DemoKeptIdsRefusalTest = DemoKeptIdsFixture;

TEST_P(DemoKeptIdsTest, NoIdComesAgainAndTheRecordsTextsConferenceAndDamagedLineStay)
{
    const Ending ending = GetParam();
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(textEcho(QStringLiteral("Na początek")));

    // Right after each id goes out, the files a kill at that moment would leave.
    std::vector<std::pair<NextIds, Files>> killedAt;
    if (ending == Ending::KilledRightAfter) {
        const auto killHere = [&] { killedAt.emplace_back(nextIdsOf(*demo), recordFiles()); };
        const auto after = [&](auto& hook) {
            hook = [earlier = hook, killHere](auto&&... arguments) {
                if constexpr (std::is_void_v<decltype(earlier(std::forward<decltype(arguments)>(arguments)...))>) {
                    earlier(std::forward<decltype(arguments)>(arguments)...);
                    killHere();
                } else {
                    const auto kept = earlier(std::forward<decltype(arguments)>(arguments)...);
                    killHere();
                    return kept;
                }
            };
        };
        after(demo->relay().keepText);
        after(conferences().onConferencesChanged);
        after(conferences().keepText);
        after(demo->edisc().onNumberGiven);
    }
    if (ending == Ending::WriteFailedOnce) {
        // Within the ids the record reserved too, a text whose line cannot be written is refused:
        // not archived, not answered by Echo (nor acknowledged); the ids go on past its own.
        ASSERT_NO_FATAL_FAILURE(blockWrites(true));
        const QString refused = QStringLiteral("Nie można pisać");
        const std::uint64_t before = demo->relay().lastMessageId();
        context()->client()->sendMessageAsPlainTextAndHtmlTextToQXNumber(refused, QString(), peer::DemoServer::kEchoNumber);
        ASSERT_TRUE(qxtest::runUntil([&] { return demo->relay().lastMessageId() > before; }));
        clock->advance(fnd::seconds(1.0));
        qxtest::drainEvents();
        EXPECT_FALSE(echoHistory().contains(refused));
        EXPECT_FALSE(echoHistory().contains(QStringLiteral("Echo: ") + refused));
        ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    }
    ASSERT_NO_FATAL_FAILURE(handOutOneOfEach(QStringLiteral("pierwszy")));
    NextIds handedOut = nextIdsOf(*demo);
    const peer::ConferenceService::Conference made = *conferences().conference(conference);
    const QStringList texts = echoHistory();
    ASSERT_NO_FATAL_FAILURE(closeClient());
    demo.reset();
    qxtest::drainEvents();

    const auto startOnItsPorts = [&] {
        peer::ListenPorts::plan(ports);
        startDemo();
    };
    if (ending == Ending::KilledRightAfter) {
        ASSERT_FALSE(killedAt.empty());
        for (const auto& [handed, files] : killedAt) {
            ASSERT_NO_FATAL_FAILURE(putBack(files));
            startOnItsPorts();
            expectNoneGivenAgain(nextIdsOf(*demo), handed);
            demo.reset();
        }
        handedOut = killedAt.back().first;
    }
    QString damagedLine;
    if (ending == Ending::DamagedRecord) {
        QFile record(dataRoot.filePath(QStringLiteral("demo-state.json")));
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write("{\"relay\": {\"nextMessageId\": ");
    }
    if (ending == Ending::DamagedLogLine) {
        // A line in the middle of the log damaged: its first text's line cut short.
        QFile log(dataRoot.filePath(QStringLiteral("demo-state.archive.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = log.readAll().split('\n');
        log.close();
        ASSERT_GE(lines.size(), 3);
        damagedLine = QString::fromUtf8(lines[0].left(lines[0].size() / 2));
        lines[0] = damagedLine.toUtf8();
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(lines.join('\n'));
    }

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        if (run == 1) {
            startOnItsPorts();
            launch();
            ASSERT_TRUE(qxtest::runUntil([&] { return profile()->isLogged() && !profile()->accessToken().isEmpty(); }));
        } else {
            ASSERT_NO_FATAL_FAILURE(restartBoth());
        }
        expectNoneGivenAgain(nextIdsOf(*demo), handedOut);
        if (ending != Ending::DamagedRecord) {
            const peer::ConferenceService::Conference* kept = conferences().conference(conference);
            ASSERT_TRUE(kept) << "the account's conference stays";
            EXPECT_EQ(kept->conversationId, made.conversationId);
            EXPECT_EQ(kept->members, made.members);
        }
        const QStringList now = echoHistory();
        if (ending == Ending::KilledRightAfter || ending == Ending::DamagedLogLine) {
            // What the kill kept, or all but the damaged line's text.
            EXPECT_TRUE(now.contains(QStringLiteral("Echo: Na początek")));
        } else {
            EXPECT_EQ(now, texts) << "every text, once";
        }
        if (ending == Ending::DamagedLogLine) {
            QFile kept(dataRoot.filePath(QStringLiteral("demo-state.archive.log.bad")));
            QFile log(dataRoot.filePath(QStringLiteral("demo-state.archive.log")));
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            const QByteArray both = (kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray()) + log.readAll();
            EXPECT_EQ(both.count(damagedLine.toUtf8()), 1) << "the damaged line is kept, once";
            EXPECT_EQ(now.size(), texts.size() - 1);
        }
    }
    // A run after them hands out ids of every kind again, none given before.
    ASSERT_NO_FATAL_FAILURE(handOutOneOfEach(QStringLiteral("drugi")));
    EXPECT_NE(conference, made.id);
    EXPECT_NE(conferences().conference(conference)->conversationId, made.conversationId);
}

// The record and its log cannot be written while the demo's people keep writing: no text or
// conference text goes out, within the ids the record reserved too (the archive could not keep
// it), and past what the record reserved no file either; a run killed then gives none of the ids
// that did go out again, and its archive holds none of the texts refused.
TEST_F(DemoKeptIdsRefusalTest, WhileNothingCanBeWrittenNoIdGoesOutThatARestartWouldGiveAgain)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(textEcho(QStringLiteral("Na początek")));
    const std::int32_t contact = peer::DemoServer::kFirstContactNumber + 1;
    const std::uint64_t ownConference = peer::DemoHistory::kConferenceId.toULongLong(nullptr, 16);
    ASSERT_TRUE(conferences().conference(ownConference));
    const std::uint32_t member = conferences().conference(ownConference)->members.begin()->first;
    NextIds handedOut = nextIdsOf(*demo);
    const std::uint64_t lastBefore = demo->relay().lastMessageId();
    int refused = 0;
    int textsHandedOn = 0;
    demo->relay().keepText = [&, earlier = demo->relay().keepText](const peer::MessagesRelay::RelayedText& text) {
        if (!earlier(text))
            return false;
        ++textsHandedOn;
        handedOut.message = std::max(handedOut.message, text.mid + 1);
        return true;
    };

    ASSERT_NO_FATAL_FAILURE(blockWrites(true));
    // More than a reservation holds of each.
    const int count = int(peer::DemoKeptRelay::kReservedIds) + 6;
    for (int i = 0; i < count; ++i) {
        demo->relay().sendTextFromTo(contact, std::int32_t(ownNumber()), "Tekst " + std::to_string(i));
        const std::uint64_t next = conferences().nextMessageId();
        if (conferences().say(ownConference, member, QStringLiteral("W konferencji %1").arg(i)))
            handedOut.conferenceMessage = std::max(handedOut.conferenceMessage, next + 1);
        else
            ++refused;
    }
    const QString ticket = demo->edisc().sendFileBetween(QString::number(contact), own(), QStringLiteral("a.txt"), "a");
    if (!ticket.isEmpty())
        handedOut.ticket = std::max(handedOut.ticket, ticket.toInt() + 1);
    EXPECT_EQ(refused, count) << "every conference text is refused";
    EXPECT_EQ(textsHandedOn, 0) << "every text is refused";
    EXPECT_TRUE(ticket.isEmpty()) << "no ticket while nothing can be written";
    EXPECT_LT(demo->relay().lastMessageId() - lastBefore, std::uint64_t(count)) << "the texts past the reservation are refused";

    // Killed right now: the record as it was before the writes failed.
    ASSERT_NO_FATAL_FAILURE(blockWrites(false));
    ASSERT_NO_FATAL_FAILURE(killAndRestartBoth());
    expectNoneGivenAgain(nextIdsOf(*demo), handedOut);
    for (const auto& message : demo->archive().history(QString::number(contact)))
        EXPECT_FALSE(message.content.startsWith(QStringLiteral("Tekst "))) << message.content.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Endings, DemoKeptIdsTest,
                         ::testing::Values(Ending::Stopped, Ending::KilledRightAfter, Ending::DamagedRecord, Ending::DamagedLogLine,
                                           Ending::WriteFailedOnce),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(nameOf(info.param)); });

// A text can name any address: only a link of the demo's own e-disc, and of a number a demo
// can reach, moves the public-link numbers on, however the record went.
TEST_F(DemoKeptLinksTest, OnlyTheDemosOwnLinksOfSaneNumbersMoveTheNumbersOn)
{
    const QString base = demo->edisc().fixture().url(QStringLiteral("/p/")).toString();
    const int next = demo->edisc().nextPublicLinkNumber();
    const struct {
        const char* name;
        QString text;
        int expected; // the next link's number after a start on it
    } cases[] = {
        {"a link on another host at the top of an int", QStringLiteral("zobacz https://example.com/p/2147483647"), next},
        {"a link on another host in the millions", QStringLiteral("https://example.com/p/1000000"), next},
        {"the demo's own host, a number in the millions", QStringLiteral("zobacz ") + base + QStringLiteral("1000000 teraz"), next},
        {"the demo's own host, a number past an int", base + QStringLiteral("99999999999"), next},
        {"the demo's own link", QStringLiteral("plik: ") + base + QString::number(next + 6), next + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        demo->relay().sendTextFromTo(peer::DemoServer::kFirstContactNumber + 1, own().toInt(), c.text.toStdString());
        // The record lost: the numbers come from what the archive's texts show.
        demo.reset();
        qxtest::drainEvents();
        ASSERT_TRUE(QFile::remove(dataRoot.filePath(QStringLiteral("demo-state.json"))));
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            demo.reset();
            peer::ListenPorts::plan(ports);
            startDemo();
            EXPECT_EQ(demo->edisc().nextPublicLinkNumber(), c.expected);
        }
    }
}

// A line of the log that cannot be read goes beside it, to "….bad"; when that cannot be
// written, the line stays in the log and the run's texts reach the log all the same.
TEST_F(DemoKeptLinksTest, TextsReachTheLogWhenItsDamagedLineCannotBeSetAside)
{
    const std::int32_t contact = peer::DemoServer::kFirstContactNumber + 1;
    demo->relay().sendTextFromTo(contact, own().toInt(), "Pierwszy");
    demo->relay().sendTextFromTo(contact, own().toInt(), "Drugi");
    demo.reset();
    qxtest::drainEvents();
    const QString logPath = dataRoot.filePath(QStringLiteral("demo-state.archive.log"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("{\"kind\": \"text\", \"con\n");
    log.close();
    // The place of the copy taken (for root, a folder where the file would be).
    ASSERT_TRUE(QDir().mkdir(logPath + QStringLiteral(".bad")));
    const auto archived = [&] {
        QStringList texts;
        for (const auto& message : demo->archive().history(QString::number(contact)))
            texts << message.content;
        return texts;
    };
    peer::ListenPorts::plan(ports);
    startDemo();
    demo->relay().sendTextFromTo(contact, own().toInt(), "Po uszkodzeniu");
    demo.reset();
    qxtest::drainEvents();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        peer::ListenPorts::plan(ports);
        startDemo();
        const QStringList texts = archived();
        EXPECT_TRUE(texts.contains(QStringLiteral("Pierwszy")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Po uszkodzeniu"))) << "this run's text reached the log";
        demo.reset();
        qxtest::drainEvents();
    }
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("{\"kind\": \"text\", \"con")) << "the damaged line is kept";
}

} // namespace
} // namespace app_test

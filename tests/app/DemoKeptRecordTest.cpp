// The demo's record read entry by entry and written once an event is over: one entry that
// cannot be read (or dated ahead by a clock set back) leaves the rest of its section, the
// message ids go on whatever else is lost, and the archive's log holds what the archive holds.
#include "platform/foundation/Clock.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoKeptArchive.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/LastConversationsService.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace app_test {
namespace {

// The name makes the file: DemoState keeps this log as demo-state.archive.log. DemoKeptArchive
// writes to the log of the same name, so a change on one side alone would leave the tests reading
// an empty log.
const QString kRecordArchiveLog = QStringLiteral("archive");
const std::int32_t kRecordOwn = 1000001;
const std::int32_t kRecordEcho = peer::DemoServer::kEchoNumber;

// One line of the archive's log as a run would have left it. The sender is the contact, so it
// stands for a text received. The id goes in as the caller gives it; the callers here pass decimal
// strings, as the record does for ids.
QJsonObject keptArchiveText(std::int32_t contact, const QString& content, qint64 time, const QJsonValue& id)
{
    return {{QStringLiteral("kind"), QStringLiteral("text")},
            {QStringLiteral("contact"), contact},
            {QStringLiteral("sender"), QString::number(contact)},
            {QStringLiteral("content"), content},
            {QStringLiteral("time"), time},
            {QStringLiteral("id"), id},
            {QStringLiteral("conversation"), QString::number(peer::MessagesRelay::conversationIdOf(kRecordOwn, contact))}};
}

// Writes to the file past DemoState, as a broken-off run would. Append keeps what is there, and no
// line end is added, so bytes without one leave an unfinished last line. The file is flushed and
// closed on return, before a later start reads it.
bool appendToKeptFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// A record whose every section holds one entry that cannot be read and one dated two days
// ahead (a clock set back between two runs) beside good ones; only the relay's ids differ.
TEST(DemoKeptRecordTest, OneBadEntryLeavesTheRestOfItsSectionAndTheIdsGoOn)
{
    // Nothing here moves this clock on, so the time taken below is still the time when the servers
    // start, and the times they bring back can be compared exactly.
    fnd::ScopedManualClock clock;
    const qint64 now = clock->now().toSecsSinceEpoch();
    const qint64 ahead = now + 2 * 24 * 3600;
    // The id is a free JSON value, so that an entry can be given one that is no number while the
    // rest of it stays good.
    const auto waiting = [&](const QJsonValue& mid, qint64 time, const QString& text) {
        return QJsonObject{{QStringLiteral("sender"), kRecordEcho}, {QStringLiteral("receiver"), kRecordOwn},
                           {QStringLiteral("classFlags"), 0},  {QStringLiteral("mid"), mid},
                           {QStringLiteral("time"), time},     {QStringLiteral("text"), text}};
    };
    // The default type makes a good entry. The one made with type 9 is the entry expected to drop
    // out of the list below.
    const auto conversation = [](const QString& id, const QJsonValue& time, int type = 1) {
        return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("id"), id}, {QStringLiteral("time"), time}};
    };
    // The number sits in an attribute, and the contact is looked up by it later. The attribute's
    // id comes from the contact's: contact 100 gets 1000, contact 101 gets 1010.
    const auto contact = [](qint64 cid, qint64 changedAt, const QString& number) {
        return QJsonObject{{QStringLiteral("cid"), cid},
                           {QStringLiteral("changedAt"), changedAt},
                           {QStringLiteral("attributes"), QJsonArray{QJsonObject{{QStringLiteral("aid"), cid * 10},
                                                                                 {QStringLiteral("type"), QStringLiteral("QXNumber")},
                                                                                 {QStringLiteral("value"), number}}}},
                           {QStringLiteral("gids"), QJsonArray{}}};
    };
    const struct {
        const char* name;
        // Undefined means that the key is missing from the record, which is a different case from
        // a key whose text is no number.
        QJsonValue nextMessageId; // undefined: none kept
        // The log's two texts get this id and the one below it: 720 gives 719 and 720.
        qint64 archivesTopId;
        // The next id has to pass the highest id that can still be learnt. The waiting texts end
        // at 499, so they ask for 500. Case one keeps 600, which is past that. Case two cannot
        // read its own number and its archive asks for 451, so 500 wins. In case three the archive
        // asks for 721, which wins over 500.
        std::uint64_t next;
    } cases[] = {
        {"the kept ids", QStringLiteral("600"), 450, 600},
        {"ids that cannot be read: past the waiting texts", QStringLiteral("zły"), 450, 500},
        {"no ids kept: past the archive's texts", QJsonValue(QJsonValue::Undefined), 720, 721},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that no case starts on ids an earlier one left.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        {
            // No events are run in this block. The sections and log lines reach the disc when the
            // state is destroyed at its end, which has to come before the cut line is appended and
            // before a server reads the folder.
            peer::DemoState state(root.path());
            // Ids are kept as strings because a JSON number read as a double is exact only up to
            // 2^53; this conference message id is far past that and would be rounded. Text 499 is
            // the one dated ahead, so throwing it out for its date would also lose the highest
            // waiting id, and case two would give 499 again.
            QJsonObject relay{{QStringLiteral("nextConferenceMessageId"), QStringLiteral("5764607523034234881")},
                              {QStringLiteral("waitingTexts"),
                               QJsonArray{waiting(QStringLiteral("498"), now - 60, QStringLiteral("Czekam")),
                                          waiting(QStringLiteral("zły"), now - 50, QStringLiteral("Zepsuty")),
                                          waiting(QStringLiteral("499"), ahead, QStringLiteral("Z przyszłości"))}}};
            if (!c.nextMessageId.isUndefined())
                relay.insert(QStringLiteral("nextMessageId"), c.nextMessageId);
            state.setSection(QStringLiteral("relay"), relay);
            // Type 9 in the middle shows that reading goes on after a bad entry: the good one
            // behind it has to come back too, with its time brought to the clock.
            state.setSection(QStringLiteral("lastConversations"),
                             QJsonArray{conversation(QStringLiteral("2000002"), now - 10), conversation(QStringLiteral("2000005"), now, 9),
                                        conversation(QStringLiteral("2000003"), ahead)});
            // The list is at version 5, but contact 100 says it changed at 6, past the list
            // itself. Contact 101, changed at 1, fits and has to stay.
            state.setSection(QStringLiteral("contacts"),
                             QJsonObject{{QStringLiteral("version"), 5},
                                         {QStringLiteral("contacts"), QJsonArray{contact(100, 6, QStringLiteral("2000002")),
                                                                                 contact(101, 1, QStringLiteral("2000004"))}}});
            state.appendToLog(kRecordArchiveLog, keptArchiveText(kRecordEcho, QStringLiteral("Wcześniej"), now - 100, QString::number(c.archivesTopId - 1)));
            // The text dated ahead holds the top id. In case three, leaving it out would make the
            // next id 720, which was already given.
            state.appendToLog(kRecordArchiveLog, keptArchiveText(kRecordEcho, QStringLiteral("Jutro"), ahead, QString::number(c.archivesTopId)));
            // A reaction with nothing but an id: whole JSON, but too little for the archive to
            // use. It is looked for again in the log after both runs.
            state.appendToLog(kRecordArchiveLog, {{QStringLiteral("kind"), QStringLiteral("reaction")}, {QStringLiteral("id"), QStringLiteral("7")}});
        }
        // The last line cut short by a run that ended while writing it.
        ASSERT_TRUE(appendToKeptFile(root.filePath(QStringLiteral("demo-state.archive.log")), "{\"kind\":\"text\",\"con"));

        peer::DemoServer::Settings settings;
        settings.folder = root.path();
        // The second run starts on what the first wrote when it stopped. The same checks hold for
        // both, so reading and mending the record must not move the ids on, double a text or drop
        // one more entry.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
            EXPECT_EQ(demo.relay().lastMessageId() + 1, c.next) << "no id given before is given again";
            // The entry whose id is no number is gone, and the two around it keep their order.
            const auto& texts = demo.relay().waitingTexts();
            ASSERT_EQ(texts.size(), 2u) << "the texts that can be read still wait";
            EXPECT_EQ(texts[0].text, "Czekam");
            EXPECT_EQ(texts[1].text, "Z przyszłości");
            EXPECT_EQ(texts[1].time, std::uint32_t(now)) << "brought to the clock";
            // Echo's history may hold other texts, so just the two from the log are picked out. A
            // text archived twice would still show here as a second entry.
            QStringList archived;
            for (const auto& message : demo.archive().history(QString::number(kRecordEcho)))
                if (message.content == QStringLiteral("Wcześniej") || message.content == QStringLiteral("Jutro"))
                    archived << QStringLiteral("%1 %2").arg(message.content).arg(message.sentTime);
            EXPECT_EQ(archived, (QStringList{QStringLiteral("Wcześniej %1").arg(now - 100), QStringLiteral("Jutro %1").arg(now)}));
            // The whole list is compared, without picking, so the entry of type 9 or a
            // conversation added at the start would fail it.
            QStringList recent;
            for (const auto& entry : demo.lastConversations().conversations())
                recent << QStringLiteral("%1 %2").arg(entry.interlocutorId).arg(entry.lastMessageTime);
            EXPECT_EQ(recent, (QStringList{QStringLiteral("2000002 %1").arg(now - 10), QStringLiteral("2000003 %1").arg(now)}));
            const QString own = settings.number;
            EXPECT_TRUE(demo.contactList().contactWithQXNumber(own, QStringLiteral("2000004"))) << "the readable contact stays";
            EXPECT_FALSE(demo.contactList().contactWithQXNumber(own, QStringLiteral("2000002"))) << "the kept list, not the demo's own";
        }
        // What could not be read is not written over: it stays in the log as it was.
        const QList<QJsonObject> log = peer::DemoState(root.path()).logEntries(kRecordArchiveLog);
        // The servers have stopped by now, so this reads the file as the second run left it. A log
        // written anew from the archive's contents alone would have lost the reaction.
        EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(),
                                [](const QJsonObject& e) { return e.value(QStringLiteral("kind")) == QStringLiteral("reaction"); }));
    }
}

// What one event changes is written once it is over (the sections whole, the log's new lines at
// its end); a log's line cut short is passed over alone.
TEST(DemoKeptRecordTest, WhatAnEventChangesIsWrittenOnceItIsOverAndALogLineAtATime)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath(QStringLiteral("demo-state.json"));
    const QString logFile = root.filePath(QStringLiteral("demo-state.") + kRecordArchiveLog + QStringLiteral(".log"));
    peer::DemoState state(root.path());
    // Three changes in one event, with no events run between them and the checks that follow: the
    // write is put off until the event loop turns.
    state.setSection(QStringLiteral("a"), 1);
    state.setSection(QStringLiteral("b"), 2);
    state.appendToLog(kRecordArchiveLog, {{QStringLiteral("n"), 1}});
    EXPECT_FALSE(QFile::exists(file)) << "nothing while the event goes on";
    EXPECT_FALSE(QFile::exists(logFile));
    qxtest::drainEvents();
    {
        // A second state on the same folder knows just what is on the disc, while the first still
        // has its values in memory and would prove nothing.
        const peer::DemoState again(root.path());
        EXPECT_EQ(again.section(QStringLiteral("a")), QJsonValue(1));
        EXPECT_EQ(again.section(QStringLiteral("b")), QJsonValue(2));
        EXPECT_EQ(again.logEntries(kRecordArchiveLog), (QList<QJsonObject>{{{QStringLiteral("n"), 1}}}));
    }
    // The cut line has no line end. The next entry must therefore start on a line of its own:
    // joined to the cut one it would read {"n": 2{"n":3}, and entry 3 would be lost with it.
    ASSERT_TRUE(appendToKeptFile(logFile, "{\"n\": 2"));
    state.appendToLog(kRecordArchiveLog, {{QStringLiteral("n"), 3}});
    qxtest::drainEvents();
    int unreadable = 0;
    // Entries 1 and 3 come back around the cut line, which is counted and not returned.
    EXPECT_EQ(peer::DemoState(root.path()).logEntries(kRecordArchiveLog, &unreadable),
              (QList<QJsonObject>{{{QStringLiteral("n"), 1}}, {{QStringLiteral("n"), 3}}}));
    EXPECT_EQ(unreadable, 1);
}

// A write that fails (the file's place not writable for a moment) loses nothing: the sections
// and the log's lines wait for the next change, or the end of the run, and go then, once.
TEST(DemoKeptRecordTest, AWriteThatFailsIsTriedAgainWithTheNextChangeAndAtTheEnd)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath(QStringLiteral("demo-state.json"));
    const QString logFile = root.filePath(QStringLiteral("demo-state.") + kRecordArchiveLog + QStringLiteral(".log"));
    // As root, a directory in a file's place is what makes its writes fail; the file waits aside.
    const auto block = [&](bool blocked) {
        // The asserts leave just this lambda when they fail, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        for (const QString& path : {file, logFile}) {
            const QString aside = path + QStringLiteral(".held");
            if (blocked) {
                // The file has to move away first, since mkdir fails on a name that is taken. On
                // the first call neither file exists yet, and there is nothing to move.
                ASSERT_TRUE(!QFile::exists(path) || QFile::rename(path, aside));
                ASSERT_TRUE(QDir().mkdir(path));
            } else {
                // The folder goes first, because QFile::rename does not replace what is at the
                // target. rmdir takes an empty folder only, so it would also fail if something had
                // been written inside.
                ASSERT_TRUE(QDir().rmdir(path));
                ASSERT_TRUE(!QFile::exists(aside) || QFile::rename(aside, path));
            }
        }
    };
    const auto entry = [](int n) { return QJsonObject{{QStringLiteral("n"), n}}; };
    {
        peer::DemoState state(root.path());
        ASSERT_NO_FATAL_FAILURE(block(true));
        state.setSection(QStringLiteral("a"), 1);
        state.appendToLog(kRecordArchiveLog, entry(1));
        // This write meets the folders and fails, so section a and entry 1 have to stay pending.
        qxtest::drainEvents();
        ASSERT_NO_FATAL_FAILURE(block(false));
        // Another section changes, and neither a nor the log is touched again. That a and entry 1
        // are on the disc after this shows that the failed write was remembered.
        state.setSection(QStringLiteral("b"), 2);
        qxtest::drainEvents();
        const peer::DemoState again(root.path());
        EXPECT_EQ(again.section(QStringLiteral("a")), QJsonValue(1)) << "written with the next change";
        EXPECT_EQ(again.section(QStringLiteral("b")), QJsonValue(2));
        // Exactly one entry: the line was neither lost with the failed write nor added a second
        // time.
        EXPECT_EQ(again.logEntries(kRecordArchiveLog), (QList<QJsonObject>{entry(1)}));

        ASSERT_NO_FATAL_FAILURE(block(true));
        state.setSection(QStringLiteral("a"), 3);
        state.appendToLog(kRecordArchiveLog, entry(2));
        qxtest::drainEvents();
        // The way is free again, but no change and no turn of the event loop follows. Only the
        // state's destruction at the end of this block can still write a = 3 and entry 2.
        ASSERT_NO_FATAL_FAILURE(block(false));
    }
    const peer::DemoState atTheEnd(root.path());
    EXPECT_EQ(atTheEnd.section(QStringLiteral("a")), QJsonValue(3)) << "written at the end of the run";
    EXPECT_EQ(atTheEnd.logEntries(kRecordArchiveLog), (QList<QJsonObject>{entry(1), entry(2)}));
}

// The contact list, the shared folders and the account's posts in the feed lie in files of their
// own, written only when they change (not with every text); a record of one file from earlier
// runs is read, and split at its next write; every file is compact.
TEST(DemoKeptRecordTest, TheLargeSectionsAreSplitOffAndWrittenOnlyWhenTheyChange)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath(QStringLiteral("demo-state.json"));
    // Each split file is named after its section, demo-state.<section>.json, and holds an object
    // with that section as its one key.
    const QString contactsFile = root.filePath(QStringLiteral("demo-state.contacts.json"));
    const QString sharesFile = root.filePath(QStringLiteral("demo-state.acceptedShares.json"));
    const QString postsFile = root.filePath(QStringLiteral("demo-state.life.json"));
    const QJsonObject contacts{{QStringLiteral("version"), 5}, {QStringLiteral("contacts"), QJsonArray{}}};
    const QJsonObject changedContacts{{QStringLiteral("version"), 6}, {QStringLiteral("contacts"), QJsonArray{}}};
    const QJsonArray shares{QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")}}};
    const QJsonArray posts{QJsonObject{{QStringLiteral("path"), QStringLiteral("/life/event.json")}}};
    const QJsonObject relay{{QStringLiteral("nextMessageId"), QStringLiteral("600")}};
    {
        // Written indented on purpose, so that the check for compact files below also shows that
        // this one was written anew. The block closes the file before the state reads it.
        QFile single(file);
        ASSERT_TRUE(single.open(QIODevice::WriteOnly));
        single.write(QJsonDocument(QJsonObject{{QStringLiteral("contacts"), contacts},
                                               {QStringLiteral("acceptedShares"), shares},
                                               {QStringLiteral("life"), posts},
                                               {QStringLiteral("relay"), relay}})
                         .toJson(QJsonDocument::Indented));
    }
    // A file that is missing reads as empty and gives an empty JSON object, so the comparisons
    // below fail for it and do not pass by accident.
    const auto read = [](const QString& path) {
        QFile kept(path);
        return kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
    };
    {
        peer::DemoState state(root.path());
        EXPECT_EQ(state.section(QStringLiteral("contacts")), QJsonValue(contacts)) << "a record of one file is read";
        EXPECT_EQ(state.section(QStringLiteral("acceptedShares")), QJsonValue(shares));
        EXPECT_EQ(state.section(QStringLiteral("life")), QJsonValue(posts));
        EXPECT_EQ(state.section(QStringLiteral("relay")), QJsonValue(relay));
        // No section has been set up to here: reading a record of one file is enough by itself to
        // have it split at the next turn of the event loop.
        qxtest::drainEvents();
        // The whole object is compared, so the large sections must have left the main file and not
        // just been copied out of it.
        const QJsonObject main = QJsonDocument::fromJson(read(file)).object();
        EXPECT_EQ(main, (QJsonObject{{QStringLiteral("relay"), relay}})) << "split";
        EXPECT_EQ(QJsonDocument::fromJson(read(contactsFile)).object(), (QJsonObject{{QStringLiteral("contacts"), contacts}}));
        EXPECT_EQ(QJsonDocument::fromJson(read(sharesFile)).object(), (QJsonObject{{QStringLiteral("acceptedShares"), shares}}));
        EXPECT_EQ(QJsonDocument::fromJson(read(postsFile)).object(), (QJsonObject{{QStringLiteral("life"), posts}}));
        // A line break inside a JSON string is escaped, so a raw one can come only from the
        // layout, including one at the end of the file.
        for (const QString& path : {file, contactsFile, sharesFile, postsFile})
            EXPECT_FALSE(read(path).contains('\n')) << "compact: " << path.toStdString();

        // Another hand's mark in the contacts' and the posts' files: a text's change leaves them
        // alone.
        const QByteArray marked = QJsonDocument(QJsonObject{{QStringLiteral("contacts"), QStringLiteral("znak")}}).toJson();
        // The running state has its sections in memory and does not notice these marks. A write of
        // either file would replace its mark, which makes even a write of unchanged contents
        // visible.
        for (const QString& path : {contactsFile, postsFile}) {
            QFile own(path);
            ASSERT_TRUE(own.open(QIODevice::WriteOnly));
            own.write(marked);
        }
        state.setSection(QStringLiteral("relay"), QJsonObject{{QStringLiteral("nextMessageId"), QStringLiteral("601")}});
        qxtest::drainEvents();
        EXPECT_EQ(read(contactsFile), marked) << "not written with a change of another section";
        EXPECT_EQ(read(postsFile), marked) << "not written with a change of another section";
        // Now the contacts themselves change, so their file has to be written and the mark in it
        // replaced.
        state.setSection(QStringLiteral("contacts"), changedContacts);
        qxtest::drainEvents();
    }
    const peer::DemoState again(root.path());
    // The mark put in the posts' file has the key contacts too, and it must not win over the
    // section in the contacts' own file.
    EXPECT_EQ(again.section(QStringLiteral("contacts")), QJsonValue(changedContacts));
    EXPECT_EQ(again.section(QStringLiteral("relay")), QJsonValue(QJsonObject{{QStringLiteral("nextMessageId"), QStringLiteral("601")}}));
}

// The archive's log holds what the archive holds: a deletion takes the texts it deletes out
// (and an earlier deletion of the same), and a record of runs before the log comes into it.
TEST(DemoKeptRecordTest, ADeletionTakesTheTextsItDeletesOutOfTheArchivesLog)
{
    fnd::ScopedManualClock clock;
    const qint64 now = clock->now().toSecsSinceEpoch();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString own = QString::number(kRecordOwn);
    const QString token = QStringLiteral("t");
    const auto& authority = peer::TestCertificateAuthority::shared();
    // A temporary state: it is destroyed at the end of this statement and writes the section then,
    // before the first run opens the folder. The text lies in a section and not in the log, as in
    // the older record.
    peer::DemoState(root.path())
        .setSection(QStringLiteral("archiveChanges"), QJsonArray{keptArchiveText(2000005, QStringLiteral("Dawno"), now - 500, QStringLiteral("3"))});
    // One run of the archive without a whole server. What was kept is taken in before act, and the
    // events are run while the state still lives. The objects go in reverse order, so the kept
    // archive is gone before the state, the history and the archive it was given.
    const auto run = [&](const std::function<void(peer::ArchiveService&, peer::DemoKeptArchive&)>& act) {
        peer::ArchiveService archive(own, token, authority);
        peer::LastConversationsService conversations(own, token, authority);
        peer::DemoHistory history(archive, conversations, own);
        peer::DemoState state(root.path());
        peer::DemoKeptArchive kept(state, archive, history, QStringLiteral("https://127.0.0.1:1/p/"));
        kept.takeKeptArchive();
        act(archive, kept);
        qxtest::drainEvents();
    };
    // The order matters: by the time the deletion is reported, the archive no longer holds the
    // texts.
    const auto deleteInterlocutor = [](peer::ArchiveService& archive, const QString& id) {
        // As the service's route does.
        archive.removeInterlocutor(id, 1);
        archive.onInterlocutorDeleted(id, 1);
    };
    run([&](peer::ArchiveService& archive, peer::DemoKeptArchive& kept) {
        // The text came from the old section by way of takeKeptArchive, before anything was added
        // in this run.
        EXPECT_EQ(archive.history(QStringLiteral("2000005")).size(), 1) << "the record of an earlier run";
        for (int i = 0; i < 3; ++i)
            kept.addText(2000002, own, QStringLiteral("Do Ani %1").arg(i), now - 10 + i, 10 + i,
                         peer::MessagesRelay::conversationIdOf(kRecordOwn, 2000002));
        // A text to another contact, with the highest id, added between the texts to be deleted
        // and the deletion, to show that its line stays.
        kept.addText(2000003, own, QStringLiteral("Do Bartka"), now, 20, peer::MessagesRelay::conversationIdOf(kRecordOwn, 2000003));
        deleteInterlocutor(archive, QStringLiteral("2000002"));
        // Deleted a second time, with no texts left: the log must still end up with one deletion,
        // not two.
        deleteInterlocutor(archive, QStringLiteral("2000002"));
    });
    const peer::DemoState state(root.path());
    EXPECT_TRUE(state.section(QStringLiteral("archiveChanges")).isUndefined()) << "moved into the log";
    // Entries become "kind content", or "kind id" where there is no content, as for a deletion.
    // The three texts with ids 10 to 12 are gone, the others keep their order, and the deletion
    // stands last.
    QStringList log;
    for (const QJsonObject& entry : state.logEntries(kRecordArchiveLog))
        log << entry.value(QStringLiteral("kind")).toString() + u' '
                   + (entry.contains(QStringLiteral("content")) ? entry.value(QStringLiteral("content")).toString()
                                                                 : entry.value(QStringLiteral("id")).toString());
    EXPECT_EQ(log, (QStringList{QStringLiteral("text Dawno"), QStringLiteral("text Do Bartka"),
                                QStringLiteral("interlocutorDeleted 2000002")}));
    // A new run with new objects, so what it finds comes from the folder alone: the deletion still
    // holds and the other two contacts keep one text each.
    run([&](peer::ArchiveService& archive, peer::DemoKeptArchive& kept) {
        EXPECT_TRUE(archive.history(QStringLiteral("2000002")).isEmpty());
        EXPECT_EQ(archive.history(QStringLiteral("2000003")).size(), 1);
        EXPECT_EQ(archive.history(QStringLiteral("2000005")).size(), 1);
        // The texts left in the log have the ids 3 and 20, so the highest is 20; the deleted 10 to
        // 12 lie below it and change nothing.
        EXPECT_EQ(kept.highestTextId(), 20u);
    });
}

} // namespace
} // namespace app_test

// Incoming texts: 10,000 texts handed to the messages controller as the client's events (each
// stored in its active chat and saved, the sound decided, the notification record counted and
// the root store saved) against plain SQLite doing the same reads and writes on files of the
// same layouts, one commit per text in each file. Two cases: 100 senders starting from empty
// stores ("ratio X.XX"), and 1,000 partners each with an active chat and a notification record
// already stored, as after a first sign-in with a backlog ("ratio_1000_partners X.XX"): the
// cost of one text must not grow with the chats and records there are. Rounds alternate
// between the two sides; each ratio is the store's time over the raw time.
#include "bench/chats/BenchChatsRaw.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/notifications/QXNotificationCenter.h"

#include "accounts/QXModuleDataModel.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXRootDataModel.h"
#include "platform/ui/Application.h"
#include "protocol/QXClient.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace bench_chats;

constexpr int kTexts = 10000;
constexpr int kSenders = 100;
constexpr int kPartners = 1000;
constexpr qint64 kFirstSender = 200000;

// The raw side finds a sender's notification record by this exact text, so seeding, lookup and
// insert must all build it here.
QString chatURL(qint64 sender)
{
    return QStringLiteral("qx-chats:/chat?chat_interlocutors=%1").arg(sender);
}

// Text i comes from kFirstSender + i % senders, so with 100 senders text 250 is from 200050. Its
// id is i + 1 and its time kStart plus i seconds, the same values Raw::insertMessageRow derives
// from i.
void storeReceive(Profile& p, int senders)
{
    const auto messages = p.context->messagesController();
    const auto client = p.context->client();
    for (int i = 0; i < kTexts; ++i) {
        messages
            ->clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
                *client, bodyFor(i), quint64(i) + 1, 9, QString(), {}, qint32(kFirstSender + i % senders),
                kStart.addSecs(i), i, false, false);
    }
}

// Every partner's active chat and notification record, stored before the texts come.
void storeKnownPartners(Profile& p, int partners)
{
    const auto center = p.context->notificationCenter();
    for (int k = 0; k < partners; ++k) {
        const qint64 sender = kFirstSender + k;
        const auto person = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(sender, *p.context);
        QXChatsChat::activeChatWithInterlocutorsInContext({person}, *p.context);
        // The URL has the form chatURL gives, so that a later text from this partner counts up
        // this record and does not add another; main compares the number of records with the
        // number of senders.
        center->addNotification(QXNotification::notificationWithSchemeUrlAndDescription(
            QXNotificationCenter::kChatsScheme, QUrl(chatURL(sender)), QStringLiteral("%1: earlier").arg(sender)));
    }
    p.store()->save();
}

// The same on two plain files: the chat store's and the root store's notification records.
struct RawIncoming {
    Raw chats;
    QTemporaryDir dir;
    std::shared_ptr<store::Model> rootModel = QXRootDataModel::model();
    const store::Entity* record = rootModel->entityNamed(QStringLiteral("NotificationModel"));
    sqlite3* root = nullptr;
    sqlite3_stmt* countInChat = nullptr;
    sqlite3_stmt* chatEnds = nullptr;
    sqlite3_stmt* unreadFromSender = nullptr;
    sqlite3_stmt* activeUnread = nullptr;
    sqlite3_stmt* makeActive = nullptr;
    sqlite3_stmt* findRecord = nullptr;
    sqlite3_stmt* bumpRecord = nullptr;
    sqlite3_stmt* insertRecord = nullptr;
    // Starts at 1 because single() returns 0 for a missing row, so 0 must never be a record's key.
    qint64 nextRecordPk = 1;

    RawIncoming()
    {
        const QString path = dir.filePath(QStringLiteral("root.sqlite"));
        // The coordinator is a temporary: it makes the file with the store's layout and is dropped
        // at the end of this statement, before plain SQLite opens the same path.
        store::Coordinator::create(rootModel)->addPersistentStore(path);
        sqlite3_open(path.toUtf8().constData(), &root);
        exec(root, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
        const Layout& l = chats.layout;
        const std::string messages = l.message->tableName();
        const std::string chatOf = Layout::column(l.message, "chat");
        const std::string read = Layout::column(l.message, "read");
        // Run before the insert, the count is the new text's zero-based place in the chat: 0 for
        // an empty chat, 7 when seven are stored.
        countInChat = prepare(chats.db, "SELECT COUNT(*) FROM " + messages + " WHERE " + chatOf + " = ?");
        // COALESCE keeps a first message once it is set. In an empty chat message 5 becomes both
        // ends; message 9 then changes only the last one, giving 5 and 9.
        chatEnds = prepare(chats.db, "UPDATE " + l.chat->tableName() + " SET " + Layout::column(l.chat, "firstMessage")
                                         + " = COALESCE(" + Layout::column(l.chat, "firstMessage") + ", ?), "
                                         + Layout::column(l.chat, "lastMessage") + " = ? WHERE qx_pk = ?");
        // The last parameter leaves out the text just stored, which is itself unread and would
        // otherwise make the count at least 1.
        unreadFromSender = prepare(chats.db, "SELECT COUNT(*) FROM " + messages + " WHERE " + chatOf + " = ? AND " + read
                                                 + " = 0 AND " + Layout::column(l.message, "interlocutor")
                                                 + " = ? AND qx_pk <> ?");
        const int members = l.interlocutors();
        // The sender's active chats with their unread counts, found through the sender.
        activeUnread = prepare(chats.db, "SELECT (SELECT COUNT(*) FROM " + messages + " m WHERE m." + chatOf
                                             + " = c.qx_pk AND m." + read + " = 0) FROM " + l.chat->tableName()
                                             + " c JOIN " + l.state->tableName() + " s ON s.qx_pk = c."
                                             + Layout::column(l.chat, "activeOrLatest") + " JOIN "
                                             + l.chat->joinTable(members) + " j ON j." + l.chat->joinSourceColumn(members)
                                             + " = c.qx_pk WHERE s." + Layout::column(l.state, "active") + " = 1 AND j."
                                             + l.chat->joinDestinationColumn(members) + " = ?");
        makeActive = prepare(chats.db, "UPDATE " + l.state->tableName() + " SET " + Layout::column(l.state, "active")
                                           + " = 1 WHERE qx_pk = (SELECT " + Layout::column(l.chat, "activeOrLatest")
                                           + " FROM " + l.chat->tableName() + " WHERE qx_pk = ?)");
        const std::string records = record->tableName();
        findRecord = prepare(root, "SELECT qx_pk FROM " + records + " WHERE " + Layout::column(record, "url") + " = ?");
        bumpRecord = prepare(root, "UPDATE " + records + " SET " + Layout::column(record, "count") + " = "
                                       + Layout::column(record, "count") + " + 1 WHERE qx_pk = ?");
        insertRecord = prepare(root, "INSERT INTO " + records + " (qx_pk, qx_ent, " + Layout::column(record, "url") + ", "
                                         + Layout::column(record, "scheme") + ", " + Layout::column(record, "desc_str")
                                         + ", " + Layout::column(record, "count") + ") VALUES (?, "
                                         + std::to_string(record->entityId()) + ", ?, 'qx-chats', ?, 1)");
    }
    // sqlite3_close refuses a connection that still has unfinalized statements. The first five
    // belong to chats.db, which Raw closes in its own destructor after this body has run, so they
    // too must be finalized here.
    ~RawIncoming()
    {
        for (sqlite3_stmt* s :
             {countInChat, chatEnds, unreadFromSender, activeUnread, makeActive, findRecord, bumpRecord, insertRecord})
            sqlite3_finalize(s);
        sqlite3_close(root);
    }

    // Gives the first column of the first row, or 0 when there is no row, so a count of zero and a
    // missing key look alike. The reset ends the read and readies the statement for the next call;
    // bound values stay bound.
    static qint64 single(sqlite3_stmt* statement)
    {
        const qint64 value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
        sqlite3_reset(statement);
        return value;
    }

    // The sender's active chat, made when there is none.
    qint64 activeChatOf(qint64 person)
    {
        // findOrCreateChat draws from nextPk only when it makes a chat, so a changed counter means
        // a new one. Its state row is written with active 0, which is why only a new chat needs
        // the update.
        const qint64 made = chats.nextPk;
        const qint64 chat = chats.findOrCreateChat(person);
        if (chats.nextPk != made) {
            sqlite3_bind_int64(makeActive, 1, chat);
            step(chats.db, makeActive);
        }
        return chat;
    }

    // Writes the record with count 1 and opens no transaction; both callers do. The bind lengths
    // are in bytes, two per UTF-16 unit, and SQLITE_TRANSIENT makes SQLite copy the text, as url
    // ends with this call.
    void insertRecordFor(qint64 sender, const QString& description)
    {
        const QString url = chatURL(sender);
        sqlite3_bind_int64(insertRecord, 1, nextRecordPk++);
        sqlite3_bind_text16(insertRecord, 2, url.utf16(), int(url.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(insertRecord, 3, description.utf16(), int(description.size() * 2), SQLITE_TRANSIENT);
        step(root, insertRecord);
    }

    // Gives each partner what storeKnownPartners does: an active chat without messages and one
    // record. A single transaction per file spans the whole loop; with 0 partners both are empty.
    void knownPartners(int partners)
    {
        exec(chats.db, "BEGIN IMMEDIATE");
        exec(root, "BEGIN IMMEDIATE");
        for (int k = 0; k < partners; ++k) {
            const qint64 sender = kFirstSender + k;
            activeChatOf(chats.findOrCreatePerson(sender));
            insertRecordFor(sender, QStringLiteral("%1: earlier").arg(sender));
        }
        exec(root, "COMMIT");
        exec(chats.db, "COMMIT");
    }

    // Each text takes two transactions, one per file, with the sound's reads between them. In the
    // first the order is fixed: person, chat, count, insert, then the chat's ends, since each step
    // needs a key or number from those before it.
    void receive(int senders)
    {
        for (int i = 0; i < kTexts; ++i) {
            const qint64 sender = kFirstSender + i % senders;
            exec(chats.db, "BEGIN IMMEDIATE");
            const qint64 person = chats.findOrCreatePerson(sender);
            const qint64 chat = activeChatOf(person);
            sqlite3_bind_int64(countInChat, 1, chat);
            const qint64 order = single(countInChat);
            const qint64 message = chats.insertMessageRow(chat, person, i, int(order));
            sqlite3_bind_int64(chatEnds, 1, message);
            sqlite3_bind_int64(chatEnds, 2, message);
            sqlite3_bind_int64(chatEnds, 3, chat);
            step(chats.db, chatEnds);
            exec(chats.db, "COMMIT");

            // The sound decision: other unread texts of the sender, else the active chats' counts.
            sqlite3_bind_int64(unreadFromSender, 1, chat);
            sqlite3_bind_int64(unreadFromSender, 2, person);
            sqlite3_bind_int64(unreadFromSender, 3, message);
            // Nothing marks a text read, so the second query runs only for a sender's first text:
            // with 100 senders, for texts 0 to 99, while text 100 already finds one unread text
            // and skips it.
            if (single(unreadFromSender) == 0) {
                sqlite3_bind_int64(activeUnread, 1, person);
                // One row comes per active chat, and the first with two or more unread texts ends
                // the search. The reset below then closes the read even when rows are left.
                while (sqlite3_step(activeUnread) == SQLITE_ROW) {
                    if (sqlite3_column_int64(activeUnread, 0) >= 2)
                        break;
                }
                sqlite3_reset(activeUnread);
            }

            const QString url = chatURL(sender);
            const QString description = QStringLiteral("%1: %2").arg(sender).arg(bodyFor(i));
            exec(root, "BEGIN IMMEDIATE");
            sqlite3_bind_text16(findRecord, 1, url.utf16(), int(url.size() * 2), SQLITE_TRANSIENT);
            // The lookup and the write share one transaction. A sender starting without a record
            // gets one with count 1 and then 99 bumps, ending at 100; a known partner's goes from
            // 1 to 11.
            if (const qint64 found = single(findRecord)) {
                sqlite3_bind_int64(bumpRecord, 1, found);
                step(root, bumpRecord);
            } else {
                insertRecordFor(sender, description);
            }
            exec(root, "COMMIT");
        }
    }
};

std::unique_ptr<Profile> freshProfile(int knownPartners = 0)
{
    auto profile = std::make_unique<Profile>();
    // Asking for the controller makes it, so that work falls outside the timed run.
    profile->context->messagesController();
    storeKnownPartners(*profile, knownPartners);
    return profile;
}

std::unique_ptr<RawIncoming> freshRaw(int knownPartners = 0)
{
    auto raw = std::make_unique<RawIncoming>();
    raw->knownPartners(knownPartners);
    return raw;
}

void BM_StoreIncoming(benchmark::State& state)
{
    for (auto _ : state) {
        // Building the profile, and dropping it below, happens while the clock is paused, so only
        // the 10,000 events are timed.
        state.PauseTiming();
        auto profile = freshProfile();
        state.ResumeTiming();
        storeReceive(*profile, kSenders);
        state.PauseTiming();
        profile.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_StoreIncoming)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawIncoming(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawIncoming>();
        state.ResumeTiming();
        raw->receive(kSenders);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_RawIncoming)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.chats.incoming"));
    // In the foreground, as while the user chats: sounds, no desktop notifications.
    ui::Application::sharedApplication().becomeActive();
    QXContextMemberMakers makers;
    QXMessagesController::registerMemberMaker(makers);
    QXNotificationCenter::registerMemberMaker(makers);
    // The makers must be in place before the first profile is built, because freshProfile asks its
    // context for the messages controller at once.
    QXContextMutable::setMemberMakers(makers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::unique_ptr<Profile> profile;
    std::unique_ptr<RawIncoming> raw;
    // The old side is reset before its successor is made: plain assignment would build the new
    // Profile, with its data root, while the old one still lived. Both sides start afresh in each
    // round.
    const auto ratioFor = [&](int senders, int known) {
        const double ratio = alternatingRatio(
            2, [&] { profile.reset(); profile = freshProfile(known); }, [&] { storeReceive(*profile, senders); },
            [&] { raw.reset(); raw = freshRaw(known); }, [&] { raw->receive(senders); });
        // Looks at the profile left from the last round: one record per sender is expected, and in
        // the second case the seeded records must have been reused, leaving 1,000 and not 2,000. A
        // mismatch is only printed; the ratio still follows.
        const auto records = profile->context->notificationCenter()->notificationModels();
        if (records.size() != std::size_t(senders))
            std::fprintf(stderr, "expected %d notification records, found %zu\n", senders, records.size());
        return ratio;
    };
    std::printf("ratio %.2f\n", ratioFor(kSenders, 0));
    std::printf("ratio_1000_partners %.2f\n", ratioFor(kPartners, kPartners));
    return 0;
}

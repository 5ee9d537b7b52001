// The chat store against a raw SQLite loop doing the same work on a file of the same schema
// (made by the store from the same model, opened with the same pragmas), with prepared
// statements kept for the whole run:
//   1. appending 100,000 messages to 1,000 chats found or created by the finders, saving after
//      every 100 messages;
//   2. the unread counts of the 1,000 chats, counted afresh;
//   3. the messages of a 10,000-message chat in order, with their authors;
//   4. the chats with a state and unread texts (the recent list's rows with something new), read
//      once by a new start, with every tenth chat's last message unread.
// Each ratio (store time / raw time) comes from rounds that alternate between the two sides, so
// a busy machine slows both alike, and is printed as "ratio X.XX" in this order.
#include "bench/chats/BenchChatsRaw.h"
#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsIds.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/notifications/QXChatsRowsWithNews.h"

#include "accounts/QXContextManager.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXModuleDataModel.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace bench_chats;

// ---- The store's side ----


std::shared_ptr<QXChatsMessage> appendMessage(QXContextMutable& context, const std::shared_ptr<QXChatsChat>& chat,
                                              const std::shared_ptr<QXChatsInterlocutor>& author, int i, int order)
{
    auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(context);
    message->setBody(bodyFor(i));
    message->setTimestamp(kStart.addSecs(i));
    message->setOrder(order);
    message->setMessageId(qxChatsIdText(std::uint64_t(i) + 1));
    message->setAcked(true); // delivered, as a stored chat's messages are but an own text waiting or refused
    message->setInterlocutor(author);
    message->setChat(chat);
    if (order == 0)
        chat->setFirstMessage(message);
    chat->setLastMessage(message);
    return message;
}

void storeAppend(Profile& p)
{
    QXContextMutable& context = *p.context;
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, context);
    int i = 0;
    for (int c = 0; c < kChats; ++c) {
        const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kFirstPartner + c, context);
        const auto chat = QXChatsChat::anyChatWithInterlocutorInContext(partner, context);
        for (int k = 0; k < kMessagesPerChat; ++k, ++i) {
            appendMessage(context, chat, k % 2 ? own : partner, i, k);
        }
        if (auto error = p.store()->save())
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error->description));
    }
}

// ---- The raw side: statements written from the model's own layout ----

// Reads the chat store's own file with plain SQLite.
struct RawReader {
    Layout layout;
    sqlite3* db = nullptr;
    sqlite3_stmt* unread = nullptr;
    sqlite3_stmt* ordered = nullptr;
    sqlite3_stmt* unreadChats = nullptr;

    explicit RawReader(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
        const Layout& l = layout;
        const std::string table = l.message->tableName();
        unread = prepare(db, "SELECT COUNT(*) FROM " + table + " WHERE " + Layout::column(l.message, "chat") + " = ? AND "
                                 + Layout::column(l.message, "read") + " = 0");
        ordered = prepare(db, "SELECT m.qx_pk, m.qx_ent, m." + Layout::column(l.message, "body") + ", m."
                                  + Layout::column(l.message, "timestamp") + ", m." + Layout::column(l.message, "order") + ", m."
                                  + Layout::column(l.message, "read") + ", m." + Layout::column(l.message, "acked") + ", m."
                                  + Layout::column(l.message, "waiting") + ", m." + Layout::column(l.message, "messageId")
                                  + ", m." + Layout::column(l.message, "conversationId") + ", m."
                                  + Layout::column(l.message, "attachments") + ", p.qx_pk, p."
                                  + Layout::column(l.person, "qxNumber") + " FROM " + table + " m LEFT JOIN "
                                  + l.person->tableName() + " p ON p.qx_pk = m." + Layout::column(l.message, "interlocutor")
                                  + " WHERE m." + Layout::column(l.message, "chat") + " = ? ORDER BY m."
                                  + Layout::column(l.message, "order"));
        unreadChats = prepare(db, "SELECT COUNT(DISTINCT m." + Layout::column(l.message, "chat") + ") FROM " + table
                                      + " m JOIN " + l.chat->tableName() + " c ON c.qx_pk = m."
                                      + Layout::column(l.message, "chat") + " WHERE m." + Layout::column(l.message, "read")
                                      + " = 0 AND c." + Layout::column(l.chat, "activeOrLatest") + " IS NOT NULL");
    }
    ~RawReader()
    {
        sqlite3_finalize(unread);
        sqlite3_finalize(ordered);
        sqlite3_finalize(unreadChats);
        sqlite3_close(db);
    }

    qint64 chatsWithUnread()
    {
        const qint64 count = sqlite3_step(unreadChats) == SQLITE_ROW ? sqlite3_column_int64(unreadChats, 0) : 0;
        sqlite3_reset(unreadChats);
        return count;
    }

    qint64 unreadCount(qint64 chat)
    {
        sqlite3_bind_int64(unread, 1, chat);
        const qint64 count = sqlite3_step(unread) == SQLITE_ROW ? sqlite3_column_int64(unread, 0) : 0;
        sqlite3_reset(unread);
        return count;
    }

    struct Row {
        qint64 pk = 0;
        QString body;
        QDateTime timestamp;
        qint64 order = 0;
        bool read = false, acked = false, waiting = false;
        QString messageId, conversationId;
        QByteArray attachments;
        qint64 author = 0;
        qint64 authorNumber = 0;
    };

    static QString text(sqlite3_stmt* s, int column)
    {
        const void* t = sqlite3_column_text16(s, column);
        return t ? QString(reinterpret_cast<const QChar*>(t), sqlite3_column_bytes16(s, column) / 2) : QString();
    }

    // The rows are kept, as a screen keeps what it shows, until the next reading.
    std::vector<Row> rows;

    qint64 messagesByOrder(qint64 chat)
    {
        rows.clear();
        sqlite3_bind_int64(ordered, 1, chat);
        while (sqlite3_step(ordered) == SQLITE_ROW) {
            Row r;
            r.pk = sqlite3_column_int64(ordered, 0);
            r.body = text(ordered, 2);
            r.timestamp = QDateTime::fromMSecsSinceEpoch(qint64(sqlite3_column_double(ordered, 3) * 1000.0) + 978307200000LL, Qt::UTC);
            r.order = sqlite3_column_int64(ordered, 4);
            r.read = sqlite3_column_int64(ordered, 5) != 0;
            r.acked = sqlite3_column_int64(ordered, 6) != 0;
            r.waiting = sqlite3_column_int64(ordered, 7) != 0;
            r.messageId = text(ordered, 8);
            r.conversationId = text(ordered, 9);
            r.attachments = QByteArray(static_cast<const char*>(sqlite3_column_blob(ordered, 10)), sqlite3_column_bytes(ordered, 10));
            r.author = sqlite3_column_int64(ordered, 11);
            r.authorNumber = sqlite3_column_int64(ordered, 12);
            rows.push_back(std::move(r));
        }
        sqlite3_reset(ordered);
        qint64 checksum = 0;
        for (const Row& r : rows)
            checksum += r.body.size() + r.authorNumber;
        return checksum;
    }
};

// ---- Google Benchmark cases (one side each, for profiles of a single side) ----

void BM_StoreAppend(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto profile = std::make_unique<Profile>();
        state.ResumeTiming();
        storeAppend(*profile);
        state.PauseTiming();
        profile.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChats * kMessagesPerChat);
}
BENCHMARK(BM_StoreAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawAppend(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<Raw>();
        state.ResumeTiming();
        raw->append();
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChats * kMessagesPerChat);
}
BENCHMARK(BM_RawAppend)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.chats"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // 1. Appending, each round on new files.
    std::unique_ptr<Profile> profile;
    std::unique_ptr<Raw> raw;
    const double appendRatio = alternatingRatio(
        2, [&] { profile.reset(); profile = std::make_unique<Profile>(); }, [&] { storeAppend(*profile); },
        [&] { raw.reset(); raw = std::make_unique<Raw>(); }, [&] { raw->append(); });

    // 2. Unread counts of the last round's chats, from an empty cache each round.
    QXChatsChats chats = QXChatsChat::chatsInContext(*profile->context);
    RawReader reader(profile->path());
    std::vector<qint64> keys;
    for (const auto& chat : chats)
        keys.push_back(chat->objectID().primaryKey());
    qint64 storeSum = 0;
    qint64 rawSum = 0;
    const double unreadRatio = alternatingRatio(
        20,
        [&] {
            for (const auto& chat : chats) {
                chat->willChangeUnreadMessagesCount();
                chat->didChangeUnreadMessagesCount();
            }
        },
        [&] {
            for (const auto& chat : chats)
                storeSum += chat->unreadMessagesCount();
        },
        [] {},
        [&] {
            for (const qint64 key : keys)
                rawSum += reader.unreadCount(key);
        });

    // 3. A chat of 10,000 messages by two authors, read in order by a context that starts
    // empty every round.
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, *profile->context);
    const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(7, *profile->context);
    const auto longChat = QXChatsChat::activeChatWithInterlocutorsInContext({partner}, *profile->context);
    for (int k = 0; k < kLongChat; ++k)
        appendMessage(*profile->context, longChat, k % 2 ? own : partner, 500000 + k, k);
    if (auto error = profile->store()->save())
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error->description));
    auto reading = store::Context::create(profile->store()->persistentStoreCoordinator());
    std::shared_ptr<QXChatsChat> chat;
    std::vector<std::shared_ptr<QXChatsMessage>> shown; // kept as a screen keeps them
    qint64 storeChecksum = 0;
    qint64 rawChecksum = 0;
    const double orderRatio = alternatingRatio(
        10,
        [&] {
            shown.clear();
            chat.reset();
            reading->reset();
            chat = std::dynamic_pointer_cast<QXChatsChat>(reading->objectWithID(longChat->objectID()));
        },
        [&] {
            shown = chat->messagesByOrder();
            for (const auto& message : shown) {
                const auto author = std::static_pointer_cast<QXChatsQXInterlocutor>(message->interlocutor());
                storeChecksum += message->body().size() + author->qxNumber().value_or(0);
            }
        },
        [&] { reader.rows.clear(); },
        [&] { rawChecksum += reader.messagesByOrder(longChat->objectID().primaryKey()); });

    // 4. The rows with something new, read by a new start: every message read but the last of
    // every tenth chat.
    int marked = 0;
    for (const auto& c : chats) {
        c->markAllMessagesReadInContext(nullptr);
        if (++marked % 10 == 0)
            if (const auto last = c->lastMessage())
                last->setRead(false);
    }
    if (auto error = profile->store()->save())
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error->description));
    qint64 storeRows = 0;
    qint64 rawRows = 0;
    std::shared_ptr<QXChatsRowsWithNews> rows;
    const double rowsRatio = alternatingRatio(
        20, [&] { rows = std::make_shared<QXChatsRowsWithNews>(profile->context); }, [&] { storeRows += rows->count(); },
        [] {}, [&] { rawRows += reader.chatsWithUnread(); });
    rows.reset();

    std::printf("ratio %.2f\n", appendRatio);
    std::printf("ratio %.2f\n", unreadRatio);
    std::printf("ratio %.2f\n", orderRatio);
    std::printf("ratio %.2f\n", rowsRatio);
    if (storeRows != rawRows)
        std::printf("the rows with news and the raw loop counted differently (%lld/%lld)\n", (long long)storeRows,
                    (long long)rawRows);
    if (storeSum != rawSum || storeChecksum != rawChecksum)
        std::printf("the store and the raw loop read different data (%lld/%lld, %lld/%lld)\n", (long long)storeSum,
                    (long long)rawSum, (long long)storeChecksum, (long long)rawChecksum);
    shown.clear();
    reading.reset();
    chat.reset();
    chats.clear();
    profile.reset();
    benchmark::Shutdown();
    return 0;
}

// The object store against a plain SQLite loop doing the same work: inserting 100,000 message
// rows (five attributes and a to-one relationship) in one save / one transaction, and fetching
// 10,000 of them one at a time by an indexed key. After the benchmarks' own report it prints how
// many times slower the store is, measured in alternating rounds so that a busy machine slows
// both sides alike.
#include "bench/PairedRatio.h"
#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"
#include "platform/store/Predicate.h"
#include "platform/store/StoreFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Writes and reads the same message rows through the store and through hand-written SQLite calls.
// storeInsert and rawInsert each build a whole database at the path they are given, from the same
// bodyFor and timeFor values. The fetch side looks keys up with storeFetchRound and
// RawFetcher::round in databases that dirs() fills on first use, before a timed fetch loop starts.
// main runs the registered benchmarks, then measures the two ratios itself, adding body lengths on
// one side and subtracting them on the other to check that both read alike.
constexpr int kMessages = 100000;
constexpr int kLookups = 10000;

// The text has letters outside ASCII, so its UTF-8 byte count exceeds its QString size. Lengths to
// be compared must come from a QString on both sides.
QString bodyFor(int i)
{
    return QStringLiteral("Wiadomość numer %1 — treść do zapisania").arg(i);
}

// Rows lie one second apart: row 0 gets 1700000000, row 5 gets 1700000005. Whole seconds pass
// through the raw table's REAL column and back without rounding.
QDateTime timeFor(int i)
{
    return QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC);
}

// Scatters the lookups over the table instead of walking it in order: i = 0 gives 1, i = 1 gives
// 7920, i = 13 gives 102947 % 100000 + 1 = 2948. 7919 shares no factor with kMessages, so no key
// repeats within a round, and the + 1 matches message ids that run from 1 to kMessages.
qint64 lookupKey(int i)
{
    return qint64(i) * 7919 % kMessages + 1;
}

std::shared_ptr<store::Model> benchModel()
{
    using store::Attribute;
    using store::AttributeType;
    auto model = store::Model::create();
    model->addEntity(QStringLiteral("Conversation"))
        .addAttribute(QStringLiteral("name"), AttributeType::String)
        .addToMany(QStringLiteral("messages"), QStringLiteral("Message"), QStringLiteral("conversation"));
    model->addEntity(QStringLiteral("Message"))
        .addAttribute(Attribute::make(QStringLiteral("messageId"), AttributeType::Integer64).setIndexed())
        .addAttribute(QStringLiteral("body"), AttributeType::String)
        .addAttribute(QStringLiteral("timestamp"), AttributeType::Date)
        .addAttribute(QStringLiteral("read"), AttributeType::Boolean)
        .addAttribute(QStringLiteral("order"), AttributeType::Integer32)
        .addToOne(QStringLiteral("conversation"), QStringLiteral("Conversation"), QStringLiteral("messages"));
    // Comes after both entities are added, since each names the other in its relationship.
    model->finalize();
    return model;
}

// Builds the model, coordinator and context inside the call, so a timed run pays for setting up
// the store as well as for the rows, just as rawInsert pays for opening the file and creating its
// tables. A failed save is reported on stderr and the run goes on.
void storeInsert(const QString& path)
{
    auto coordinator = store::Coordinator::create(benchModel());
    coordinator->addPersistentStore(path);
    auto context = store::Context::create(coordinator);
    auto conversation = context->insertNewObjectForEntityForName(QStringLiteral("Conversation"));
    conversation->setValueForKey(QStringLiteral("Rozmowa"), QStringLiteral("name"));
    // The key strings are made once, outside the loop, so that building them is not part of the
    // cost per row.
    const QString kId = QStringLiteral("messageId"), kBody = QStringLiteral("body"), kTime = QStringLiteral("timestamp"),
                  kRead = QStringLiteral("read"), kOrder = QStringLiteral("order"), kConversation = QStringLiteral("conversation");
    for (int i = 0; i < kMessages; ++i) {
        auto m = context->insertNewObjectForEntityForName(QStringLiteral("Message"));
        m->setValueForKey(qint64(i + 1), kId);
        m->setValueForKey(bodyFor(i), kBody);
        m->setValueForKey(timeFor(i), kTime);
        m->setValueForKey(i % 2 == 0, kRead);
        m->setValueForKey(i, kOrder);
        m->setObjectForKey(conversation, kConversation);
    }
    // The single save covers the conversation and all the messages, the counterpart of the one
    // transaction in rawInsert.
    if (auto error = context->save())
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error->description));
}

// Runs one or more statements separated by semicolons and prints the error, if any, without
// stopping the benchmark. SQLite allocates the message, so it has to go back through sqlite3_free.
void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message);
        sqlite3_free(message);
    }
}

sqlite3* rawOpen(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
    return db;
}

void rawInsert(const QString& path)
{
    sqlite3* db = rawOpen(path);
    // The indexes exist before the first row goes in, so keeping them up to date counts towards
    // the insert time. The foreign key is deferred, which puts its check at COMMIT.
    exec(db, "CREATE TABLE c (pk INTEGER PRIMARY KEY, name TEXT);"
             "CREATE TABLE m (pk INTEGER PRIMARY KEY, ent INTEGER NOT NULL, messageId INTEGER, body TEXT, "
             "timestamp REAL, read INTEGER, ord INTEGER, "
             "conversation INTEGER REFERENCES c(pk) ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED);"
             "CREATE INDEX m_id ON m(messageId); CREATE INDEX m_c ON m(conversation);");
    exec(db, "BEGIN IMMEDIATE");
    exec(db, "INSERT INTO c (pk, name) VALUES (1, 'Rozmowa')");
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused for each row. The values are positional, so the bind numbers below,
    // which start at 1, must follow the column order of the CREATE TABLE.
    sqlite3_prepare_v2(db, "INSERT INTO m VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kMessages; ++i) {
        const QString body = bodyFor(i);
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_int64(insert, 2, 2);
        sqlite3_bind_int64(insert, 3, i + 1);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so body must live until the
        // step is done. The length is in bytes, two for each UTF-16 unit.
        sqlite3_bind_text16(insert, 4, body.utf16(), int(body.size() * 2), SQLITE_STATIC);
        // Stored as seconds from a shifted origin: row 0 becomes (1700000000000 - 978307200000) /
        // 1000 = 721692800.0. RawFetcher::round adds the same offset back, so the two must change
        // together.
        sqlite3_bind_double(insert, 5, double(timeFor(i).toMSecsSinceEpoch() - 978307200000LL) / 1000.0);
        sqlite3_bind_int64(insert, 6, i % 2 == 0);
        sqlite3_bind_int64(insert, 7, i);
        sqlite3_bind_int64(insert, 8, 1);
        if (sqlite3_step(insert) != SQLITE_DONE)
            std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(db));
        // A stepped statement has to be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Holds the two fetch databases; the directory and its files go when the object is destroyed.
struct Dirs {
    QTemporaryDir dir;
    QString storePath() const { return dir.filePath(QStringLiteral("fetch-store.db")); }
    QString rawPath() const { return dir.filePath(QStringLiteral("fetch-raw.db")); }
};

// Fills both databases on the first call, whichever side asks, and returns the same object
// afterwards. It is static, so the files outlast the connections that main opens on them.
Dirs& dirs()
{
    static Dirs d;
    static bool made = false;
    if (!made) {
        made = true;
        storeInsert(d.storePath());
        rawInsert(d.rawPath());
    }
    return d;
}

void BM_StoreInsert(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the directory is kept off the clock. A new one per iteration means each insert
        // starts with no database file.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("insert.db"));
        state.ResumeTiming();
        storeInsert(path);
    }
}

void BM_RawInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("insert.db"));
        state.ResumeTiming();
        rawInsert(path);
    }
}

// One context (and so one connection, as the raw loop has), emptied before each round so that
// every round makes its objects anew.
qint64 storeFetchRound(store::Context& context)
{
    qint64 checksum = 0;
    // Without this, objects from an earlier round could still be registered in the context.
    context.reset();
    for (int i = 0; i < kLookups; ++i) {
        store::FetchRequest request(QStringLiteral("Message"));
        request.setPredicate(store::key(QStringLiteral("messageId")) == lookupKey(i));
        auto result = context.executeFetchRequest(request);
        if (!result.objects.empty())
            checksum += result.objects.front()->stringForKey(QStringLiteral("body")).size();
    }
    return checksum;
}

// The call to dirs() may first fill the databases, so this belongs outside timed code.
std::shared_ptr<store::Context> fetchContext()
{
    auto coordinator = store::Coordinator::create(benchModel());
    coordinator->addPersistentStore(dirs().storePath());
    return store::Context::create(coordinator);
}

void BM_StoreFetchByKey(benchmark::State& state)
{
    auto context = fetchContext();
    qint64 checksum = 0;
    for (auto _ : state)
        checksum += storeFetchRound(*context);
    benchmark::DoNotOptimize(checksum);
}

// Receives a whole row, so that the raw loop also pays for turning columns into a QString and a
// QDateTime.
struct RawMessage {
    qint64 pk = 0;
    qint64 messageId = 0;
    QString body;
    QDateTime timestamp;
    bool read = false;
    int order = 0;
    qint64 conversation = 0;
};

// Keeps one connection and one prepared SELECT for all rounds. It owns both handles, so use it in
// place and do not copy it.
struct RawFetcher {
    RawFetcher()
    {
        db = rawOpen(dirs().rawPath());
        sqlite3_prepare_v2(db, "SELECT pk, ent, messageId, body, timestamp, read, ord, conversation FROM m WHERE messageId = ?",
                           -1, &select, nullptr);
    }
    ~RawFetcher()
    {
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    qint64 round();

    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
};

// Sums the body lengths in UTF-16 units, the same measure storeFetchRound uses, so the two totals
// can be compared.
qint64 RawFetcher::round()
{
    qint64 checksum = 0;
    for (int i = 0; i < kLookups; ++i) {
        sqlite3_bind_int64(select, 1, lookupKey(i));
        while (sqlite3_step(select) == SQLITE_ROW) {
            RawMessage m;
            m.pk = sqlite3_column_int64(select, 0);
            m.messageId = sqlite3_column_int64(select, 2);
            // The column's memory is valid until the next step or reset; fromUtf8 copies it into
            // the row.
            m.body = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 3)),
                                       sqlite3_column_bytes(select, 3));
            m.timestamp = QDateTime::fromMSecsSinceEpoch(
                qint64(sqlite3_column_double(select, 4) * 1000.0) + 978307200000LL, Qt::UTC);
            m.read = sqlite3_column_int64(select, 5) != 0;
            m.order = int(sqlite3_column_int64(select, 6));
            m.conversation = sqlite3_column_int64(select, 7);
            checksum += m.body.size();
        }
        sqlite3_reset(select);
    }
    return checksum;
}

void BM_RawFetchByKey(benchmark::State& state)
{
    RawFetcher raw;
    qint64 checksum = 0;
    for (auto _ : state)
        checksum += raw.round();
    benchmark::DoNotOptimize(checksum);
}

// The iteration counts are fixed, so the library does not repeat these long runs to find a count
// of its own.
BENCHMARK(BM_StoreInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreFetchByKey)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RawFetchByKey)->Unit(benchmark::kMillisecond)->Iterations(10);

// Store time over raw time, the median of the rounds' ratios.
double alternatingRatio(int rounds, const std::function<void()>& ours, const std::function<void()>& raw)
{
    return bench::medianRatio(
        rounds, [&] { return bench::secondsOf(ours); }, [&] { return bench::secondsOf(raw); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    QTemporaryDir dir;
    int n = 0;
    // Gives each run its own file, ratio-0.db, ratio-1.db and so on, and removes it afterwards.
    // The removal falls inside the measured closure for both sides.
    auto insertInto = [&](void (*insert)(const QString&)) {
        const QString path = dir.filePath(QStringLiteral("ratio-%1.db").arg(n++));
        insert(path);
        store::StoreFiles::remove(path);
    };
    const double insertRatio = alternatingRatio(
        4, [&] { insertInto(storeInsert); }, [&] { insertInto(rawInsert); });
    auto context = fetchContext();
    RawFetcher raw;
    qint64 checksum = 0;
    // Equal body lengths cancel out as long as both closures run equally often, which leaves
    // checksum at 0.
    const double fetchRatio = alternatingRatio(
        20, [&] { checksum += storeFetchRound(*context); }, [&] { checksum -= raw.round(); });
    std::printf("insert 100,000 rows, store / raw SQLite: %.2fx (goal: within 2x)\n", insertRatio);
    std::printf("fetch 10,000 rows by indexed key, store / raw SQLite: %.2fx (goal: within 1.5x)\n", fetchRatio);
    if (checksum != 0)
        std::printf("the store and the raw loop read different bodies\n");
    benchmark::Shutdown();
    return 0;
}

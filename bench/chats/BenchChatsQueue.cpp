// Queued messages: the messages controller made over 5,000 messages the root store queued for
// the profile (50 senders, shuffled orders) moves them into the senders' chats, against plain
// SQLite reading the same records sorted from the root file, writing them into the chat file
// and deleting them, one transaction per file. Rounds alternate between the two sides; the
// store's time over the raw time is printed as "ratio X.XX".
#include "bench/chats/BenchChatsRaw.h"

#include "modules/chats/messages/QXMessagesController.h"

#include "accounts/QXMessageModel.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataModel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace bench_chats;

constexpr int kQueued = 5000;
constexpr int kSenders = 50;
constexpr qint64 kFirstSender = 300000;

// A profile whose root store holds the queued records, saved; the messages controller not
// made yet.
std::unique_ptr<Profile> queuedProfile()
{
    auto p = std::make_unique<Profile>();
    const auto model = p->profile->model();
    p->profile->setQxId(QString::number(kOwn));
    const auto root = model->managedObjectContext();
    for (int i = 0; i < kQueued; ++i) {
        auto record = std::dynamic_pointer_cast<QXMessageModel>(root->insertNewObjectForEntityForName(QStringLiteral("MessageModel")));
        model->addObjectForKey(record, QStringLiteral("messages"));
        // 7919 shares no factor with 5,000, so every order from 0 to 4,999 comes up exactly once,
        // out of step with the insertion: records 0, 1 and 2 get 0, 2919 and 838. The largest
        // product, about 39.6 million, fits an int.
        record->setValueForKey(qlonglong((i * 7919) % kQueued), QStringLiteral("order"));
        record->setValueForKey(qlonglong(kFirstSender + i % kSenders), QStringLiteral("from"));
        record->setValueForKey(qlonglong(kOwn), QStringLiteral("to"));
        record->setValueForKey(false, QStringLiteral("outgoing"));
        record->setValueForKey(bodyFor(i), QStringLiteral("plainText"));
        record->setValueForKey(kStart.addSecs(i), QStringLiteral("sendTime"));
    }
    root->save();
    return p;
}

// The same move on the two files with plain SQLite.
struct RawQueue {
    // Declared first, since the paths below are asked for after this profile has set the data
    // root. It is kept after its managers are reset because it owns the directory the files lie
    // in.
    std::unique_ptr<Profile> files = queuedProfile();
    QString rootPath = QXRootDataManager::rootDataStorePath();
    QString chatsPath = files->path();
    std::shared_ptr<store::Model> rootModel = QXRootDataModel::model();
    const store::Entity* record = rootModel->entityNamed(QStringLiteral("MessageModel"));

    RawQueue()
    {
        // Both stores let go of their files; only their contents are used.
        files->store();
        files->context.reset();
        files->profile.reset();
        files->registry.reset();
        files->profiles.reset();
        files->root.reset();
    }

    // Opening both connections, preparing the statements and closing again all fall within the
    // timed run.
    void move()
    {
        // Given a path, Raw lays nothing out and starts nextPk at 1, so the file must already have
        // the store's tables and the counter must be moved below.
        Raw chats(chatsPath);
        sqlite3* root = nullptr;
        sqlite3_open(rootPath.toUtf8().constData(), &root);
        const std::string table = record->tableName();
        const std::string order = Layout::column(record, "order");
        sqlite3_stmt* select = prepare(root, "SELECT qx_pk, " + Layout::column(record, "from") + " FROM " + table + " WHERE " + order
                                                 + " >= 0 ORDER BY " + order);
        sqlite3_stmt* remove = prepare(root, "DELETE FROM " + table + " WHERE qx_pk = ?");
        exec(root, "BEGIN IMMEDIATE");
        exec(chats.db, "BEGIN IMMEDIATE");
        sqlite3_int64 maxPk = 0;
        sqlite3_stmt* last = prepare(chats.db, "SELECT max(qx_pk) FROM " + chats.layout.message->tableName());
        if (sqlite3_step(last) == SQLITE_ROW)
            maxPk = sqlite3_column_int64(last, 0);
        sqlite3_finalize(last);
        // max() gives a row even over an empty table, where it is NULL and read as 0, so the keys
        // then start at 1,000,000. The one counter also serves persons, chats and states.
        chats.nextPk = maxPk + 1000000;
        std::map<qint64, std::pair<qint64, int>> chatOfSender;
        int i = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const qint64 pk = sqlite3_column_int64(select, 0);
            const qint64 sender = sqlite3_column_int64(select, 1);
            // A sender not seen before gets the pair 0, 0. Chat 0 means not looked up yet, as real
            // keys are never 0, and count is the place in that chat, running from 0 to 99 for each
            // sender.
            auto& [chat, count] = chatOfSender[sender];
            const qint64 person = chats.findOrCreatePerson(sender);
            if (!chat)
                chat = chats.findOrCreateChat(person);
            chats.insertMessageRow(chat, person, i++, count++);
            // The row deleted is the one select has just returned, so the rows still to come are
            // not disturbed.
            sqlite3_bind_int64(remove, 1, pk);
            step(root, remove);
        }
        // The chat file is committed first: a stop between the two commits would leave the
        // messages in both files, not in neither.
        exec(chats.db, "COMMIT");
        exec(root, "COMMIT");
        sqlite3_finalize(select);
        sqlite3_finalize(remove);
        sqlite3_close(root);
    }
};

void storeMove(Profile& p)
{
    // The move happens while the controller is made, so this must be the profile's first request
    // for it.
    p.context->messagesController();
}

void BM_StoreQueue(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto profile = queuedProfile();
        state.ResumeTiming();
        storeMove(*profile);
        state.PauseTiming();
        profile.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kQueued);
}
BENCHMARK(BM_StoreQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RawQueue(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto raw = std::make_unique<RawQueue>();
        state.ResumeTiming();
        raw->move();
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kQueued);
}
BENCHMARK(BM_RawQueue)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.chats.queue"));
    QXContextMemberMakers makers;
    QXMessagesController::registerMemberMaker(makers);
    QXContextMutable::setMemberMakers(makers);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::unique_ptr<Profile> profile;
    std::unique_ptr<RawQueue> raw;
    // Each Profile sets the process-wide data root, so the other side's profile may have changed
    // it; building a side anew right before its timed run points it back.
    const double ratio = alternatingRatio(
        2, [&] { profile.reset(); profile = queuedProfile(); }, [&] { storeMove(*profile); },
        [&] { raw.reset(); raw = std::make_unique<RawQueue>(); }, [&] { raw->move(); });
    // The profile of the last round must have no queued records left; leftovers are only reported,
    // and the ratio is printed all the same.
    if (!profile->profile->model()->messages().empty())
        std::fprintf(stderr, "%zu queued records left\n", profile->profile->model()->messages().size());
    std::printf("ratio %.2f\n", ratio);
    return 0;
}

// The recent list's merge against a plain loop over the same data:
//   - the store's side: 1,000 active chats in the chat store (800 one-to-one, 200 conferences,
//     each with a last message), loaded once (a warm store), merged by the list with 1,000
//     server entries (500 stored partners, 250 new partners, 250 conferences), then re-sorted
//     as the list does when it appears;
//   - the raw side: the same chats in a plain SQLite file of two tables, read with prepared
//     statements, joined to the entries through a hash and ordered with std::sort on plain
//     structs, twice.
// The ratio (store time / raw time) comes from alternating rounds and is printed as
// "ratio X.XX"; the goal is at most 3.0.
#include "bench/chats/BenchChatsRaw.h"

#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsChatState.h"
#include "modules/chats/QXChatsPlainTextMessage.h"
#include "modules/chats/QXChatsQXInterlocutor.h"

#include "shell/QXModuleViewController.h"

#include <QApplication>
#include <QHash>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

using namespace bench_chats;

// Both sides build their data from these counts and starting numbers, so changing one changes the
// store's chats, the raw rows and the server entries together.
constexpr int kPeople = 800;
constexpr int kConferences = 200;
constexpr qint64 kNewPartner = 300000;
constexpr quint64 kFirstConference = 0x5000;

// Index i stands for one chat on both sides: one-to-one chats take 0 to 799 and conferences 800 to
// 999. Times are ten seconds apart, so no two stored chats tie and every conference is newer than
// every one-to-one chat.
QDateTime chatTime(int i)
{
    return kStart.addSecs(10 * i);
}

// The server's list: half stored partners, a quarter new ones, a quarter conferences (all
// older than the stored chats' last messages, so the merge changes nothing in the store).
QVariantList serverEntries()
{
    QVariantList entries;
    const auto entry = [&](int type, const QString& id, qint64 time) {
        entries << QVariantMap{{QStringLiteral("interlocutorType"), type},
                               {QStringLiteral("interlocutorID"), id},
                               {QStringLiteral("lastMessageTime"), time}};
    };
    // Five seconds is half the gap between chats, so an entry stays older than its own chat but
    // newer than the chat before: entry 3 has second 25, between chat 2 at 20 and chat 3 at 30.
    for (int i = 0; i < 500; ++i)
        entry(1, QString::number(kFirstPartner + i), chatTime(i).toSecsSinceEpoch() - 5);
    // These times run from 100 to 349 seconds before the first stored chat.
    for (int i = 0; i < 250; ++i)
        entry(1, QString::number(kNewPartner + i), kStart.addSecs(-100 - i).toSecsSinceEpoch());
    // 250 entries over 200 conferences make the last 50 repeats: i = 200 names conference 0 again,
    // with the same id and time. Ids are written in hexadecimal here ("5000"), while both stores
    // hold the same number in decimal ("20480").
    for (int i = 0; i < 250; ++i)
        entry(2, QString::number(kFirstConference + quint64(i % kConferences), 16), chatTime(kPeople + i % kConferences).toSecsSinceEpoch() - 5);
    return entries;
}

// Writes through the profile's context the same chats that RawRecent puts in its tables: the index
// given to addMessage picks the body and the time, and the raw side uses the same index for its
// time. All objects are saved once, at the end.
void fillStore(Profile& p)
{
    QXContextMutable& context = *p.context;
    const auto own = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kOwn, context);
    const auto addMessage = [&](const std::shared_ptr<QXChatsChat>& chat, const std::shared_ptr<QXChatsInterlocutor>& author, int i) {
        auto message = QXProfileManagedObject::insertNewProfileManagedObjectInContext<QXChatsPlainTextMessage>(context);
        message->setBody(bodyFor(i));
        message->setTimestamp(chatTime(i));
        message->setOrder(0);
        message->setRead(true);
        message->setAcked(true); // delivered, as a stored chat's messages are but an own text waiting or refused
        message->setInterlocutor(author);
        message->setChat(chat);
        // The chat holds a single message, so it is both the first and the last one.
        chat->setFirstMessage(message);
        chat->setLastMessage(message);
    };
    for (int i = 0; i < kPeople; ++i) {
        const auto partner = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kFirstPartner + i, context);
        addMessage(QXChatsChat::activeChatWithInterlocutorsInContext({partner}, context), partner, i);
    }
    // Conference c has three members: the own number and partners c and 400 + c. Both partners lie
    // within the 800 created above, so the lookups find existing interlocutors instead of adding
    // new ones.
    for (int c = 0; c < kConferences; ++c) {
        const auto chat = QXChatsChat::activeChatWithConferenceInContext(QString::number(kFirstConference + quint64(c)), context);
        const auto first = QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kFirstPartner + c, context);
        chat->addInterlocutor(own);
        chat->addInterlocutor(first);
        chat->addInterlocutor(QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(kFirstPartner + 400 + c, context));
        addMessage(chat, first, kPeople + c);
    }
    // A failed save is only reported on stderr; the run goes on with the objects held in the
    // context.
    if (auto error = p.store()->save())
        std::fprintf(stderr, "save failed: %s\n", qPrintable(error->description));
}

// ---- The raw side ----

struct RawChat {
    // Row id in the chat table, counted from 1; stays 0 for a row made from a server entry alone.
    qint64 id = 0;
    quint64 conference = 0; // 0 for one-to-one
    // The other side's number in a one-to-one chat; stays 0 for a conference, whose members
    // merge() skips.
    qint64 partner = 0;
    qint64 time = 0;
    // True when the row comes from a server entry with no stored chat to take.
    bool placeholder = false;
};

// Owns a temporary database and its two read statements. The constructor fills the tables once,
// and merge() can then run any number of times because it resets both statements and writes
// nothing.
struct RawRecent {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* chats = nullptr;
    sqlite3_stmt* people = nullptr;

    RawRecent()
    {
        sqlite3_open((dir.path() + QStringLiteral("/recent.sqlite")).toUtf8().constData(), &db);
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE chat (id INTEGER PRIMARY KEY, conference TEXT, active INTEGER, time REAL);"
                 "CREATE TABLE member (chat INTEGER, number INTEGER);"
                 "CREATE INDEX member_chat ON member(chat);");
        // One transaction around all the inserts spares a commit for each row.
        exec(db, "BEGIN");
        sqlite3_stmt* chat = prepare(db, "INSERT INTO chat (id, conference, active, time) VALUES (?, ?, 1, ?)");
        sqlite3_stmt* member = prepare(db, "INSERT INTO member (chat, number) VALUES (?, ?)");
        // Adds one chat row and a member row for each number. An empty conference text is stored
        // as NULL, which is how merge() later tells a one-to-one chat from a conference.
        const auto add = [&](qint64 id, const QString& conference, const QDateTime& time, std::initializer_list<qint64> numbers) {
            sqlite3_bind_int64(chat, 1, id);
            if (conference.isEmpty())
                sqlite3_bind_null(chat, 2);
            else
                sqlite3_bind_text(chat, 2, conference.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            // Bound text must be copied (SQLITE_TRANSIENT above) because the UTF-8 bytes belong to
            // a temporary that is gone before the statement is stepped here.
            sqlite3_bind_double(chat, 3, referenceSeconds(time));
            sqlite3_step(chat);
            // A stepped statement has to be reset before new values can be bound for the next row.
            sqlite3_reset(chat);
            for (const qint64 number : numbers) {
                sqlite3_bind_int64(member, 1, id);
                sqlite3_bind_int64(member, 2, number);
                sqlite3_step(member);
                sqlite3_reset(member);
            }
        };
        // Ids 1 to 800 are one-to-one and 801 to 1,000 conferences. A one-to-one chat lists only
        // the partner, not the own number, so merge() can take its single member row as the
        // partner.
        for (int i = 0; i < kPeople; ++i)
            add(i + 1, QString(), chatTime(i), {kFirstPartner + i});
        for (int c = 0; c < kConferences; ++c)
            add(kPeople + c + 1, QString::number(kFirstConference + quint64(c)), chatTime(kPeople + c),
                {kOwn, kFirstPartner + c, kFirstPartner + 400 + c});
        sqlite3_finalize(chat);
        sqlite3_finalize(member);
        exec(db, "COMMIT");
        chats = prepare(db, "SELECT id, conference, time FROM chat WHERE active = 1");
        people = prepare(db, "SELECT chat, number FROM member");
    }
    ~RawRecent()
    {
        // Statements go before the connection, since sqlite3_close refuses to close while any is
        // still open. The directory member is destroyed after this body, when the database file is
        // no longer in use.
        sqlite3_finalize(chats);
        sqlite3_finalize(people);
        sqlite3_close(db);
    }

    // Reads all active chats, fills in the partners, indexes the chats by partner and by
    // conference, then walks the entries in order. A matched entry contributes the stored row, an
    // unmatched partner a placeholder, and chats no entry named follow. With this data that gives
    // 500 + 250 + 200 + 300 = 1,250 rows.
    std::vector<RawChat> merge(const QVariantList& entries)
    {
        std::vector<RawChat> working;
        // Maps hold positions in the vector rather than pointers, because push_back may move the
        // elements.
        std::unordered_map<qint64, std::size_t> byId;
        while (sqlite3_step(chats) == SQLITE_ROW) {
            RawChat c;
            c.id = sqlite3_column_int64(chats, 0);
            const unsigned char* conference = sqlite3_column_text(chats, 1);
            // Parsed at once, as SQLite keeps the column's text only until the next step or reset.
            // NULL becomes 0, the mark of a one-to-one chat.
            c.conference = conference ? std::strtoull(reinterpret_cast<const char*>(conference), nullptr, 10) : 0;
            c.time = qint64(sqlite3_column_double(chats, 2));
            byId.emplace(c.id, working.size());
            working.push_back(c);
        }
        sqlite3_reset(chats);
        // One pass over all member rows replaces a query for each chat. Conference members are
        // read and passed over: chat 801 has three rows here and keeps partner 0.
        while (sqlite3_step(people) == SQLITE_ROW) {
            const auto found = byId.find(sqlite3_column_int64(people, 0));
            if (found != byId.end() && working[found->second].conference == 0)
                working[found->second].partner = sqlite3_column_int64(people, 1);
        }
        sqlite3_reset(people);
        std::unordered_map<qint64, std::size_t> byPartner;
        std::unordered_map<quint64, std::size_t> byConference;
        for (std::size_t i = 0; i < working.size(); ++i) {
            if (working[i].conference == 0)
                byPartner.emplace(working[i].partner, i);
            else
                byConference.emplace(working[i].conference, i);
        }
        // Marks the stored chats already placed, so that a repeated entry can't add one twice and
        // the last loop can tell which are left.
        std::vector<bool> taken(working.size(), false);
        std::vector<RawChat> list;
        for (const QVariant& value : entries) {
            const QVariantMap entry = value.toMap();
            const int type = entry.value(QStringLiteral("interlocutorType")).toInt();
            const QString id = entry.value(QStringLiteral("interlocutorID")).toString();
            const qint64 time = entry.value(QStringLiteral("lastMessageTime")).toLongLong();
            if (type == 2) {
                // Base 16 here against base 10 for the stored text: entry "5001" and stored
                // "20481" are both 20481. A conference that is unknown or already taken adds no
                // row, which drops the 50 repeats.
                const auto found = byConference.find(id.toULongLong(nullptr, 16));
                if (found != byConference.end() && !taken[found->second]) {
                    taken[found->second] = true;
                    list.push_back(working[found->second]);
                }
            } else if (type == 1) {
                const qint64 number = id.toLongLong();
                const auto found = byPartner.find(number);
                if (found != byPartner.end() && !taken[found->second]) {
                    taken[found->second] = true;
                    // The stored row goes in with its own time; the entry's time is used only for
                    // a placeholder.
                    list.push_back(working[found->second]);
                } else {
                    list.push_back(RawChat{0, 0, number, time, true});
                }
            }
        }
        // Here these are partners 500 to 799, which the server's list doesn't name.
        for (std::size_t i = 0; i < working.size(); ++i)
            if (!taken[i])
                list.push_back(working[i]);
        sortList(list);
        return list;
    }
    static void sortList(std::vector<RawChat>& list)
    {
        // Newest first. The comparison must stay strict, as the sort requires; rows with equal
        // times keep the order in which merge() added them.
        std::stable_sort(list.begin(), list.end(), [](const RawChat& a, const RawChat& b) { return a.time > b.time; });
    }
};

void BM_Merge(benchmark::State& state)
{
    Profile profile;
    fillStore(profile);
    // Building the profile, the list and the entries happens before the loop and isn't timed. The
    // list is declared after the profile, so it is destroyed first, while the context it was given
    // still has its profile.
    auto list = QXModuleViewController::initWithContext<QXRecentViewControllerIndex>(profile.context);
    const QVariantList entries = serverEntries();
    for (auto _ : state) {
        list->setLatestSource(entries);
        list->reloadChats();
        list->sortChats();
    }
    // 2,000 items for each iteration: 1,000 stored chats plus 1,000 server entries.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMillisecond);

void BM_RawMerge(benchmark::State& state)
{
    RawRecent raw;
    const QVariantList entries = serverEntries();
    for (auto _ : state) {
        auto list = raw.merge(entries);
        // merge() has already sorted its result; this second sort stands against the list's
        // sortChats() call.
        RawRecent::sortList(list);
        // Keeps the compiler from dropping work whose result is otherwise unused.
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_RawMerge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.recent"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The ratio is measured on a new profile and a new raw database, apart from those the
    // benchmarks above used.
    auto profile = std::make_unique<Profile>();
    fillStore(*profile);
    auto list = QXModuleViewController::initWithContext<QXRecentViewControllerIndex>(profile->context);
    RawRecent raw;
    const QVariantList entries = serverEntries();
    std::size_t ours = 0;
    std::size_t theirs = 0;
    // Each side's callback does the same steps as its benchmark loop and notes its row count; the
    // callbacks with nothing to do are left empty.
    const double ratio = alternatingRatio(
        20, [] {},
        [&] {
            list->setLatestSource(entries);
            list->reloadChats();
            list->sortChats();
            ours = list->latestChats().size();
        },
        [] {},
        [&] {
            auto merged = raw.merge(entries);
            RawRecent::sortList(merged);
            theirs = merged.size();
        });
    std::printf("ratio %.2f\n", ratio);
    // Compares only the row counts of the last run on each side, not the rows or their order. A
    // difference is printed but doesn't change the exit code.
    if (ours != theirs)
        std::printf("the list and the raw loop merged different rows (%zu/%zu)\n", ours, theirs);
    // The list is released before the profile whose context it was created with.
    list.reset();
    profile.reset();
    benchmark::Shutdown();
    return 0;
}

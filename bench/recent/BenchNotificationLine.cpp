// Finding the chat line of a server notification that leaves the recent list, among 100,000
// stored messages of 1,000 chats and 100 notification lines: the chat store's lookup against a
// prepared plain SQLite query over the same file that narrows by the same two texts and reads
// the link in the same way. Printed: the milliseconds of one lookup on each side and
// "ratio X.XX" (store time / raw time, from alternating rounds).
#include "bench/chats/BenchChatsRaw.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace bench_chats;

constexpr int kLines = 100;

QString idOf(int i)
{
    return QString::number(7000000 + i);
}

QString lineOf(int i)
{
    return QXChatsLinkView::linkWithSchemeAndParameters(QXChatsLinkView::kNotificationScheme,
                                                        {{QStringLiteral("index_body"), QStringLiteral("Ala zaprasza do gry")},
                                                         {QStringLiteral("index_notificationId"), idOf(i)},
                                                         {QStringLiteral("index_notificationType"), QStringLiteral("1")}});
}

// The last message of each of the first chats becomes a notification line (written by the
// raw side, so that the store only reads the file).
void addLines(Raw& writer)
{
    const std::string body = Layout::column(writer.layout.message, "body");
    sqlite3_stmt* update = prepare(writer.db, "UPDATE " + writer.layout.message->tableName() + " SET " + body + " = ? WHERE "
                                                  + body + " = ?");
    exec(writer.db, "BEGIN IMMEDIATE");
    for (int i = 0; i < kLines; ++i) {
        const QString line = lineOf(i);
        const QString old = bodyFor(i * kMessagesPerChat + kMessagesPerChat - 1);
        sqlite3_bind_text16(update, 1, line.utf16(), int(line.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(update, 2, old.utf16(), int(old.size() * 2), SQLITE_TRANSIENT);
        step(writer.db, update);
    }
    exec(writer.db, "COMMIT");
    sqlite3_finalize(update);
}

struct RawLookup {
    Layout layout;
    sqlite3* db = nullptr;
    sqlite3_stmt* find = nullptr;

    explicit RawLookup(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        const std::string body = Layout::column(layout.message, "body");
        find = prepare(db, "SELECT qx_pk, " + body + " FROM " + layout.message->tableName() + " WHERE " + body
                               + " LIKE 'qx-notification%' AND instr(" + body + ", ?) > 0 ORDER BY "
                               + Layout::column(layout.message, "timestamp") + " DESC, "
                               + Layout::column(layout.message, "order") + " DESC");
    }
    ~RawLookup()
    {
        sqlite3_finalize(find);
        sqlite3_close(db);
    }
    qint64 lineOf(const QString& id)
    {
        const QString part = QStringLiteral("index_notificationId=") + id;
        sqlite3_bind_text16(find, 1, part.utf16(), int(part.size() * 2), SQLITE_TRANSIENT);
        qint64 found = 0;
        while (sqlite3_step(find) == SQLITE_ROW) {
            const QString text = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(find, 1)));
            if (QXChatsLinkView::paramsForLink(text).value(QStringLiteral("index_notificationId")).toString() == id) {
                found = sqlite3_column_int64(find, 0);
                break;
            }
        }
        sqlite3_reset(find);
        return found;
    }
};

} // namespace

int main(int argc, char** argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareStores(QStringLiteral("pl.qx.bench.recent.lines"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    auto profile = std::make_unique<Profile>();
    profile->store();
    {
        Raw writer(profile->path());
        writer.append();
        addLines(writer);
    }
    RawLookup raw(profile->path());

    int storeFound = 0;
    qint64 rawFound = 0;
    constexpr int kRounds = 5;
    const auto store = [&] {
        for (int i = 0; i < kLines; i += 10)
            storeFound += QXChatsChat::serverNotificationLineInContext(idOf(i), *profile->context) ? 1 : 0;
    };
    const auto plain = [&] {
        for (int i = 0; i < kLines; i += 10)
            rawFound += raw.lineOf(idOf(i)) ? 1 : 0;
    };
    double storeSeconds = 0;
    double rawSeconds = 0;
    const double ratio = alternatingRatio(
        kRounds, [] {}, [&] { storeSeconds += seconds(store); }, [] {}, [&] { rawSeconds += seconds(plain); });
    const double lookups = kRounds * (kLines / 10);
    std::printf("store lookup %.2f ms\n", storeSeconds * 1000 / lookups);
    std::printf("raw lookup %.2f ms\n", rawSeconds * 1000 / lookups);
    std::printf("ratio %.2f\n", ratio);
    if (storeFound != rawFound || storeFound != int(lookups))
        std::printf("the store and the raw query found different lines (%d/%lld of %d)\n", storeFound, (long long)rawFound,
                    int(lookups));
    profile.reset();
    benchmark::Shutdown();
    return 0;
}

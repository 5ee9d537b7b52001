// The invitations list over a long session: each round files one list event of 200
// invitations (150 to games, 50 to contacts; a game filing first drops the sender's sent
// invitations) that carries the same invitations as the rounds before, then answers the
// look-ups a contact list makes (one per sender and type). The time per round and the entries
// held after the last round ("entries") must not grow with the number of rounds.
#include "modules/invitations/QXInvitationsList.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

namespace {

constexpr int kGameInvitations = 150;
constexpr int kContactInvitations = 50;

struct Filing {
    QString invitationId;
    QString objectId;
    QString userId;
    QString type;
};

std::vector<Filing> listEvent()
{
    std::vector<Filing> items;
    for (int i = 0; i < kGameInvitations; ++i)
        items.push_back({QStringLiteral("g%1").arg(i), QString::number(10 + i % 6), QString::number(1000 + i),
                         QXInvitationsList::kGameType});
    for (int i = 0; i < kContactInvitations; ++i)
        items.push_back({QStringLiteral("c%1").arg(i), QString(), QString::number(5000 + i), QXInvitationsList::kContactType});
    return items;
}

void BM_RepeatedListEvents(benchmark::State& state)
{
    const std::vector<Filing> items = listEvent();
    const auto rounds = state.range(0);
    QXInvitationsList list;
    for (auto _ : state) {
        for (int64_t round = 0; round < rounds; ++round) {
            for (const Filing& item : items)
                list.addToListInvitationIdAndObjectIdAndUserIdAndType(item.invitationId, item.objectId, item.userId, item.type);
            for (const Filing& item : items)
                benchmark::DoNotOptimize(list.invitationWithUserIdAndType(item.userId, item.type));
        }
    }
    state.counters["entries"] = double(list.count());
    state.counters["rounds_per_s"] = benchmark::Counter(double(state.iterations() * rounds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepeatedListEvents)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

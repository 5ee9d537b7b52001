// An archive-wide search as the interlocutor list reads it: the answer of a large archive
// (25,000 hits in 5,000 conversations of 500 interlocutors, newest first) and the list of the
// 500 interlocutors, each looking up its first hit.
//   - QXArchiveSearchHits: the answer indexed once, then one look-up per interlocutor;
//   - the raw side: one walk over the same parsed answer into a hash of plain keys, then the
//     same look-ups.
// The ratio (hits time / raw time) is printed as "ratio X.XX"; the goal is at most 3.0, which a
// walk of the whole answer for each interlocutor cannot meet.
#include "modules/archive/QXArchiveSearchHits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>

namespace {

constexpr int kInterlocutors = 500;
constexpr int kConversationsEach = 10;
constexpr int kHitsEach = 5;

QJsonObject searchAnswer()
{
    QJsonArray conversations;
    for (int c = 0; c < kInterlocutors * kConversationsEach; ++c) {
        QJsonArray messages;
        for (int m = 0; m < kHitsEach; ++m)
            messages.append(QJsonObject{{QStringLiteral("qxMessageID"), QString::number(c * kHitsEach + m, 16)},
                                        {QStringLiteral("sentTime"), 1766000000 + c * 60 + m},
                                        {QStringLiteral("content"), QStringLiteral("Jak się masz?")}});
        conversations.append(QJsonObject{{QStringLiteral("conversationID"), QString::number(0x1000 + c, 16)},
                                         {QStringLiteral("interlocutorID"), QString::number(3000000 + c % kInterlocutors)},
                                         {QStringLiteral("interlocutorType"), 1},
                                         {QStringLiteral("endTime"), 1766000000 + c * 60},
                                         {QStringLiteral("messages"), messages}});
    }
    return QJsonObject{{QStringLiteral("result"), QJsonObject{{QStringLiteral("conversations"), conversations},
                                                              {QStringLiteral("attachments"), QJsonArray()}}}};
}

double hitsRound(const QJsonObject& answer)
{
    const auto start = std::chrono::steady_clock::now();
    const QXArchiveSearchHits hits(answer, {QStringLiteral("interlocutorID"), QStringLiteral("interlocutorType")});
    int found = 0;
    for (int i = 0; i < kInterlocutors; ++i)
        found += hits.elementFor({QString::number(3000000 + i), 1}) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double rawRound(const QJsonObject& answer)
{
    const auto start = std::chrono::steady_clock::now();
    std::unordered_map<std::string, QJsonObject> first;
    const QJsonArray list = answer.value(QStringLiteral("result")).toObject().value(QStringLiteral("conversations")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject element = value.toObject();
        const std::string key = element.value(QStringLiteral("interlocutorID")).toString().toStdString() + "/"
                                + std::to_string(element.value(QStringLiteral("interlocutorType")).toInt());
        first.emplace(key, element);
    }
    int found = 0;
    for (int i = 0; i < kInterlocutors; ++i)
        found += first.count(std::to_string(3000000 + i) + "/1") ? 1 : 0;
    benchmark::DoNotOptimize(found);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ArchiveSearchHits(benchmark::State& state)
{
    const QJsonObject answer = searchAnswer();
    double hits = 0;
    double raw = 0;
    for (auto _ : state) {
        hits += hitsRound(answer);
        raw += rawRound(answer);
    }
    state.counters["ratio"] = hits / raw;
    std::printf("ratio %.2f\n", hits / raw);
}
BENCHMARK(BM_ArchiveSearchHits)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();

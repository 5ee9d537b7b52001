// The cost of the demo's kept record: a text round trip with Echo (the account's text reaches
// the demo server, Echo's answer comes back a second later on the manual clock) through the
// demo server keeping its record on disk, on a data root whose record holds 10,000 exchanges
// with Echo, against the same on a data root with an empty record; and the same on a record whose
// account has 20,000 contacts (its list changed once, so the record holds it), against one with
// twelve. Each round trip changes the record twice (the text, the answer): what it writes must
// grow neither with what the archive holds nor with the contact list.
// The same for the record's part of a round trip alone (the archive, its log, the recent list and
// the relay's ids written as each event ends), without the network's wait, which is most of a
// round trip on loopback. Prints "round_trip_empty_ms X", "round_trip_10000_exchanges_ms X" and
// "round_trip_ratio X.XX", the second over the first (goal: within 1.5), the same lines starting
// "round_trip_12_contacts_ms", "round_trip_20000_contacts_ms", "round_trip_contacts_ratio", and
// the same starting "record_of_a_round_trip_".
#include "bench/reconnect/LoopbackClientContext.h"
#include "platform/foundation/Clock.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXClient.h"
#include "protocol/QXClientContext.h"
#include "protocol/QXClientDelegate.h"
#include "tests/peer/ArchiveService.h"
#include "tests/peer/ContactListService.h"
#include "tests/peer/DemoHistory.h"
#include "tests/peer/DemoKeptArchive.h"
#include "tests/peer/DemoServer.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LastConversationsService.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int kExchanges = 10000;
constexpr int kManyContacts = 20000;

using bench_loopback::runUntil;

class Answers : public QXClientDelegate {
public:
    int logins = 0;
    std::map<QString, int> texts;
    void clientDidLoginWithQXNumber(QXClient&, qint32) override { ++logins; }
    void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64, quint64, const QString&, const QList<Attachment>&, qint32,
        const QDateTime&, qint32, bool, bool) override
    {
        ++texts[text];
    }
};

// A record of `exchanges` texts to Echo and its answers, as the demo keeps them: in the
// archive's log, with the relay's ids going on after them and Echo's chat in the recent list.
void writeRecord(const QString& folder, int exchanges, qint64 now)
{
    if (exchanges == 0)
        return;
    const QString own = peer::DemoServer::Settings{}.number;
    const std::int32_t echo = peer::DemoServer::kEchoNumber;
    const QString conversation = QString::number(peer::MessagesRelay::conversationIdOf(own.toInt(), echo));
    peer::DemoState state(folder);
    for (int i = 0; i < 2 * exchanges; ++i) {
        const bool answer = i % 2 == 1;
        const QString text = QStringLiteral("Tekst numer %1 do sprawdzenia zapisu").arg(i / 2);
        state.appendToLog(QStringLiteral("archive"),
                          {{QStringLiteral("kind"), QStringLiteral("text")},
                           {QStringLiteral("contact"), echo},
                           {QStringLiteral("sender"), answer ? QString::number(echo) : own},
                           {QStringLiteral("content"), answer ? QStringLiteral("Echo: ") + text : text},
                           {QStringLiteral("time"), now - 2 * exchanges + i},
                           {QStringLiteral("id"), QString::number(i + 1)},
                           {QStringLiteral("conversation"), conversation}});
    }
    state.setSection(QStringLiteral("relay"),
                     QJsonObject{{QStringLiteral("nextMessageId"), QString::number(2 * exchanges + 1)},
                                 {QStringLiteral("nextConferenceMessageId"), QStringLiteral("5764607523034234881")},
                                 {QStringLiteral("waitingTexts"), QJsonArray{}}});
}

// A record whose account has `contacts` contacts, its list changed once (Zofia added), so that
// the record holds the list as a user's does.
void writeContactList(const QString& folder, int contacts)
{
    peer::DemoServer::Settings settings;
    settings.folder = folder;
    settings.contacts = contacts;
    peer::DemoServer demo(peer::TestCertificateAuthority::shared(), settings);
    demo.contactList().addContact(settings.number, {{QStringLiteral("QXNumber"), QStringLiteral("3000001")},
                                                    {QStringLiteral("ShowName"), QStringLiteral("Zofia Wiśniewska")}});
}

// Round trips with Echo on a record of `exchanges` exchanges and, when `contacts` is not 0, a
// changed list of that many contacts.
void roundTrips(benchmark::State& state, int exchanges, int contacts)
{
    fnd::ScopedManualClock clock;
    auto reachability = std::make_shared<net::ManualReachability>();
    net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
    net::Reachability::setReachabilityForInternetConnection(reachability);
    QTemporaryDir folder;
    writeRecord(folder.path(), exchanges, clock->now().toSecsSinceEpoch());
    if (contacts > 0)
        writeContactList(folder.path(), contacts);
    peer::DemoServer::Settings settings;
    settings.folder = folder.path();
    settings.contacts = std::max(contacts, peer::DemoServer::kContactCount);
    auto demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), settings);
    peer::LoadBalancer balancer;
    balancer.pointTo(QStringLiteral("localhost"), demo->imServer().port());
    auto context = std::make_shared<bench_loopback::LoopbackClientContext>();
    context->number = settings.number;
    context->balancerBase = balancer.baseURL();
    auto answers = std::make_shared<Answers>();
    auto client = QXClient::initWithContext(context);
    client->addDelegate(answers);
    client->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(settings.number.toInt(), std::nullopt,
                                                                                   settings.password, 2, 0, std::nullopt);
    if (!runUntil([&] { return answers->logins > 0; })) {
        state.SkipWithError("the client did not sign in to the demo");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const QString text = QStringLiteral("Runda %1").arg(++round);
        const std::uint64_t before = demo->relay().lastMessageId();
        client->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), peer::DemoServer::kEchoNumber);
        if (!runUntil([&] { return demo->relay().lastMessageId() > before; })) {
            state.SkipWithError("the text did not reach the demo");
            break;
        }
        clock->advance(fnd::seconds(1.0));
        if (!runUntil([&] { return answers->texts.count(QStringLiteral("Echo: ") + text) > 0; })) {
            state.SkipWithError("Echo's answer did not come");
            break;
        }
        // What the answer's event wrote is part of the round trip.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    client->disconnect();
    client.reset();
    demo.reset();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    net::Reachability::setReachabilityForInternetConnection(nullptr);
    net::trust::setExtraCAFiles({});
}

void BM_TextRoundTripWithEcho(benchmark::State& state)
{
    roundTrips(state, int(state.range(0)), 0);
    state.counters["kept_exchanges"] = double(state.range(0));
}
BENCHMARK(BM_TextRoundTripWithEcho)->Arg(0)->Arg(kExchanges)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_TextRoundTripAmongContacts(benchmark::State& state)
{
    roundTrips(state, 0, int(state.range(0)));
    state.counters["contacts"] = double(state.range(0));
}
BENCHMARK(BM_TextRoundTripAmongContacts)
    ->Arg(peer::DemoServer::kContactCount)
    ->Arg(kManyContacts)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The record's part of the same round trip alone, without the network: the text and the
// answer into the archive (and its log), the recent list and the relay's ids, each written as
// the event that made it ends.
class KeptRecord {
public:
    KeptRecord(int exchanges, qint64 now) : now_(now)
    {
        writeRecord(folder_.path(), exchanges, now);
        kept_.takeKeptArchive();
        conversations_.onChange = [this] {
            QJsonArray entries;
            for (const auto& entry : conversations_.conversations())
                entries.append(QJsonObject{{QStringLiteral("id"), entry.interlocutorId}, {QStringLiteral("time"), entry.lastMessageTime}});
            record_.setSection(QStringLiteral("lastConversations"), entries);
        };
        record_.flush();
        id_ = quint64(2 * exchanges);
    }
    void roundTrip()
    {
        const std::int32_t echo = peer::DemoServer::kEchoNumber;
        for (const QString& sender : {own_, QString::number(echo)}) {
            kept_.addText(echo, sender, QStringLiteral("Runda %1").arg(id_), now_, id_ + 1,
                          peer::MessagesRelay::conversationIdOf(own_.toInt(), echo));
            ++id_;
            record_.setSection(QStringLiteral("relay"), QJsonObject{{QStringLiteral("nextMessageId"), QString::number(id_ + 1)}});
            record_.flush();
        }
    }

private:
    qint64 now_;
    QTemporaryDir folder_;
    QString own_ = peer::DemoServer::Settings{}.number;
    peer::ArchiveService archive_{own_, QStringLiteral("t"), peer::TestCertificateAuthority::shared()};
    peer::LastConversationsService conversations_{own_, QStringLiteral("t"), peer::TestCertificateAuthority::shared()};
    peer::DemoHistory history_{archive_, conversations_, own_};
    peer::DemoState record_{folder_.path()};
    peer::DemoKeptArchive kept_{record_, archive_, history_, QStringLiteral("https://127.0.0.1:1/p/")};
    quint64 id_ = 0;
};

// Both records side by side, a round trip on each in turn, each timed on its own: the disc's
// state (what the writes before left) weighs on both alike.
void BM_RecordOfARoundTrip(benchmark::State& state)
{
    fnd::ScopedManualClock clock;
    const qint64 now = clock->now().toSecsSinceEpoch();
    KeptRecord empty(0, now);
    KeptRecord full(kExchanges, now);
    double emptySeconds = 0;
    double fullSeconds = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        empty.roundTrip();
        emptySeconds += double(timer.nsecsElapsed()) / 1e9;
        timer.start();
        full.roundTrip();
        fullSeconds += double(timer.nsecsElapsed()) / 1e9;
    }
    const double rounds = double(state.iterations());
    state.counters["empty_ms"] = emptySeconds * 1000.0 / rounds;
    state.counters["kept_10000_ms"] = fullSeconds * 1000.0 / rounds;
    state.counters["ratio"] = fullSeconds / emptySeconds;
}
BENCHMARK(BM_RecordOfARoundTrip)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// Keeps each round trip case's mean real time of one iteration, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::int64_t, double> milliseconds;
    // By the account's number of contacts.
    std::map<std::int64_t, double> amongContacts;
    // The record's round trips, side by side: empty, kept.
    std::optional<std::pair<double, double>> record;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            if (run.counters.count("kept_exchanges"))
                milliseconds[std::int64_t(run.counters.at("kept_exchanges"))] =
                    run.real_accumulated_time * 1000.0 / double(run.iterations);
            if (run.counters.count("contacts"))
                amongContacts[std::int64_t(run.counters.at("contacts"))] = run.real_accumulated_time * 1000.0 / double(run.iterations);
            if (run.counters.count("empty_ms"))
                record = {run.counters.at("empty_ms"), run.counters.at("kept_10000_ms")};
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.milliseconds.count(0) && reporter.milliseconds.count(kExchanges)) {
        const double empty = reporter.milliseconds.at(0);
        const double full = reporter.milliseconds.at(kExchanges);
        std::printf("round_trip_empty_ms %.3f\nround_trip_%d_exchanges_ms %.3f\nround_trip_ratio %.2f (goal: within 1.5)\n", empty,
                    kExchanges, full, full / empty);
    }
    if (reporter.amongContacts.count(peer::DemoServer::kContactCount) && reporter.amongContacts.count(kManyContacts)) {
        const double few = reporter.amongContacts.at(peer::DemoServer::kContactCount);
        const double many = reporter.amongContacts.at(kManyContacts);
        std::printf("round_trip_%d_contacts_ms %.3f\nround_trip_%d_contacts_ms %.3f\nround_trip_contacts_ratio %.2f (goal: within 1.5)\n",
                    peer::DemoServer::kContactCount, few, kManyContacts, many, many / few);
    }
    if (reporter.record)
        std::printf("record_of_a_round_trip_empty_ms %.3f\nrecord_of_a_round_trip_%d_exchanges_ms %.3f\n"
                    "record_of_a_round_trip_ratio %.2f (goal: within 1.5)\n",
                    reporter.record->first, kExchanges, reporter.record->second, reporter.record->second / reporter.record->first);
    benchmark::Shutdown();
    return 0;
}

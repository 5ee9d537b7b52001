// A reconnection soak: a client signed in to the loopback IM server, which drops the
// connection 1,000 times at random points of the session: before the welcome, in the middle
// of the login (no verdict yet), while logged in, and in the middle of a frame. Between drops
// the session stands past the minute that makes a login count as a success (on the manual
// clock), and one text goes each way: the client's reaches the server, the server's reaches
// the client; a text whose frame was cut is sent again whole after the next login. Prints the
// drops survived, logins made, texts sent and received (each must arrive exactly once) and the
// growth of resident memory from drop 100 to drop 1,000.
// Goal: 1,000/1,000 survived, nothing lost or doubled, growth under 1 MiB.
#include "bench/reconnect/LoopbackClientContext.h"
#include "platform/foundation/Clock.h"
#include "platform/net/ManualReachability.h"
#include "platform/net/TrustStore.h"
#include "protocol/QXClient.h"
#include "protocol/QXClientContext.h"
#include "protocol/QXClientDelegate.h"
#include "protocol/QXFrame.h"
#include "protocol/wire/WireCodec.h"
#include "tests/peer/IMServer.h"
#include "tests/peer/LoadBalancer.h"
#include "tests/peer/MessagesRelay.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>

namespace {

using bench_loopback::runUntil;

void drainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

constexpr int kDrops = 1000;
constexpr qint32 kOwnNumber = 12345;
constexpr qint32 kPeerNumber = 54321;

// Counts what the session reports.
class SoakObserver : public QXClientDelegate {
public:
    int logins = 0;
    int failures = 0;   // attempts that failed or sessions lost
    int gaveUp = 0;     // the client stopped retrying
    std::map<QString, int> texts; // received, by text
    QStringList recent;           // the last events, shown when the run gets stuck

    void clientDidLoginWithQXNumber(QXClient&, qint32) override
    {
        ++logins;
        note(QStringLiteral("didLogin"));
    }
    void clientReconnectAttemptOutOf(QXClient&, qint32 attempt, qint32 maximum) override
    {
        note(QStringLiteral("attempt %1/%2").arg(attempt).arg(maximum));
    }
    void clientReconnectAttemptFailureOutOf(QXClient&, qint32 attempt, qint32 maximum) override
    {
        ++failures;
        note(QStringLiteral("failure %1/%2").arg(attempt).arg(maximum));
    }
    void clientDidDisconnect(QXClient&) override { note(QStringLiteral("didDisconnect")); }
    void clientDidNotConnectWithError(QXClient&, const QString& error) override
    {
        ++gaveUp;
        note(QStringLiteral("didNotConnect ") + error);
    }
    void clientDidNotLogin(QXClient&) override
    {
        ++gaveUp;
        note(QStringLiteral("didNotLogin"));
    }
    void note(const QString& event)
    {
        recent << event;
        if (recent.size() > 24)
            recent.removeFirst();
    }
    void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString& text, quint64, quint64, const QString&, const QList<Attachment>&, qint32,
        const QDateTime&, qint32, bool, bool) override
    {
        ++texts[text];
    }
};

std::int64_t residentBytes()
{
    malloc_trim(0); // count what is held, not what the allocator has yet to give back
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

struct SoakResult {
    int drops = 0;
    int logins = 0;
    int textsSent = 0;       // by the client, and by the server
    int textsArrived = 0;    // at the server, each once
    int serverTextsSent = 0; // whole
    int textsReceived = 0;   // by the client, each once
    int lostOrDoubled = 0;
    std::map<int, int> dropsByKind;
    std::int64_t residentAt100 = 0, residentAtEnd = 0;
    bool stuck = false;
    const char* stuckAt = "";
};

enum DropKind { BeforeWelcome, MidLogin, LoggedIn, MidFrame };
const char* const kDropNames[] = {"before the welcome", "mid-login", "logged in", "mid-frame"};

class Soak {
public:
    Soak()
    {
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        net::Reachability::setReachabilityForInternetConnection(reachability_);
        server_.addAccount({kOwnNumber, QString(), QStringLiteral("secret")});
        balancer_.pointTo(QStringLiteral("localhost"), server_.port());
        context_->number = QString::number(kOwnNumber);
        context_->balancerBase = balancer_.baseURL();
        client_ = QXClient::initWithContext(context_);
        client_->addDelegate(observer_);
    }
    ~Soak()
    {
        client_->disconnect();
        client_.reset();
        drainEvents();
        net::Reachability::setReachabilityForInternetConnection(nullptr);
        net::trust::setExtraCAFiles({});
    }

    SoakResult run()
    {
        client_->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            kOwnNumber, std::nullopt, QStringLiteral("secret"), 2, 0, std::nullopt);
        if (!waitForLogin(0))
            return fail("the first login");
        while (result_.drops < kDrops) {
            // Logged in: stand past the minute, then a text each way (and the one cut last time).
            clock_->advance(fnd::seconds(QXClient::kSessionSuccessInterval + 1));
            if (!exchangeTexts())
                return fail("the texts of a session");
            const DropKind late = random_() % 2 ? LoggedIn : MidFrame;
            if (!dropLoggedIn(late))
                return fail(kDropNames[late]);
            // Up to three attempts in a row may then fail early, of the five a round allows.
            const int early = std::min<int>(int(random_() % 4), kDrops - result_.drops);
            for (int i = 0; i < early; ++i) {
                const DropKind kind = random_() % 2 ? BeforeWelcome : MidLogin;
                if (!dropEarly(kind))
                    return fail(kDropNames[kind]);
            }
            const int logins = observer_->logins;
            clock_->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
            if (!waitForLogin(logins))
                return fail("the login after the drops");
        }
        if (!exchangeTexts())
            return fail("the last texts");
        drainEvents();
        return finish();
    }

private:
    bool waitForLogin(int before)
    {
        return runUntil([&] { return observer_->logins > before && client_->isLoggedIn(); });
    }

    peer::IMSession* current() const
    {
        const auto sessions = server_.sessions();
        return sessions.empty() ? nullptr : sessions.back();
    }

    QByteArray serverText(int n)
    {
        SrvText text;
        text.set_sender(peer::MessagesRelay::unifiedId(kPeerNumber));
        text.set_classflags(8);
        text.set_seq(std::uint32_t(n));
        text.set_time(1700000000u);
        text.set_text(QStringLiteral("s-%1").arg(n).toStdString());
        text.set_mid(0x1000000000ull + std::uint64_t(n));
        text.set_cid(0x2000000000ull + kPeerNumber);
        return wire::encode(text);
    }

    bool exchangeTexts()
    {
        peer::IMSession* session = current();
        if (!session)
            return false;
        // The client's text reaches the server.
        const QString mine = QStringLiteral("c-%1").arg(result_.textsSent);
        const qint32 seq = client_->sendMessageAsPlainTextAndHtmlTextToQXNumber(mine, QString(), kPeerNumber);
        ++result_.textsSent;
        const bool arrived = runUntil([&] {
            for (const peer::IMFrame& f : session->receivedOfType(125))
                if (const auto text = wire::parse<CliText>(f.body); text && qint32(text->seq()) == seq)
                    return true;
            return false;
        });
        if (!arrived)
            return false;
        ++arrivedBySeq_[seq];
        // The server's texts reach the client: the one cut last time first, then a new one.
        std::vector<int> due = std::move(cut_);
        cut_.clear();
        due.push_back(nextServerText_++);
        for (int n : due) {
            session->send(126, serverText(n));
            const QString text = QStringLiteral("s-%1").arg(n);
            if (!runUntil([&] { return observer_->texts.count(text); }))
                return false;
        }
        return true;
    }

    bool dropLoggedIn(DropKind kind)
    {
        peer::IMSession* session = current();
        const int failures = observer_->failures;
        if (kind == MidFrame) {
            // Part of a text's frame, then nothing: the client must not take the piece for a text.
            const int n = nextServerText_++;
            const QByteArray frame = QXFrame::dataWithTypeBody(126, serverText(n));
            session->sendRaw(frame.left(1 + qsizetype(random_() % std::uint32_t(frame.size() - 1))));
            cut_.push_back(n);
        }
        session->close();
        return noteDrop(kind, failures);
    }

    bool dropEarly(DropKind kind)
    {
        const int failures = observer_->failures;
        if (kind == BeforeWelcome) {
            const int dropped = server_.connectionsDroppedBeforeWelcome();
            server_.dropNextConnectionsBeforeWelcome(1);
            clock_->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
            if (!runUntil([&] { return server_.connectionsDroppedBeforeWelcome() > dropped; }))
                return false;
        } else {
            // The login arrives and waits for a verdict that never comes before the drop.
            server_.setVerdict(peer::IMServer::Verdict::None);
            const std::size_t sessions = server_.sessions().size();
            clock_->advance(fnd::seconds(QXClient::kReconnectAttemptTimeinterval));
            const bool loginArrived = runUntil([&] {
                return server_.sessions().size() > sessions && !current()->receivedOfType(131).empty();
            });
            server_.setVerdict(peer::IMServer::Verdict::LoginOk);
            if (!loginArrived)
                return false;
            current()->close();
        }
        return noteDrop(kind, failures);
    }

    // Counts a drop once the client has taken it for a failed attempt or a lost session.
    bool noteDrop(DropKind kind, int failuresBefore)
    {
        if (!runUntil([&] { return observer_->failures > failuresBefore; }))
            return false;
        ++result_.drops;
        ++result_.dropsByKind[kind];
        if (result_.drops % 50 == 0) {
            server_.forgetClosedSessions();
            balancer_.clearRequests();
        }
        if (result_.drops == 100)
            result_.residentAt100 = residentBytes();
        return observer_->gaveUp == 0;
    }

    SoakResult fail(const char* where)
    {
        result_.stuck = true;
        result_.stuckAt = where;
        std::fprintf(stderr, "last events: %s\n", qPrintable(observer_->recent.join(QStringLiteral(", "))));
        return finish();
    }

    SoakResult finish()
    {
        server_.forgetClosedSessions();
        balancer_.clearRequests();
        result_.residentAtEnd = residentBytes();
        result_.logins = observer_->logins;
        for (const auto& [seq, count] : arrivedBySeq_)
            count == 1 ? ++result_.textsArrived : ++result_.lostOrDoubled;
        result_.lostOrDoubled += result_.textsSent - int(arrivedBySeq_.size());
        for (int n = 0; n < nextServerText_; ++n) {
            const auto it = observer_->texts.find(QStringLiteral("s-%1").arg(n));
            const bool cutAndPending = std::find(cut_.begin(), cut_.end(), n) != cut_.end();
            if (it != observer_->texts.end() && it->second == 1)
                ++result_.textsReceived;
            else if (!cutAndPending)
                ++result_.lostOrDoubled;
        }
        result_.serverTextsSent = nextServerText_ - int(cut_.size());
        return result_;
    }

    fnd::ScopedManualClock clock_;
    std::mt19937 random_{20261214};
    std::shared_ptr<net::ManualReachability> reachability_ = std::make_shared<net::ManualReachability>();
    peer::IMServer server_;
    peer::LoadBalancer balancer_;
    std::shared_ptr<bench_loopback::LoopbackClientContext> context_ = std::make_shared<bench_loopback::LoopbackClientContext>();
    std::shared_ptr<SoakObserver> observer_ = std::make_shared<SoakObserver>();
    std::shared_ptr<QXClient> client_;
    std::map<qint32, int> arrivedBySeq_;
    std::vector<int> cut_; // the server's texts whose frame was cut, to send again
    int nextServerText_ = 0;
    SoakResult result_;
};

SoakResult lastResult;

void BM_ReconnectSoak(benchmark::State& state)
{
    for (auto _ : state) {
        Soak soak;
        lastResult = soak.run();
    }
    state.counters["drops"] = lastResult.drops;
    state.counters["logins"] = lastResult.logins;
    state.counters["lost_or_doubled"] = lastResult.lostOrDoubled;
    state.counters["rss_growth_KiB"] = double(lastResult.residentAtEnd - lastResult.residentAt100) / 1024.0;
}
BENCHMARK(BM_ReconnectSoak)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const SoakResult& r = lastResult;
    if (r.stuck)
        std::printf("the session got stuck at: %s\n", r.stuckAt);
    std::printf("drops survived: %d/%d (", r.drops, kDrops);
    for (int kind = BeforeWelcome; kind <= MidFrame; ++kind)
        std::printf("%s%s %d", kind ? ", " : "", kDropNames[kind], r.dropsByKind.count(kind) ? r.dropsByKind.at(kind) : 0);
    std::printf(")\nlogins: %d\n", r.logins);
    std::printf("texts from the client: %d sent, %d arrived once\n", r.textsSent, r.textsArrived);
    std::printf("texts from the server: %d sent whole, %d received once\n", r.serverTextsSent, r.textsReceived);
    std::printf("texts lost or doubled: %d\n", r.lostOrDoubled);
    std::printf("resident memory growth from drop 100 to drop %d: %.1f KiB (goal < 1024 KiB)\n", r.drops,
                double(r.residentAtEnd - r.residentAt100) / 1024.0);
    const bool met = !r.stuck && r.drops == kDrops && r.lostOrDoubled == 0 &&
                     r.residentAtEnd - r.residentAt100 < 1024 * 1024;
    std::printf("goal %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}

// The receive path from memory: 1,000,000 small frames (one-to-one texts, acknowledgements and
// status records) cut by QXFrameReader and handed to QXNetwork, whose dispatch decodes each
// body, tells its delegate and acknowledges each text, against the least any client must do
// with the same frames: decode each body with the generated classes (ParseFromArray, or the
// status records read in place) and build and encode each text's acknowledgement (CliAck,
// serialised into a buffer of its own). Prints the ratio of the two (goal: at most 1.5) and the
// frames per second of the receive path. Each round runs both, one right after the other, and
// the ratio is the median of the rounds' ratios in processor time, so that load on a busy
// machine weighs on both sides of each ratio alike.
//
// The connection has no socket here, so the acknowledgements are built, encoded and dropped.
#include "bench/PairedRatio.h"
#include "protocol/QXFrame.h"
#include "protocol/QXFrameReader.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/RecordingNetworkDelegate.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 1'000'000;
constexpr qsizetype kReadSize = 16 * 1024; // what one socket read might hand over

struct Stream {
    QByteArray bytes;
    std::vector<std::pair<std::uint32_t, std::pair<qsizetype, qsizetype>>> bodies; // type, offset, length
};

QByteArray statusRecord(std::uint32_t number, std::uint32_t status, const QByteArray& description)
{
    QByteArray r(28, '\0');
    qToLittleEndian(number, r.data());
    qToLittleEndian(status, r.data() + 4);
    qToLittleEndian<std::uint32_t>(0x40000, r.data() + 20);
    qToLittleEndian(static_cast<std::uint32_t>(description.size()), r.data() + 24);
    return r + description;
}

const Stream& stream()
{
    static const Stream s = [] {
        Stream out;
        for (int i = 0; i < kFrames; ++i) {
            std::uint32_t type = 0;
            QByteArray body;
            switch (i % 3) {
            case 0: {
                SrvText text;
                text.set_sender(QXNetwork::QX_dataWithUnifiedIdFromQXNumber(1000000 + i % 5000).toStdString());
                text.set_classflags(8);
                text.set_seq(static_cast<std::uint32_t>(i));
                text.set_time(1700000000u + static_cast<std::uint32_t>(i));
                text.set_text("Cześć, co słychać?");
                text.set_mid(0x1000000000ull + static_cast<std::uint64_t>(i));
                text.set_cid(0x2000000000ull + static_cast<std::uint64_t>(i % 5000));
                type = 126;
                body = wire::encode(text);
                break;
            }
            case 1: {
                SrvAck ack;
                ack.set_acktype(1);
                ack.set_seq(static_cast<std::uint32_t>(i));
                ack.set_mid(0x1000000000ull + static_cast<std::uint64_t>(i));
                ack.set_cid(0x2000000000ull);
                type = 135;
                body = wire::encode(ack);
                break;
            }
            default:
                type = 54;
                body = statusRecord(1000000 + i % 5000, 4, "jestem");
                break;
            }
            out.bodies.push_back({type, {out.bytes.size() + QXFrame::kHeaderLength, body.size()}});
            out.bytes += QXFrame::dataWithTypeBody(type, body);
        }
        return out;
    }();
    return s;
}

// A status record's fields, read within its bounds.
std::uint64_t readStatusRecords(QByteArrayView body)
{
    std::uint64_t sum = 0;
    qsizetype pos = 0;
    while (body.size() - pos >= 28) {
        const char* r = body.data() + pos;
        const auto number = qFromLittleEndian<std::uint32_t>(r);
        const auto status = qFromLittleEndian<std::uint32_t>(r + 4);
        const auto length = qFromLittleEndian<std::uint32_t>(r + 24);
        pos += 28;
        if (length > static_cast<std::uint64_t>(body.size() - pos))
            break;
        sum += number + status + static_cast<std::uint64_t>(body[pos]);
        pos += length;
    }
    return sum;
}

// The connection's delegate, adding up what it hears of the three kinds of frame.
class CountingDelegate : public protocol_test::RecordingNetworkDelegate {
public:
    std::uint64_t checksum = 0;

    void
    networkDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXNetwork&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32,
        const QDateTime&, qint32 seq, bool, bool) override
    {
        checksum += static_cast<std::uint32_t>(seq);
    }
    void networkDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXNetwork&, qint32 seq, quint64, quint64, const QList<Attachment>&, const QDateTime&) override
    {
        checksum += static_cast<std::uint32_t>(seq);
    }
    void networkDidReceiveStatusChangeWithDescriptionAndCapabilitiesForQXNumber(QXNetwork&, quint32 status,
                                                                                const QString& description, quint32,
                                                                                quint32 number) override
    {
        checksum += number + status + static_cast<std::uint64_t>(description.size());
    }
};

// One pass of the receive path over every frame.
void receiveAll()
{
    const Stream& s = stream();
    auto delegate = std::make_shared<CountingDelegate>();
    auto network = std::make_shared<QXNetwork>(delegate);
    QXFrameReader reader;
    for (qsizetype pos = 0; pos < s.bytes.size(); pos += kReadSize)
        reader.feed(QByteArrayView(s.bytes).sliced(pos, std::min(kReadSize, s.bytes.size() - pos)), *network);
    benchmark::DoNotOptimize(delegate->checksum);
}

// One pass of the least any client must do with the same frames.
void parseAndAckAll()
{
    const Stream& s = stream();
    std::uint64_t checksum = 0;
    for (const auto& [type, where] : s.bodies) {
        const char* body = s.bytes.constData() + where.first;
        const int length = static_cast<int>(where.second);
        if (type == 126) {
            SrvText m;
            if (m.ParseFromArray(body, length)) {
                checksum += m.seq();
                CliAck ack;
                ack.set_acktype(1);
                ack.set_seq(m.seq());
                QByteArray encoded(static_cast<qsizetype>(ack.ByteSizeLong()), Qt::Uninitialized);
                ack.SerializeToArray(encoded.data(), static_cast<int>(encoded.size()));
                checksum += static_cast<unsigned char>(encoded.back());
            }
        } else if (type == 135) {
            SrvAck m;
            if (m.ParseFromArray(body, length))
                checksum += m.seq();
        } else {
            checksum += readStatusRecords(QByteArrayView(body, length));
        }
    }
    benchmark::DoNotOptimize(checksum);
}

void BM_ReceivePath(benchmark::State& state)
{
    for (auto _ : state)
        receiveAll();
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_BareParseAndAck(benchmark::State& state)
{
    for (auto _ : state)
        parseAndAckAll();
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BareParseAndAck)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Rounds of the ratio: each runs both sides once (about a third of a second in all).
constexpr int kRounds = 21;

double threadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor's time of one run of `work`; its time on the clock is added to `clock`.
double timed(void (*work)(), std::vector<double>& clock)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadSeconds();
    work();
    const double spent = threadSeconds() - cpu;
    clock.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return spent;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    (void)stream();
    benchmark::RunSpecifiedBenchmarks();
    // Both sides run on one thread, so the processor's time is what they cost; the time on the
    // clock also counts the waits of a busy machine and is printed beside it.
    std::vector<double> pathClock;
    std::vector<double> bareClock;
    std::vector<double> pathCpu;
    const double ratio = bench::medianRatio(
        kRounds,
        [&] {
            pathCpu.push_back(timed(receiveAll, pathClock));
            return pathCpu.back();
        },
        [&] { return timed(parseAndAckAll, bareClock); });
    std::vector<double> clockRatios;
    for (std::size_t i = 0; i < pathClock.size() && i < bareClock.size(); ++i)
        if (bareClock[i] > 0)
            clockRatios.push_back(pathClock[i] / bareClock[i]);
    const double path = bench::median(pathCpu);
    if (ratio > 0 && path > 0) {
        std::printf("receive path / bare decoding and acknowledging: %.2fx (goal <= 1.50; %.2fx on the clock; median of %d rounds)\n",
                    ratio, bench::median(clockRatios), kRounds);
        std::printf("receive path: %.0f frames/s\n", kFrames / path);
    }
    benchmark::Shutdown();
    return 0;
}

// Many texts written from the background queue while the main thread writes other packets:
// every frame reaches the server whole, every sequence number once.
#include "protocol/wire/WireCodec.h"
#include "tests/protocol/ClientTestSupport.h"

#include <QtEndian>

#include <atomic>
#include <map>
#include <set>

namespace client_test {

// Each sender keeps its own record of number and text, and the server's parsed frames are compared
// with it afterwards, so a lost, repeated, damaged or reordered frame each fails a check of its
// own.
TEST_F(ClientSession, TenThousandTextsArriveWholeWithEachSequenceNumberOnce)
{
    signIn();
    ASSERT_TRUE(waitFor("didLogin 12345")) << journal();
    peer::IMSession& session = lastSession();

    constexpr int kWorkers = 4, kEachWorker = 1250, kMain = 5000, kStatusEvery = 100;
    // 4 * 1250 + 5000 makes 10000 texts; the status packets come on top and are counted
    // separately.
    constexpr int kTotal = kWorkers * kEachWorker + kMain;
    // Per sender, the texts in the order they were given, by sequence number.
    std::vector<std::vector<std::pair<qint32, QString>>> sent(kWorkers + 1);
    std::atomic<int> workersDone{0};
    for (int w = 0; w < kWorkers; ++w)
        fnd::dispatchBackground([&, w, client = client] {
            // A worker appends only to sent[w], and the outer vector keeps its size while they
            // run, so the lists need no lock.
            for (int i = 0; i < kEachWorker; ++i) {
                const QString text = QStringLiteral("w%1-%2").arg(w).arg(i);
                sent[w].emplace_back(client->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, "<b>x</b>", 54321), text);
            }
            // Counted after the worker's last append, so once the main thread reads 4 the workers'
            // lists are complete and can be read.
            ++workersDone;
        });
    for (int i = 0; i < kMain; ++i) {
        // The letter ż takes two bytes in UTF-8, so a length counted in characters instead of
        // bytes would spoil the text.
        const QString text = QStringLiteral("m-%1 ż").arg(i);
        sent[kWorkers].emplace_back(client->sendMessageAsPlainTextAndHtmlTextToQXNumber(text, QString(), 54321), text);
        if (i % kStatusEvery == 0)
            client->setStatusWithFlagsAndDescription(2, 0, QStringLiteral("opis %1").arg(i));
    }
    ASSERT_TRUE(qxtest::runUntil([&] { return workersDone == kWorkers; }, 60s));
    ASSERT_TRUE(qxtest::runUntil([&] { return session.receivedOfType(125).size() >= std::size_t(kTotal); }, 60s))
        << session.receivedOfType(125).size();
    // Gives surplus frames time to arrive; without it the exact counts below could pass before a
    // duplicate came in.
    settle();
    ASSERT_TRUE(session.isOpen());

    std::map<qint32, QString> expected;
    for (const auto& bySender : sent)
        for (const auto& [seq, text] : bySender)
            ASSERT_TRUE(expected.emplace(seq, text).second) << "sequence number drawn twice: " << seq;

    const auto texts = session.receivedOfType(125);
    ASSERT_EQ(texts.size(), std::size_t(kTotal));
    std::map<qint32, std::size_t> arrival; // sequence number -> place on the wire
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto message = wire::parse<CliText>(texts[i].body);
        ASSERT_TRUE(message) << "frame " << i << " does not decode";
        // A zero byte, the length 5 and five digits make 7 bytes. The size is passed because the
        // string starts with a zero, and the literal is split so that the digits don't join the
        // hex escape.
        EXPECT_EQ(message->receiver(), std::string("\x00\x05" "54321", 7));
        EXPECT_EQ(message->classflags(), 8u);
        // Holds for the workers' texts too, although they passed "<b>x</b>".
        EXPECT_FALSE(message->has_html());
        const auto seq = static_cast<qint32>(message->seq());
        ASSERT_TRUE(arrival.emplace(seq, i).second) << "sequence number twice on the wire: " << seq;
        // 10000 different numbers, each one known, against 10000 expected entries also means that
        // none is missing.
        ASSERT_TRUE(expected.count(seq)) << "unknown sequence number " << seq;
        EXPECT_EQ(QString::fromStdString(message->text()), expected[seq]);
    }
    // Each sender's texts reach the wire in the order it gave them.
    for (const auto& bySender : sent)
        for (std::size_t i = 1; i < bySender.size(); ++i)
            ASSERT_LT(arrival[bySender[i - 1].first], arrival[bySender[i].first]);

    const auto statuses = session.receivedOfType(56);
    ASSERT_EQ(statuses.size(), std::size_t(kMain / kStatusEvery));
    // One thread sent the statuses, so they must arrive in order: the one at i = 3 says "opis
    // 300".
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const QByteArray& body = statuses[i].body;
        // Three little-endian 32-bit fields come before the description. For "opis 300", 8 bytes
        // long, the body has 20 bytes and the field at offset 8 holds 8.
        ASSERT_GE(body.size(), 12);
        EXPECT_EQ(qFromLittleEndian<quint32>(body.constData()), 2u);
        EXPECT_EQ(body.mid(12), QStringLiteral("opis %1").arg(i * kStatusEvery).toUtf8());
        EXPECT_EQ(qFromLittleEndian<quint32>(body.constData() + 8), quint32(body.size() - 12));
    }
}

} // namespace client_test

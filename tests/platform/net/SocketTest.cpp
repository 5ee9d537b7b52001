/*
 * Runs the client socket against a real TLS server in the same process and checks its promises on
 * trust, read order, write order and endings. The server and the client share the main thread's
 * event loop, so nothing moves until a test runs that loop with runUntil or drainEvents. What the
 * server gets is kept per client, and what the socket reports goes to a recording delegate; tests
 * compare the two records with what was asked for. The fixture trusts the test authority before
 * each test, which connections need to pass verification.
 */
#include "platform/net/Socket.h"
#include "platform/net/SocketError.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

namespace socket_test {

// A TLS server on an ephemeral port that records what each client sends.
class TlsServer {
public:
    explicit TlsServer(const peer::TestCertificateAuthority& ca)
    {
        server_.setSslConfiguration(ca.serverConfiguration());
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // QSslServer makes its connections as QSslSocket objects, which is what makes this
                // downcast valid.
                auto* client = static_cast<QSslSocket*>(s);
                // Taken before the push, so one index serves both vectors. The read handler
                // captures the index and not a reference to the buffer, because a later client can
                // make the vector reallocate.
                const std::size_t index = clients_.size();
                clients_.push_back(client);
                received_.emplace_back();
                QObject::connect(client, &QSslSocket::readyRead, client, [this, client, index] {
                    received_[index] += client->readAll();
                });
            }
        });
        // Port 0 lets the system pick a free port, so tests do not collide. Listening on Any takes
        // IPv4 and IPv6, so it does not matter which one localhost resolves to.
        EXPECT_TRUE(server_.listen(QHostAddress::Any, 0));
    }

    quint16 port() const { return server_.serverPort(); }
    // Throws std::out_of_range when that client has not been taken up yet, so wait on
    // clientCount() first; received() behaves the same.
    QSslSocket* client(std::size_t i = 0) const { return clients_.at(i); }
    std::size_t clientCount() const { return clients_.size(); }
    const QByteArray& received(std::size_t i = 0) const { return received_.at(i); }

private:
    QSslServer server_;
    std::vector<QSslSocket*> clients_;
    std::vector<QByteArray> received_;
};

// Keeps counts and lists instead of flags, so that a callback delivered twice, or in the wrong
// order, shows up in the checks.
struct Recorder : net::SocketDelegate {
    int connects = 0;
    std::vector<std::pair<long, QByteArray>> reads;
    std::vector<long> writes;
    int disconnects = 0;
    std::optional<fnd::Error> error;
    std::function<void(net::Socket&, const QByteArray&, long)> onRead;

    void socketDidConnectToHostPort(net::Socket&, const QString&, quint16) override { ++connects; }
    void socketDidReadDataWithTag(net::Socket& s, const QByteArray& data, long tag) override
    {
        // Recorded before onRead runs, so a hook that looks at reads.size() already counts the
        // current read.
        reads.emplace_back(tag, data);
        if (onRead)
            onRead(s, data, tag);
    }
    void socketDidWriteDataWithTag(net::Socket&, long tag) override { writes.push_back(tag); }
    void socketDidDisconnectWithError(net::Socket&, const std::optional<fnd::Error>& e) override
    {
        ++disconnects;
        error = e;
    }
};

class SocketTest : public ::testing::Test {
protected:
    // The extra CA list is global to the process, so TearDown empties it again to keep it out of
    // other tests.
    void SetUp() override { net::trust::setExtraCAFiles({ca().caFile()}); }
    void TearDown() override { net::trust::setExtraCAFiles({}); }

    static const peer::TestCertificateAuthority& ca() { return peer::TestCertificateAuthority::shared(); }

    // Connects a socket to the server and waits until both sides see the connection.
    std::shared_ptr<net::Socket> connected(TlsServer& server, const std::shared_ptr<Recorder>& rec)
    {
        auto socket = std::make_shared<net::Socket>(rec);
        socket->connectToHostOnPort(QStringLiteral("localhost"), server.port());
        // The server side is waited for too, because tests call server.client() right after this
        // and it would throw without a client.
        EXPECT_TRUE(qxtest::runUntil([&] { return rec->connects == 1 && server.clientCount() == 1; }));
        return socket;
    }
};

TEST_F(SocketTest, VerifiesChainAndHostName)
{
    struct Case {
        const char* name;
        bool trustTestCA;
        bool serverFromUntrustedCA;
        QString host;
        bool connects;
        QString detail; // what the refusal names
    };
    // The server certificate names localhost, 127.0.0.1 and ::1; 127.0.0.2 reaches the same
    // listener over loopback but is not among its names.
    const std::vector<Case> cases = {
        {"trusted CA, DNS name", true, false, QStringLiteral("localhost"), true, {}},
        {"trusted CA, IP name", true, false, QStringLiteral("127.0.0.1"), true, {}},
        {"CA not trusted", false, false, QStringLiteral("localhost"), false, QStringLiteral("untrusted")},
        {"other CA's server", true, true, QStringLiteral("localhost"), false, QStringLiteral("untrusted")},
        {"host name not in certificate", true, false, QStringLiteral("127.0.0.2"), false,
         QStringLiteral("host name")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already trusted the test CA, so the untrusting case has to replace the list
        // with an empty one, and does so before the socket exists.
        net::trust::setExtraCAFiles(c.trustTestCA ? QStringList{ca().caFile()} : QStringList{});
        TlsServer server(c.serverFromUntrustedCA ? peer::TestCertificateAuthority::untrusted() : ca());
        auto rec = std::make_shared<Recorder>();
        auto socket = std::make_shared<net::Socket>(rec);
        socket->connectToHostOnPort(c.host, server.port());
        // Waits for either outcome, so an unexpected refusal or success fails the checks below at
        // once and does not run into the timeout.
        ASSERT_TRUE(qxtest::runUntil([&] { return rec->connects + rec->disconnects > 0; }));
        // Gives a second, unwanted callback the chance to arrive before the counts are checked.
        qxtest::drainEvents();
        EXPECT_EQ(rec->connects, c.connects ? 1 : 0);
        EXPECT_EQ(socket->isConnected(), c.connects);
        if (!c.connects) {
            EXPECT_EQ(rec->disconnects, 1);
            ASSERT_TRUE(rec->error.has_value());
            EXPECT_EQ(rec->error->domain, net::SocketErrorDomain);
            EXPECT_EQ(rec->error->code, net::SocketErrorTLSFailed);
            EXPECT_TRUE(rec->error->userInfo.value(QStringLiteral("detail")).toString().contains(c.detail))
                << rec->error->userInfo.value(QStringLiteral("detail")).toString().toStdString();
        }
    }
}

TEST_F(SocketTest, RefusedConnectionIsReportedOnce)
{
    // The inner scope destroys the server, which leaves a port number that was just valid but has
    // no listener behind it.
    quint16 closedPort = 0;
    {
        TlsServer server(ca());
        closedPort = server.port();
    }
    auto rec = std::make_shared<Recorder>();
    net::Socket socket(rec);
    socket.connectToHostOnPort(QStringLiteral("127.0.0.1"), closedPort);
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->disconnects > 0; }));
    qxtest::drainEvents();
    EXPECT_EQ(rec->disconnects, 1);
    ASSERT_TRUE(rec->error.has_value());
    EXPECT_EQ(rec->error->code, net::SocketErrorConnectFailed);
}

TEST_F(SocketTest, ExactLengthReadsAcrossSegmentsInOrder)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);

    // Adds up to 100017 bytes. The zero lengths must be answered in their turn with empty data,
    // and each read has its own fill letter, so a byte given to the wrong read is noticed.
    const std::vector<std::int64_t> lengths = {8, 0, 3, 100000, 1, 0, 5};
    QByteArray stream;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        socket->readDataToLengthWithTag(lengths[i], long(i) + 10);
        stream += QByteArray(lengths[i], char('a' + i));
    }
    // Sent in awkward pieces, each flushed and given time to arrive on its own.
    const std::vector<int> pieces = {1, 6, 2, 4, 50000, 49999, 1, 3};
    int offset = 0;
    for (int piece : pieces) {
        server.client()->write(stream.mid(offset, piece));
        server.client()->flush();
        offset += piece;
        qxtest::drainEvents();
    }
    server.client()->write(stream.mid(offset));

    ASSERT_TRUE(qxtest::runUntil([&] { return rec->reads.size() == lengths.size(); }));
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        EXPECT_EQ(rec->reads[i].first, long(i) + 10);
        EXPECT_EQ(rec->reads[i].second, QByteArray(lengths[i], char('a' + i)));
    }
}

TEST_F(SocketTest, AvailableReadsTakeWhatHasArrivedUpToTheirMostAndKeepOrderWithExactOnes)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);

    socket->readAvailableDataWithTag(4, 1);
    server.client()->write("ab");
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->reads.size() == 1; }));
    EXPECT_EQ(rec->reads[0].second, QByteArray("ab"));

    // More than the most stays for the next read, exact or not.
    server.client()->write("cdefghij");
    ASSERT_TRUE(qxtest::runUntil([&] { return server.client()->bytesToWrite() == 0; }));
    // Eight bytes wait here: "cde" answers the first read, "fg" the exact one, and "hij" is left
    // for the third.
    socket->readAvailableDataWithTag(3, 2);
    socket->readDataToLengthWithTag(2, 3);
    socket->readAvailableDataWithTag(100, 4);
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->reads.size() == 4; }));
    EXPECT_EQ(rec->reads[1], (std::pair<long, QByteArray>(2, "cde")));
    EXPECT_EQ(rec->reads[2], (std::pair<long, QByteArray>(3, "fg")));
    EXPECT_EQ(rec->reads[3].first, 4);
    // Only a prefix is required, because an available read may be answered before the rest has
    // reached the socket.
    EXPECT_TRUE(QByteArray("hij").startsWith(rec->reads[3].second));

    // A most of nothing ends the connection instead of answering empty reads for ever.
    socket->readAvailableDataWithTag(0, 5);
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->disconnects == 1; }));
    ASSERT_TRUE(rec->error);
    EXPECT_EQ(rec->error->code, net::SocketErrorReadLengthTooLarge);
}

TEST_F(SocketTest, ReadQueuedFromInsideReadCallbackContinuesTheStream)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    // A header gives the body's length, as the IM framing does.
    rec->onRead = [](net::Socket& s, const QByteArray& data, long tag) {
        // Tag 1 marks a header and tag 2 a body, so the two alternate. Each callback queues the
        // next read, and the header read queued after the last body simply stays unanswered.
        if (tag == 1)
            s.readDataToLengthWithTag(qFromLittleEndian<quint32>(data.constData()), 2);
        else
            s.readDataToLengthWithTag(4, 1);
    };
    auto socket = connected(server, rec);
    socket->readDataToLengthWithTag(4, 1);
    QByteArray frames;
    // Three frames give six reads, with the bodies at indexes 1, 3 and 5. The empty body must be
    // answered without waiting for more bytes, and the large one may arrive in many parts.
    for (quint32 n : {3u, 0u, 70000u}) {
        char header[4];
        qToLittleEndian(n, header);
        frames += QByteArray(header, 4) + QByteArray(n, 'x');
    }
    server.client()->write(frames);
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->reads.size() == 6; }));
    EXPECT_EQ(rec->reads[1].second.size(), 3);
    EXPECT_EQ(rec->reads[3].second.size(), 0);
    EXPECT_EQ(rec->reads[5].second.size(), 70000);
}

TEST_F(SocketTest, ABacklogLetsTheMainLoopRunAndWritesLeaveWhileItIsRead)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    constexpr int kFrames = 60;
    std::shared_ptr<net::Socket> socket;
    int turnsAtFirst = -1;
    int turnsBeforeLast = -1;
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    // Each frame takes the reader 2 ms, as storing a text does, and is answered at once.
    rec->onRead = [&](net::Socket& s, const QByteArray& data, long) {
        QElapsedTimer busy;
        busy.start();
        // Spins without running the event loop, so the ticker can advance only if the socket
        // returns to the loop between reads.
        while (busy.elapsed() < 2) {
        }
        s.writeDataWithTag(data, 7);
        if (rec->reads.size() == 1)
            turnsAtFirst = turns;
        if (int(rec->reads.size()) == kFrames)
            turnsBeforeLast = turns;
        else
            s.readDataToLengthWithTag(4, 1);
    };
    socket = connected(server, rec);
    QByteArray frames;
    // Numbers from 1000 to 1059 are four digits each, matching the reads of 4 and making every
    // frame distinct, so the echo also proves the order.
    for (int i = 0; i < kFrames; ++i)
        frames += QByteArray::number(1000 + i);
    server.client()->write(frames);
    ASSERT_TRUE(qxtest::runUntil([&] { return server.client()->bytesToWrite() == 0; }));
    // All of it is in the reader's buffer before the first read is asked for.
    ticker.start(0);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 50)
        QCoreApplication::processEvents();
    socket->readDataToLengthWithTag(4, 1);
    ASSERT_TRUE(qxtest::runUntil([&] { return int(rec->reads.size()) == kFrames; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return server.received().size() == frames.size(); }));
    EXPECT_EQ(server.received(), frames);
    // 120 ms of reading gave the loop its turns on the way.
    EXPECT_GT(turnsBeforeLast, turnsAtFirst);
}

TEST_F(SocketTest, WritesFromManyThreadsArriveWholeAndInOrder)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);

    constexpr int kThreads = 8;
    constexpr int kRecords = 300;
    // Record: u32 length of what follows, u32 thread, u32 sequence, payload of varied size.
    auto record = [](quint32 thread, quint32 seq) {
        // Sizes run from 1 to 3000 and the letter names the thread. Thread 0, sequence 1 gives
        // 7919 % 3000 + 1 = 1920 bytes of 'A'. The result depends only on its arguments, so the
        // check below can rebuild the record from its header.
        const QByteArray payload(int(1 + (seq * 7919 + thread * 104729) % 3000), char('A' + thread));
        QByteArray r(12, '\0');
        // The length leaves out its own four bytes: a payload of 1 byte gives 9, and the record
        // takes 13 in all.
        qToLittleEndian<quint32>(8 + payload.size(), r.data());
        qToLittleEndian<quint32>(thread, r.data() + 4);
        qToLittleEndian<quint32>(seq, r.data() + 8);
        return r + payload;
    };
    std::vector<std::thread> threads;
    // The lambda takes t by value because the loop changes it while earlier threads are still
    // running. Tags are unique and give the thread back by division: thread 2, record 5 has tag
    // 605, and 605 / 300 is 2.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRecords; ++i)
                socket->writeDataWithTag(record(t, i), t * kRecords + i);
        });
    // The main thread keeps running its loop meanwhile, so writes go out while others queue.
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->writes.size() == kThreads * kRecords; }));
    for (auto& th : threads)
        th.join();

    std::map<quint32, quint32> nextSeq;
    // A write can be reported complete before the server has read its bytes, so the received total
    // is awaited separately. If it falls short, the checks below fail.
    qxtest::runUntil([&] {
        qint64 total = 0;
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kRecords; ++i)
                total += record(t, i).size();
        return server.received().size() >= total;
    });
    const QByteArray& in = server.received();
    qsizetype at = 0;
    int count = 0;
    // Walks the stream record by record using the length prefix. Bytes of two records mixed
    // together would break a length, a thread number or the comparison with the rebuilt record.
    while (at + 4 <= in.size()) {
        const quint32 len = qFromLittleEndian<quint32>(in.constData() + at);
        ASSERT_LE(at + 4 + len, in.size());
        const quint32 thread = qFromLittleEndian<quint32>(in.constData() + at + 4);
        const quint32 seq = qFromLittleEndian<quint32>(in.constData() + at + 8);
        ASSERT_LT(thread, quint32(kThreads));
        // A thread not met before starts at 0 in the map, so its first record must be number 0 and
        // none may be skipped. Nothing is asked about the order between threads.
        EXPECT_EQ(seq, nextSeq[thread]) << "thread " << thread;
        nextSeq[thread] = seq + 1;
        EXPECT_EQ(in.mid(at, 4 + len), record(thread, seq)) << "record torn";
        at += 4 + len;
        ++count;
    }
    EXPECT_EQ(at, in.size());
    EXPECT_EQ(count, kThreads * kRecords);
    // Completions come in the order the bytes went out: per thread, in its own order.
    std::map<long, long> lastTag;
    for (long tag : rec->writes) {
        const long t = tag / kRecords;
        if (lastTag.count(t)) {
            EXPECT_LT(lastTag[t], tag);
        }
        lastTag[t] = tag;
    }
}

TEST_F(SocketTest, EndsAreReportedOnce)
{
    struct Case {
        const char* name;
        std::function<void(TlsServer&, net::Socket&)> end;
        std::optional<int> errorCode; // none: no error expected
    };
    // Covers an end from each side and one forced by a bad request. Disconnecting twice must still
    // give one report, and a close by the peer counts as a normal end without an error.
    const std::vector<Case> cases = {
        {"disconnect asked for", [](TlsServer&, net::Socket& s) { s.disconnect(); s.disconnect(); },
         std::nullopt},
        {"peer closes", [](TlsServer& srv, net::Socket&) { srv.client()->disconnectFromHost(); },
         std::nullopt},
        {"read above the limit",
         [](TlsServer&, net::Socket& s) { s.readDataToLengthWithTag(net::Socket::kMaxReadLength + 1, 9); },
         net::SocketErrorReadLengthTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsServer server(ca());
        auto rec = std::make_shared<Recorder>();
        auto socket = connected(server, rec);
        c.end(server, *socket);
        ASSERT_TRUE(qxtest::runUntil([&] { return rec->disconnects > 0; }));
        qxtest::drainEvents();
        EXPECT_EQ(rec->disconnects, 1);
        EXPECT_FALSE(socket->isConnected());
        EXPECT_EQ(rec->error.has_value(), c.errorCode.has_value());
        if (rec->error && c.errorCode) {
            EXPECT_EQ(rec->error->code, *c.errorCode);
        }
    }
}

// A connection asked for while the last one still closes after its writes (the last word to a
// server, then straight to another) stands on its own: it reads and writes, the old one's last
// words still arrive, and the old end is not reported as the new one's.
TEST_F(SocketTest, ANewConnectionReplacesOneStillClosingAfterItsWrites)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);
    // No event loop runs between these three calls, so "bye" is still on its way when the new
    // connection is asked for.
    socket->writeDataWithTag("bye", 1);
    socket->disconnectAfterWriting();
    socket->connectToHostOnPort(QStringLiteral("localhost"), server.port());
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->connects == 2 && server.clientCount() == 2; }));
    EXPECT_TRUE(socket->isConnected());

    socket->readDataToLengthWithTag(5, 2);
    server.client(1)->write("hello");
    ASSERT_TRUE(qxtest::runUntil([&] { return !rec->reads.empty(); }));
    EXPECT_EQ(rec->reads[0], std::make_pair(2L, QByteArray("hello")));
    socket->writeDataWithTag("again", 3);
    EXPECT_TRUE(qxtest::runUntil([&] { return server.received(1) == "again"; })) << server.received(1).constData();

    // The old connection must deliver its last bytes and then really close, even though the socket
    // object already serves the new one.
    EXPECT_TRUE(qxtest::runUntil([&] {
        return server.received(0) == "bye" && server.client(0)->state() == QAbstractSocket::UnconnectedState;
    })) << server.received(0).constData();
    qxtest::drainEvents();
    EXPECT_EQ(rec->disconnects, 0);
    // Tag 1 is missing although "bye" arrived: completions of the replaced connection are not
    // reported, just as its end is not.
    EXPECT_EQ(rec->writes, std::vector<long>{3}) << "the old connection is replaced silently";
}

TEST_F(SocketTest, DataBeforePeerCloseStillAnswersReads)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);
    socket->readDataToLengthWithTag(5, 1);
    socket->readDataToLengthWithTag(10, 2); // never satisfied: dropped at the close
    // Ten bytes arrive: "hello" answers the first read, and "+more" is five short of what the
    // second needs.
    server.client()->write("hello+more");
    server.client()->disconnectFromHost();
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->disconnects > 0; }));
    ASSERT_EQ(rec->reads.size(), 1u);
    EXPECT_EQ(rec->reads[0].second, QByteArray("hello"));
    EXPECT_FALSE(rec->error.has_value());
}

TEST_F(SocketTest, WritesBeforeTheHandshakeGoOutAfterIt)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = std::make_shared<net::Socket>(rec);
    socket->connectToHostOnPort(QStringLiteral("localhost"), server.port());
    socket->writeDataWithTag("early", 1);
    // An empty write sends nothing, yet it must be reported in its place between the other two.
    socket->writeDataWithTag("", 2);
    socket->writeDataWithTag("+late", 3);
    ASSERT_TRUE(qxtest::runUntil([&] { return server.clientCount() == 1 && server.received() == "early+late"; }));
    ASSERT_TRUE(qxtest::runUntil([&] { return rec->writes.size() == 3; }));
    EXPECT_EQ(rec->writes, (std::vector<long>{1, 2, 3}));
}

TEST_F(SocketTest, DelegateMayDropTheSocketInsideACallback)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);
    // As the IM connection does on a short read: clear the delegate, close, drop.
    rec->onRead = [&socket](net::Socket& s, const QByteArray&, long) {
        // The order matters. Clearing the delegate first keeps the disconnect from being reported,
        // and the reset comes last because it may destroy the object that s refers to.
        s.setDelegate({});
        s.disconnect();
        socket.reset();
    };
    net::Socket* raw = socket.get();
    raw->readDataToLengthWithTag(2, 1);
    raw->readDataToLengthWithTag(2, 2);
    // Enough for both reads, so a single recorded read shows that the second was dropped with the
    // socket.
    server.client()->write("abcd");
    ASSERT_TRUE(qxtest::runUntil([&] { return !socket; }));
    qxtest::drainEvents();
    EXPECT_EQ(rec->reads.size(), 1u);
    EXPECT_EQ(rec->disconnects, 0);
}

TEST_F(SocketTest, LastOwnerMayLetGoOnAnotherThread)
{
    TlsServer server(ca());
    auto rec = std::make_shared<Recorder>();
    auto socket = connected(server, rec);
    socket->readDataToLengthWithTag(4, 1);
    // The move leaves the test without a reference, so the reset inside the thread is the one that
    // gives up the socket.
    std::thread sender([s = std::move(socket)]() mutable {
        s->writeDataWithTag("last", 7);
        s.reset(); // the background sender held the last reference
    });
    sender.join();
    // These four bytes would satisfy the read queued earlier, so an empty record shows that no
    // callback came after the last owner let go.
    server.client()->write("late");
    ASSERT_TRUE(qxtest::runUntil([&] { return server.client()->state() == QAbstractSocket::UnconnectedState; }));
    qxtest::drainEvents();
    EXPECT_TRUE(rec->reads.empty());
    EXPECT_EQ(rec->disconnects, 0);
}

} // namespace socket_test

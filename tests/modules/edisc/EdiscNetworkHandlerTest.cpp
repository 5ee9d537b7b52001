/*
 * Runs the blocking network handler against an in-process e-disc service and checks what it
 * returns, what progress it reports and when it gives up. Each transfer runs on a worker thread
 * while the main thread's event loop serves the other end. A recording receiver notes the progress
 * calls and can answer NO to stop a transfer. The fixture signs in before each test, and a test
 * that wants an entry and ticket in its progress calls must register a description for the
 * request's URL first.
 */
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscNetworkHandler.h"
#include "modules/edisc/QXURLConnectionDataCollector.h"
#include "platform/net/TrustStore.h"
#include "platform/net/URLError.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace edisc_handler_test {

// The service is constructed with this token and the sign-in sends it, so both have to use the
// same constant.
const QString kHandlerToken = QStringLiteral("handler-token");

// Records what the handler tells it and answers as told.
class Receiver : public QXEdiscNetworkProgressReceiver {
public:
    // One progress call as it arrived, with the thread it came on, so a test can compare that
    // thread with the one that started the transfer.
    struct Call {
        std::int32_t bytes;
        std::int32_t total;
        QVariantMap file;
        QString ticketId;
        QThread* thread;
    };

    bool notifyDataSentWithContentLengthFileAndTicketId(std::int32_t sent, std::int32_t length, const QVariantMap& file,
                                                        const QString& ticketId) override
    {
        // Progress arrives on the worker thread while the test reads from the main thread, so each
        // access to the lists takes the lock.
        std::lock_guard lock(mutex);
        sent_.append({sent, length, file, ticketId, QThread::currentThread()});
        // The call is appended before the comparison, so the count includes it. With stopSentAt at
        // 5, the fourth call gives 4 < 5 and goes on, and the fifth gives 5 < 5 and answers NO.
        return sent_.size() < stopSentAt;
    }
    bool notifyDataDownloadedWithContentLengthFileAndTicketId(std::int32_t downloaded, std::int32_t length,
                                                              const QVariantMap& file, const QString& ticketId) override
    {
        std::lock_guard lock(mutex);
        downloaded_.append({downloaded, length, file, ticketId, QThread::currentThread()});
        return downloaded_.size() < stopDownloadAt;
    }
    // Returns a copy made under the lock, so the caller's list stays as it was even if more
    // progress arrives.
    QList<Call> sent() const
    {
        std::lock_guard lock(mutex);
        return sent_;
    }
    QList<Call> downloaded() const
    {
        std::lock_guard lock(mutex);
        return downloaded_;
    }

    // The call (counted from 1) that answers NO.
    std::atomic<qsizetype> stopSentAt{1 << 30};
    // The default, 1 << 30, is over a thousand million calls, so no transfer here is stopped
    // unless a test lowers it.
    std::atomic<qsizetype> stopDownloadAt{1 << 30};

private:
    mutable std::mutex mutex;
    QList<Call> sent_;
    QList<Call> downloaded_;
};

// The optionals keep "nothing returned" apart from an empty value: a transfer can end with data
// and an error together, or with neither.
struct Outcome {
    std::optional<QByteArray> data;
    std::optional<QXEdiscURLResponse> response;
    std::optional<fnd::Error> error;
    // Good for comparing only. transfer() deletes the worker before it returns, so this pointer
    // must not be followed.
    QThread* thread = nullptr;
};

class EdiscNetworkHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The extra authority has to be in place before the sign-in, the first connection of the
        // test. TearDown clears it again so that the setting does not carry over to other tests.
        net::trust::setExtraCAFiles({peer::TestCertificateAuthority::shared().caFile()});
        handler = std::make_unique<QXEdiscNetworkHandler>(receiver);
        // A session for the requests: the service answers nothing else without one.
        net::HttpRequest signIn(service.baseURL().resolved(QUrl(QStringLiteral("/signin"))));
        signIn.setHTTPMethod(QStringLiteral("PUT"));
        signIn.setHTTPShouldHandleCookies(false);
        signIn.setValueForHTTPHeaderField(QStringLiteral("IMToken ") + kHandlerToken, QStringLiteral("Authorization"));
        const Outcome signedIn = transfer(signIn);
        ASSERT_FALSE(signedIn.error);
        ASSERT_EQ(service.signIns(), 1);
    }
    void TearDown() override
    {
        // The handler goes first, then the events still queued are run while the service and the
        // receiver exist.
        handler.reset();
        qxtest::drainEvents();
        net::trust::setExtraCAFiles({});
    }

    // A request of the signed-in session.
    net::HttpRequest request(const QString& method, const QString& path, const QByteArray& body = {}) const
    {
        net::HttpRequest made(service.baseURL().resolved(QUrl(path)));
        made.setHTTPMethod(method);
        // With cookie handling off, the session travels just in the headers written here by hand
        // and does not depend on a cookie store shared between requests.
        made.setHTTPShouldHandleCookies(false);
        made.setValueForHTTPHeaderField(QStringLiteral("rID=r1;sessionId=s1"), QStringLiteral("Cookie"));
        made.setValueForHTTPHeaderField(QStringLiteral("t1"), QStringLiteral("X-qxed-security-token"));
        made.setValueForHTTPHeaderField(QStringLiteral("6"), QStringLiteral("X-qxed-api-version"));
        if (!body.isEmpty())
            made.setHTTPBody(body);
        return made;
    }

    // Runs the transfer on a worker while the main loop serves the service.
    Outcome transfer(const net::HttpRequest& request)
    {
        // The worker writes to outcome and done by reference, so this function must not return
        // before the worker has finished; wait() sees to that.
        Outcome outcome;
        std::atomic<bool> done{false};
        // The handler's call blocks its thread and refuses to run on the main one, so it needs a
        // worker. The main thread must stay free to run the loop that answers the request.
        QThread* worker = QThread::create([&] {
            outcome.thread = QThread::currentThread();
            outcome.data = handler->sendSynchronousRequestWithResponseWithErr(request, &outcome.response, &outcome.error);
            done = true;
        });
        worker->start();
        // A fatal assertion cannot be used in a function that returns a value, so a timeout is
        // noted as an ordinary failure.
        EXPECT_TRUE(qxtest::runUntil([&] { return done.load(); }, std::chrono::seconds(30)));
        worker->wait();
        delete worker;
        return outcome;
    }

    // A data request describing a transfer of `file` for the ticket "t-77".
    std::shared_ptr<QXAPIDataRequest> describedRequest(const QString& file) const
    {
        // The delegate is an empty weak pointer, as the request is never sent itself. It just
        // carries two dictionaries, whose name and id come back in the receiver's progress calls.
        auto described = std::make_shared<QXAPIDataRequest>(std::weak_ptr<QXAPIDataRequestDelegate>(), kQXEdiscFileGet);
        described->addParamForKey(QVariantMap{{QStringLiteral("name"), file}}, kQXEdiscAPIDictionary);
        described->addParamForKey(QVariantMap{{QStringLiteral("id"), QStringLiteral("t-77")}}, kQXEdiscAPITicket);
        return described;
    }

    // Repeats the letters a to w, 23 in all: index 22 gives 'w' and index 23 gives 'a' again. As
    // 23 does not divide a power of two, a block moved or repeated by 4096 bytes would not match:
    // index 4096 gives 'c', not 'a'.
    static QByteArray content(qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char('a' + i % 23);
        return bytes;
    }

    peer::EdiscService service{kHandlerToken, QStringLiteral("1000")};
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::unique_ptr<QXEdiscNetworkHandler> handler;
};

TEST_F(EdiscNetworkHandlerTest, AConnectionLostBeforeAnyAnswerGivesItsErrorAndTheStandInAnswer)
{
    service.addFile(QStringLiteral("/me/file/user/lost.txt"), "never sent");
    peer::EdiscService::Fault drop;
    drop.drop = true;
    drop.repeat = 5; // the network stack may try an idempotent request again
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/me/file/user/lost.txt"), drop);

    const Outcome outcome = transfer(request(QStringLiteral("GET"), QStringLiteral("/me/file/user/lost.txt")));

    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, net::URLErrorDomain);
    EXPECT_FALSE(outcome.data);
    ASSERT_TRUE(outcome.response);
    // The response is a variant. With no answer from the service it holds the dummy type, which
    // still knows the requested URL but has status -2 and no headers.
    const auto* dummy = std::get_if<QXEdiscDummyURLResponse>(&*outcome.response);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->statusCode(), -2);
    EXPECT_EQ(dummy->URL(), service.baseURL().resolved(QUrl(QStringLiteral("/me/file/user/lost.txt"))));
    EXPECT_TRUE(dummy->allHeaderFields().isEmpty());
    EXPECT_FALSE(dummy->objectForHeaderField(QStringLiteral("Content-Length")));
    EXPECT_TRUE(dummy->httpVersion().isEmpty());
    EXPECT_EQ(dummy->debugDescriptionWithData(), QStringLiteral("QXEdiscDummyURLResponse"));
    // Code that looks only at the API result, and not at the error, still learns of the lost
    // connection through its status.
    EXPECT_EQ(QXEdiscAPIResult(QVariant(), dummy->httpResponse()).status(), QXEdiscAPIResult::ConnectionFailed);
    EXPECT_TRUE(receiver->downloaded().isEmpty());

    // The link back, the same handler transfers again.
    service.clearFaults();
    const Outcome again = transfer(request(QStringLiteral("GET"), QStringLiteral("/me/file/user/lost.txt")));
    ASSERT_FALSE(again.error);
    ASSERT_TRUE(again.data);
    EXPECT_EQ(*again.data, QByteArray("never sent"));
    ASSERT_TRUE(again.response);
    EXPECT_EQ(std::get<net::HttpResponse>(*again.response).statusCode(), 200);
}

TEST_F(EdiscNetworkHandlerTest, ADownloadReportsItsProgressOnTheWaitingThreadAndStopsWhenTold)
{
    // 48 * 1024 is 49152 bytes. Together with the slow fault this makes the body arrive in more
    // than one piece, which the check for several progress calls relies on.
    const QByteArray file = content(48 * 1024);
    service.addFile(QStringLiteral("/me/file/user/slow.bin"), file);
    peer::EdiscService::Fault slow;
    slow.slow = true;
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/me/file/user/slow.bin"), slow);
    const net::HttpRequest get = request(QStringLiteral("GET"), QStringLiteral("/me/file/user/slow.bin"));
    // Descriptions are looked up by URL, so this has to be the URL of the request that is sent
    // later.
    handler->addRequestForURL(describedRequest(QStringLiteral("slow.bin")), get.URL());

    // Whole: every piece is told, the last with the whole length.
    const Outcome whole = transfer(get);
    ASSERT_FALSE(whole.error) << whole.error->description.toStdString();
    ASSERT_TRUE(whole.data);
    EXPECT_EQ(*whole.data, file);
    const QList<Receiver::Call> calls = receiver->downloaded();
    ASSERT_GT(calls.size(), 1);
    EXPECT_EQ(calls.back().bytes, file.size());
    for (const Receiver::Call& call : calls) {
        EXPECT_EQ(call.total, file.size());
        EXPECT_EQ(call.file.value(QStringLiteral("name")).toString(), QStringLiteral("slow.bin"));
        EXPECT_EQ(call.ticketId, QStringLiteral("t-77"));
        // Progress is told on the thread that is blocked in the handler's call, not on the main
        // thread.
        EXPECT_EQ(call.thread, whole.thread);
    }
    ASSERT_TRUE(whole.response);
    EXPECT_EQ(std::get<net::HttpResponse>(*whole.response).statusCode(), 200);

    // Stopped on the first progress: -2 of the e-disc's domain, the bytes so far returned. The
    // rest of the body is held back, so only the stop can end the transfer.
    peer::EdiscService::Fault stalled;
    stalled.stallAfter = 4096;
    service.injectFault(QStringLiteral("GET"), QStringLiteral("/me/file/user/slow.bin"), stalled);
    // The receiver's list is not cleared between transfers. If the whole download made 12 calls,
    // the limit becomes 13 and the first call of the next transfer is the one that answers NO.
    receiver->stopDownloadAt = calls.size() + 1;
    const Outcome stopped = transfer(get);
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->domain, kQXEdiscErrDomain);
    EXPECT_EQ(stopped.error->code, -2);
    ASSERT_TRUE(stopped.data);
    EXPECT_GT(stopped.data->size(), 0);
    // The service holds back everything after 4096 bytes, so the returned part is at least one
    // byte, at most 4096, and must match the start of the file.
    EXPECT_LE(stopped.data->size(), 4096);
    EXPECT_TRUE(file.startsWith(*stopped.data));
    // Exactly one call more than before: after a NO the receiver is not asked again.
    EXPECT_EQ(receiver->downloaded().size(), calls.size() + 1);
    ASSERT_TRUE(stopped.response);
    // The headers had arrived before the stop, so the real response is returned and not the dummy.
    EXPECT_TRUE(std::holds_alternative<net::HttpResponse>(*stopped.response));
}

TEST_F(EdiscNetworkHandlerTest, AnUploadReportsItsProgressAndStopsWhenTold)
{
    const QByteArray body = content(256 * 1024);
    const net::HttpRequest put = request(QStringLiteral("PUT"), QStringLiteral("/me/file/user/up.bin"), body);
    handler->addRequestForURL(describedRequest(QStringLiteral("up.bin")), put.URL());

    const Outcome sent = transfer(put);
    ASSERT_FALSE(sent.error) << sent.error->description.toStdString();
    ASSERT_TRUE(sent.response);
    EXPECT_EQ(std::get<net::HttpResponse>(*sent.response).statusCode(), 201);
    // Compares what the service stored, so the upload is checked at the far end and not just by
    // its status.
    EXPECT_EQ(service.nodes().value(QStringLiteral("/me/file/user/up.bin")).content, body);
    const QList<Receiver::Call> calls = receiver->sent();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.back().bytes, body.size());
    EXPECT_EQ(calls.back().total, body.size());
    EXPECT_EQ(calls.back().ticketId, QStringLiteral("t-77"));
    EXPECT_EQ(calls.back().thread, sent.thread);

    receiver->stopSentAt = calls.size() + 1;
    // This URL has no description registered, and the NO still stops the upload.
    const Outcome stopped = transfer(request(QStringLiteral("PUT"), QStringLiteral("/me/file/user/up2.bin"), body));
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->domain, kQXEdiscErrDomain);
    EXPECT_EQ(stopped.error->code, -2);
    EXPECT_EQ(receiver->sent().size(), calls.size() + 1);
}

TEST_F(EdiscNetworkHandlerTest, ACacheFileTakesTheBodyInPlaceOfAnOlderFileOrLink)
{
    const QByteArray file = content(20 * 1024);
    service.addFile(QStringLiteral("/me/file/user/cached.bin"), file);
    QTemporaryDir cache;
    QTemporaryDir elsewhere;
    const QString target = cache.filePath(QStringLiteral("cached.bin"));
    const QString outside = elsewhere.filePath(QStringLiteral("victim"));
    const net::HttpRequest get = request(QStringLiteral("GET"), QStringLiteral("/me/file/user/cached.bin"));

    struct Case {
        const char* name;
        // An ASSERT inside one of these functions returns from that function only, so it marks the
        // test as failed but does not end the loop.
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"an older file", [&] {
             QFile older(target);
             ASSERT_TRUE(older.open(QIODevice::WriteOnly));
             // The older file has 51200 bytes and the new body 20480, so a file written over
             // without being cut would keep a tail and fail the comparison.
             older.write(QByteArray(50 * 1024, 'o'));
         }},
        {"a link to a file elsewhere", [&] {
             QFile victim(outside);
             ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
             victim.write("keep me");
             victim.close();
             ASSERT_TRUE(QFile::link(outside, target));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file left by the round before, because QFile::link does not replace an
        // existing name.
        QFile::remove(target);
        c.plant();
        auto described = describedRequest(QStringLiteral("cached.bin"));
        described->addParamForKey(target, kQXEDiscAPIWriteToCache);
        // Each round registers a new description for the same URL, and the latest one counts.
        handler->addRequestForURL(described, get.URL());

        const Outcome outcome = transfer(get);

        ASSERT_FALSE(outcome.error);
        // The body went to the cache file, so no data is returned even though the transfer
        // succeeded.
        EXPECT_FALSE(outcome.data);
        // The link itself must be replaced by a regular file. Writing through it would change the
        // file elsewhere, whose contents are compared after the loop.
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), file);
    }
    QFile victim(outside);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), QByteArray("keep me"));

    // A cache file that cannot be made: nothing is sent, and the cache is to blame.
    auto unusable = describedRequest(QStringLiteral("cached.bin"));
    // The directory "missing" does not exist, so opening the path fails even though it would
    // shorten to a valid name. The path has to reach the handler as it is, without being tidied
    // up.
    unusable->addParamForKey(cache.filePath(QStringLiteral("missing/../cached.bin")), kQXEDiscAPIWriteToCache);
    handler->addRequestForURL(unusable, get.URL());
    const qsizetype seen = service.requestLog().size();
    const Outcome refused = transfer(get);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain, kQXEdiscErrDomain);
    // Code -1 marks the cache file failure, while a transfer stopped by the receiver gives -2 in
    // the same domain.
    EXPECT_EQ(refused.error->code, -1);
    EXPECT_FALSE(refused.data);
    ASSERT_TRUE(refused.response);
    EXPECT_EQ(std::get<QXEdiscDummyURLResponse>(*refused.response).statusCode(), -2);
    // An unchanged request count shows that the handler gave up before it contacted the service.
    EXPECT_EQ(service.requestLog().size(), seen);
}

TEST_F(EdiscNetworkHandlerTest, AnUndescribedURLStillTransfersWithoutEntryOrTicket)
{
    service.addFile(QStringLiteral("/me/file/user/plain.txt"), "plain body");
    const net::HttpRequest get = request(QStringLiteral("GET"), QStringLiteral("/me/file/user/plain.txt"));
    handler->addRequestForURL(describedRequest(QStringLiteral("plain.txt")), get.URL());
    // Adding a description and taking it away again must leave the URL as if it had never been
    // described: progress still comes, but with an empty entry and an empty ticket id.
    handler->removeRequestForURL(get.URL());

    const Outcome outcome = transfer(get);

    ASSERT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.data);
    EXPECT_EQ(*outcome.data, QByteArray("plain body"));
    const QList<Receiver::Call> calls = receiver->downloaded();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.back().file.isEmpty());
    EXPECT_TRUE(calls.back().ticketId.isEmpty());
    // "plain body" is 5 + 1 + 4 = 10 bytes.
    EXPECT_EQ(calls.back().total, 10);
}

TEST_F(EdiscNetworkHandlerTest, OnTheMainThreadItRefusesAtOnceWithoutATransfer)
{
    service.addFile(QStringLiteral("/me/file/user/main.txt"), "x");
    const qsizetype seen = service.requestLog().size();
    std::optional<QXEdiscURLResponse> response;
    std::optional<fnd::Error> error;

    // Called directly and not through transfer(), so it runs on the main thread. Blocking there
    // would stop the event loop that the service needs to answer, and the handler returns an error
    // with the dummy response instead.
    const auto data = handler->sendSynchronousRequestWithResponseWithErr(
        request(QStringLiteral("GET"), QStringLiteral("/me/file/user/main.txt")), &response, &error);

    EXPECT_FALSE(data);
    ASSERT_TRUE(error);
    ASSERT_TRUE(response);
    EXPECT_EQ(std::get<QXEdiscDummyURLResponse>(*response).statusCode(), -2);
    // Gives a request that had been started after all the chance to reach the service before the
    // log is counted.
    qxtest::drainEvents();
    EXPECT_EQ(service.requestLog().size(), seen);
}

} // namespace edisc_handler_test

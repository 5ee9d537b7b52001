// A 64 MiB file through the manager and the loopback e-disc over TLS: uploaded from its path
// (copied into the temporary area, streamed up, cached from the copy) until the cache holds it,
// and downloaded into the cache (written to a partial file, checked, moved into place). The
// plain side on the same peer: a QNetworkAccessManager PUT streamed from a QFile and a GET
// written into a QFile. Each round times both sides in turn; the median of the rounds' ratios,
// "ratio X.XX" (ours / plain), is printed for the upload, then for the download.
#include "bench/PairedRatio.h"
#include "bench/edisc/BenchEdiscAccount.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextManager.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXRootDataManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/TrustStore.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Has to stay a whole multiple of the 1 MiB block that setUp() writes: at 1.5 MiB the source would
// come out as 2 MiB, and plainDownload(), which wants exactly this many bytes, would reject it.
constexpr qint64 kSize = 64ll * 1024 * 1024;
// The peer is built with this token and the account signs in with it, so both uses have to change
// together.
const QString kToken = QStringLiteral("bench-token");

// Transfers finish through callbacks and signals, so the waiting has to run this thread's event
// loop and not block it. The condition is tested before the deadline: one that already holds
// returns true without handling an event, and one still false after two minutes gives false.
bool spinUntil(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Turns the manager's callbacks into something spinUntil() can poll. The counters only grow, so a
// transfer notes the count before it starts and waits for a higher one. The failed flag is never
// reset: after one error each later manager transfer reports failure too.
class Client final : public QXEdiscManagerClient {
public:
    void fileUploaded(const std::optional<fnd::Error>& error) override
    {
        ++uploads;
        failed = failed || error.has_value();
    }
    void fileDownloadedWithError(const QVariantMap&, const std::optional<fnd::Error>& error) override
    {
        ++downloads;
        failed = failed || error.has_value();
    }
    void fileListChanged(const std::optional<fnd::Error>&) override { ++lists; }
    int uploads = 0;
    int downloads = 0;
    int lists = 0;
    bool failed = false;
};

// Members are destroyed in reverse order, so the temporary directory, declared first, goes last,
// after the peer, the account and the manager that work with files under it.
struct Fixture {
    QTemporaryDir root;
    QString source;
    std::unique_ptr<peer::EdiscService> service;
    BenchEdiscAccount account;
    std::shared_ptr<QXEdiscManager> manager;
    std::shared_ptr<Client> client = std::make_shared<Client>();
    QNetworkAccessManager plain;
    QSslConfiguration tls;
    QVariantMap uploaded;
    int version = 1;

    bool setUp()
    {
        fnd::paths::setDataRoot(root.path());
        // A fresh UUID gives each run a keychain service name of its own, so entries left by one
        // run can't be picked up by the next.
        QXRootDataManager::setKeychainService(QStringLiteral("pl.qx.bench.edisc.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        const auto& authority = peer::TestCertificateAuthority::shared();
        // The two sides get the test authority by separate ways: this call for the client's own
        // network code, the tls member for the plain requests.
        net::trust::setExtraCAFiles({authority.caFile()});
        tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(authority.caFile());
        service = std::make_unique<peer::EdiscService>(kToken, QStringLiteral("1000"));
        source = root.filePath(QStringLiteral("source.bin"));
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // 64 blocks of 1 MiB make up kSize. Only the first byte of each 4096 is set, to the low
        // byte of its page number: page 3 gets 3, and page 259, the fourth of the second block,
        // gets 3 again.
        QByteArray block(1 << 20, '\0');
        for (qint64 written = 0; written < kSize; written += block.size()) {
            for (qsizetype i = 0; i < block.size(); i += 4096)
                block[i] = char((written + i) / 4096);
            file.write(block);
        }
        file.close();

        // The maker is registered before the sign-in, because the manager is then taken from the
        // signed-in account's context.
        QXContextMemberMakers makers;
        QXEdiscManager::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        account.signIn(service->baseURL(), kToken);
        manager = account.context->ediscManager();
        if (!manager)
            return false;
        manager->setClient(client);
        // The own folder open: uploads go there.
        manager->requestRootFileList();
        // The list is read with no event loop run since the request, so this relies on the root
        // list being there when requestRootFileList() returns. Without an entry named like the
        // user's label, own stays empty.
        QVariantMap own;
        for (const QVariantMap& entry : manager->fileList())
            if (QXEDiscFile::displayName(entry) == manager->qxEdiscUserLabel())
                own = entry;
        manager->requestFileList(own);
        // Merely having a folder is not enough, as the root is one too; uploads may start once the
        // open folder is another than the root.
        return spinUntil([&] { return manager->folder().has_value() && !manager->isRootFolder(); });
    }

    // Uploaded until the cache holds it; the node goes again so the next round uploads anew.
    bool oursUpload()
    {
        // Taken before the call, so that a callback arriving during the call itself still counts.
        const int before = client->uploads;
        manager->uploadFileWithPathFileNameDescContentType(source, QStringLiteral("big.bin"), QString(), QString());
        if (!spinUntil([&] { return client->uploads > before; }) || client->failed)
            return false;
        // The peer's entry is copied before its node is removed below, and gets the drive path set
        // on it before the cache is asked about it.
        uploaded = service->nodes().value(QStringLiteral("/me/file/user/big.bin")).entry.toVariantMap();
        QXEDiscFile::setPath(uploaded, QXEdiscPath::pathForURLString(QStringLiteral("drive:/me/file/user/big.bin")));
        const bool cached = manager->isFileCached(uploaded);
        service->removeNode(QStringLiteral("/me/file/user/big.bin"));
        service->fixture().clearRequests();
        return cached;
    }

    // Downloaded into the cache; each round's entry is a newer version, so nothing is reused.
    bool oursDownload()
    {
        // The first call puts the 64 MiB node on the peer and later calls find it there. Unless a
        // filter leaves out the manager's download benchmark, that happens before the ratio
        // rounds.
        if (!service->nodes().contains(QStringLiteral("/me/file/user/down.bin"))) {
            QFile file(source);
            file.open(QIODevice::ReadOnly);
            service->addFile(QStringLiteral("/me/file/user/down.bin"), file.readAll());
        }
        QVariantMap entry = service->nodes().value(QStringLiteral("/me/file/user/down.bin")).entry.toVariantMap();
        QXEDiscFile::setPath(entry, QXEdiscPath::pathForURLString(QStringLiteral("drive:/me/file/user/down.bin")));
        // The counter starts at 1 and is raised first, so the first download asks for version 2,
        // the next for 3.
        QXEDiscFile::setVersion(entry, ++version);
        const int before = client->downloads;
        // An answer that tests true ends the round as failed at once; only a transfer that
        // finishes through the client's callback is wanted here.
        if (manager->requestFile(entry))
            return false;
        if (!spinUntil([&] { return client->downloads > before; }) || client->failed)
            return false;
        service->fixture().clearRequests();
        return manager->isFileCached(entry);
    }

    // The test authority is added to this configuration only, not to Qt's default, so a plain
    // request made without it would fail the TLS handshake.
    QNetworkRequest plainRequest(const QString& path) const
    {
        QNetworkRequest request(service->fixture().url(path));
        request.setSslConfiguration(tls);
        return request;
    }

    // QNetworkAccessManager reads from the file while it sends, so the file must stay open until
    // the reply is done. The reply is deleted before the file leaves scope, after a timeout as
    // well.
    bool plainUpload()
    {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QNetworkRequest request = plainRequest(QStringLiteral("/plain/up"));
        request.setHeader(QNetworkRequest::ContentLengthHeader, file.size());
        QNetworkReply* reply = plain.put(request, &file);
        const bool done = spinUntil([&] { return reply->isFinished(); });
        const bool ok = done && reply->error() == QNetworkReply::NoError;
        delete reply;
        service->fixture().clearRequests();
        return ok;
    }

    // Writes each piece as it arrives, so the body does not pile up in memory. The handler refers
    // to locals, which is why the reply is deleted before returning.
    bool plainDownload()
    {
        QFile file(root.filePath(QStringLiteral("plain.bin")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        QNetworkReply* reply = plain.get(plainRequest(QStringLiteral("/plain/down")));
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
        const bool done = spinUntil([&] { return reply->isFinished(); });
        // Takes whatever is still unread once the reply has finished; the size check after it
        // catches a body that came up short.
        file.write(reply->readAll());
        const bool ok = done && reply->error() == QNetworkReply::NoError && file.size() == kSize;
        delete reply;
        service->fixture().clearRequests();
        return ok;
    }
};

// Built on the first call, which main() makes once the QApplication exists; the network objects
// inside need it.
Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void BM_ManagerUpload64MiB(benchmark::State& state)
{
    for (auto _ : state)
        if (!fixture().oursUpload())
            state.SkipWithError("upload failed");
    state.SetBytesProcessed(state.iterations() * kSize);
}
// Much of a transfer is waiting on sockets, which CPU time would miss, so wall time is measured.
// The count is fixed at two because each iteration moves 64 MiB.
BENCHMARK(BM_ManagerUpload64MiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PlainPut64MiB(benchmark::State& state)
{
    for (auto _ : state)
        if (!fixture().plainUpload())
            state.SkipWithError("upload failed");
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_PlainPut64MiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ManagerDownload64MiB(benchmark::State& state)
{
    for (auto _ : state)
        if (!fixture().oursDownload())
            state.SkipWithError("download failed");
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_ManagerDownload64MiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PlainGet64MiB(benchmark::State& state)
{
    for (auto _ : state)
        if (!fixture().plainDownload())
            state.SkipWithError("download failed");
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_PlainGet64MiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin when constructed; a value
    // already set is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture& f = fixture();
    if (!f.setUp()) {
        std::fprintf(stderr, "setup failed\n");
        return 1;
    }
    // The plain side's routes on the same peer: a PUT taken whole, a GET of the same bytes.
    QByteArray content;
    {
        QFile file(f.source);
        file.open(QIODevice::ReadOnly);
        content = file.readAll();
    }
    f.service->fixture().route(QStringLiteral("PUT"), QStringLiteral("/plain/up"),
                               [](const peer::WebRequest&) { return peer::WebReply::text(201, {}); });
    // The handler's copy shares the 64 MiB buffer, since QByteArray is implicitly shared. Clearing
    // content later drops only main's reference, and the handler keeps the bytes.
    f.service->fixture().route(QStringLiteral("GET"), QStringLiteral("/plain/down"), [content](const peer::WebRequest&) {
        return peer::WebReply::text(200, content, "application/octet-stream");
    });
    content.clear();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    constexpr int kRounds = 5;
    bool ok = true;
    std::vector<double> oursUp, plainUp, oursDown, plainDown;
    // Keeps each time for the printed medians and hands it on for the round's ratio. The transfer
    // stands before ok in the condition, so it still runs after an earlier failure; the other way
    // round it would be skipped and timed as almost nothing.
    const auto timed = [&ok](std::vector<double>& into, const std::function<bool()>& transfer) {
        into.push_back(bench::secondsOf([&] { ok = transfer() && ok; }));
        return into.back();
    };
    const double upRatio = bench::medianRatio(
        kRounds, [&] { return timed(oursUp, [&] { return f.oursUpload(); }); },
        [&] { return timed(plainUp, [&] { return f.plainUpload(); }); });
    const double downRatio = bench::medianRatio(
        kRounds, [&] { return timed(oursDown, [&] { return f.oursDownload(); }); },
        [&] { return timed(plainDown, [&] { return f.plainDownload(); }); });
    // One failed transfer on either side withholds all the figures, since its time would distort
    // them.
    if (!ok) {
        std::fprintf(stderr, "a transfer failed\n");
        return 1;
    }
    std::printf("upload: manager %.0f ms, plain %.0f ms per 64 MiB (medians)\n", bench::median(oursUp) * 1000,
                bench::median(plainUp) * 1000);
    // The median of the rounds' ratios, which need not equal the quotient of the medians above:
    // 300, 200 and 400 ms against 100, 100 and 200 ms give ratios 3, 2 and 2, so 2.00, while the
    // medians are 300 and 100.
    std::printf("ratio %.2f\n", upRatio);
    std::printf("download: manager %.0f ms, plain %.0f ms per 64 MiB (medians)\n", bench::median(oursDown) * 1000,
                bench::median(plainDown) * 1000);
    std::printf("ratio %.2f\n", downRatio);
    return 0;
}

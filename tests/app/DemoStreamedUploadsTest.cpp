// Uploads into the demo's kept e-disc go to the disk as they come: the bytes that came lie in the
// upload's unfinished copy while the rest is still on its way, every other request is answered
// meanwhile, the answer comes once the file and the index naming it are on the disk, and a body
// cut short leaves neither a file nor an entry, in this run or the next. One the demo will not
// keep stores nothing on its way; one the disk cannot take gives its room back at once, and
// leaves no file when the index cannot name it; one whose writer cannot start is refused.
#include "tests/app/RawHttpClient.h"
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/DemoUploadStore.h"
#include "tests/peer/EdiscService.h"
#include "tests/support/BlockedFile.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace app_test {
namespace {

const QString kUploadedPath = QStringLiteral("/me/file/user/film.bin");

class DemoStreamedUploadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        start();
        ASSERT_TRUE(signIn());
    }
    void start()
    {
        files.reset();
        edisc = std::make_unique<peer::EdiscService>(QStringLiteral("t"), QStringLiteral("5000001"));
        files = std::make_unique<peer::DemoKeptEdiscFiles>(root.path(), *edisc);
        files->takeKeptFiles();
    }
    bool signIn()
    {
        RawHttpClient client(edisc->baseURL());
        if (!client.connect())
            return false;
        client.send("PUT /signin HTTP/1.1\r\nHost: h\r\nAuthorization: IMToken t\r\nContent-Length: 0\r\n\r\n");
        const auto answer = client.answer();
        if (!answer || answer->status != 200)
            return false;
        const auto cookie = [&](const QByteArray& name) {
            const qsizetype at = answer->head.indexOf("Set-Cookie: " + name + '=');
            const qsizetype from = at + 13 + name.size();
            return at < 0 ? QByteArray() : answer->head.mid(from, answer->head.indexOf(';', from) - from);
        };
        session = "Cookie: rID=" + cookie("rID") + ";sessionId=" + cookie("sessionID")
                  + "\r\nX-qxed-security-token: " + answer->header("X-qxed-security-token") + "\r\nX-qxed-api-version: 6\r\n";
        return true;
    }
    QByteArray uploadHead(qint64 length) const
    {
        return "PUT " + kUploadedPath.toUtf8() + " HTTP/1.1\r\nHost: h\r\n" + session + "Content-Length: " + QByteArray::number(length)
               + "\r\n\r\n";
    }
    QDir filesFolder() const { return QDir(root.filePath(QStringLiteral("files"))); }
    // The bytes the unfinished copies of uploads hold now.
    qint64 unfinishedBytes() const
    {
        qint64 bytes = 0;
        for (const QFileInfo& file : filesFolder().entryInfoList({QStringLiteral(".upload.*")}, QDir::Files | QDir::Hidden))
            bytes += file.size();
        return bytes;
    }
    bool unfinishedCopyLeft() const { return unfinishedCopies() > 0; }
    QList<qint64> unfinishedSizes() const
    {
        QList<qint64> sizes;
        for (const QFileInfo& file : filesFolder().entryInfoList({QStringLiteral(".upload.*")}, QDir::Files | QDir::Hidden))
            sizes.append(file.size());
        return sizes;
    }
    qsizetype unfinishedCopies() const
    {
        return filesFolder().entryList({QStringLiteral(".upload.*")}, QDir::Files | QDir::Hidden).size();
    }
    QStringList filesNow() const { return filesFolder().entryList(QDir::Files | QDir::Hidden); }
    // A whole upload of `bytes` to `path`: its answer's status (0: none).
    int upload(const QString& path, const QByteArray& bytes)
    {
        RawHttpClient client(edisc->baseURL());
        if (!client.connect())
            return 0;
        client.send("PUT " + path.toUtf8() + " HTTP/1.1\r\nHost: h\r\n" + session + "Content-Length: "
                    + QByteArray::number(bytes.size()) + "\r\n\r\n" + bytes);
        const auto answer = client.answer();
        return answer ? answer->status : 0;
    }
    QByteArray index() const
    {
        QFile file(root.filePath(QStringLiteral("index.json")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    std::unique_ptr<peer::EdiscService> edisc;
    std::unique_ptr<peer::DemoKeptEdiscFiles> files;
    QByteArray session;
    // Beyond what the store holds waiting and what a connection reads at once.
    const QByteArray body = [] {
        QByteArray bytes(12 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131) >> 9);
        return bytes;
    }();
};

TEST_F(DemoStreamedUploadsTest, AnUploadGoesToTheDiskAsItComesWhileOthersAreAnsweredAndIsAnsweredOnceKept)
{
    RawHttpClient uploader(edisc->baseURL());
    ASSERT_TRUE(uploader.connect());
    const qsizetype half = body.size() / 2;
    uploader.send(uploadHead(body.size()) + body.left(half));
    // Most of what came is in the file already, with the rest held back by the client.
    ASSERT_TRUE(qxtest::runUntil([&] { return unfinishedBytes() >= half - (5 << 20); }));

    RawHttpClient other(edisc->baseURL());
    ASSERT_TRUE(other.connect());
    other.send("GET /me/quota/x HTTP/1.1\r\nHost: h\r\n" + session + "\r\n");
    const auto quota = other.answer();
    ASSERT_TRUE(quota);
    EXPECT_EQ(quota->status, 200);
    EXPECT_FALSE(uploader.hasAnswer());
    EXPECT_FALSE(edisc->nodes().contains(kUploadedPath));

    uploader.send(body.mid(half));
    const auto answer = uploader.answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 201);
    // Told only once the file is whole under its name and the index names it.
    const QString name = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    QFile stored(filesFolder().filePath(name));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll() == body);
    EXPECT_TRUE(index().contains(name.toLatin1()));
    EXPECT_TRUE(index().contains(kUploadedPath.toUtf8()));
    EXPECT_FALSE(unfinishedCopyLeft());

    // The same file, named, in the next run on the same root.
    uploader.abort();
    start();
    ASSERT_TRUE(edisc->nodes().contains(kUploadedPath));
    EXPECT_EQ(edisc->nodes().value(kUploadedPath).size(), body.size());
}

TEST_F(DemoStreamedUploadsTest, AnUploadCutShortLeavesNoFileAndNoEntryNowOrAfterARestart)
{
    const QStringList before = filesFolder().entryList(QDir::Files | QDir::Hidden);
    const QByteArray indexBefore = index();
    RawHttpClient uploader(edisc->baseURL());
    ASSERT_TRUE(uploader.connect());
    uploader.send(uploadHead(body.size()) + body.left(body.size() / 2));
    ASSERT_TRUE(qxtest::runUntil([&] { return unfinishedBytes() > 0; }));
    uploader.abort();

    ASSERT_TRUE(qxtest::runUntil([&] { return !unfinishedCopyLeft(); }));
    qxtest::drainEvents();
    EXPECT_EQ(filesFolder().entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_FALSE(edisc->nodes().contains(kUploadedPath));
    EXPECT_EQ(index(), indexBefore);

    start();
    EXPECT_FALSE(edisc->nodes().contains(kUploadedPath));
    EXPECT_EQ(filesFolder().entryList(QDir::Files | QDir::Hidden), before);
}

// Refused from its head alone (no session; beyond the quota), an upload is answered while most of
// its body is still to come and stores none of its bytes, where one sent beside it is on its way
// to the disk already.
TEST_F(DemoStreamedUploadsTest, AnUploadTheDemoWillNotKeepStoresNothingOnItsWay)
{
    const QByteArray small = body.left(4 << 20);
    const struct {
        const char* name;
        bool signedIn;
        int status;
    } cases[] = {{"no credentials", false, 401}, {"beyond the quota", true, 507}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Room for the small upload beside it, not for this one.
        edisc->setQuota(1000, 0, 1000 + small.size() + 1);
        const QStringList before = filesNow();
        RawHttpClient refused(edisc->baseURL());
        ASSERT_TRUE(refused.connect());
        const QByteArray credentials = c.signedIn ? session : QByteArray();
        refused.send("PUT " + kUploadedPath.toUtf8() + " HTTP/1.1\r\nHost: h\r\n" + credentials
                     + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(1 << 20));

        RawHttpClient beside(edisc->baseURL());
        ASSERT_TRUE(beside.connect());
        beside.send("PUT /me/file/user/small.bin HTTP/1.1\r\nHost: h\r\n" + session + "Content-Length: "
                    + QByteArray::number(small.size()) + "\r\n\r\n" + small.chopped(1));
        // All that came of it lies in its copy.
        ASSERT_TRUE(qxtest::runUntil([&] { return unfinishedSizes().contains(small.size() - 1); }));
        EXPECT_EQ(unfinishedCopies(), 1) << "only the upload beside it is being stored";

        // Answered with most of the body unsent: the client need not send the rest to hear it.
        const auto answer = refused.answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        EXPECT_TRUE(refused.closedByService());
        EXPECT_FALSE(edisc->nodes().contains(kUploadedPath));
        beside.abort();
        ASSERT_TRUE(qxtest::runUntil([&] { return !unfinishedCopyLeft(); }));
        EXPECT_EQ(filesNow(), before);
    }
}

// A disk that fills under an upload has its room back at once, while the rest of the body is
// still on its way; the upload is refused as the demo's (503), and the next one is kept.
TEST_F(DemoStreamedUploadsTest, AnUploadThatFillsTheDiskGivesItsRoomBackAtOnce)
{
    const QStringList before = filesNow();
    {
        const qxtest::FileSizeLimit full(1 << 20);
        RawHttpClient uploader(edisc->baseURL());
        ASSERT_TRUE(uploader.connect());
        uploader.send(uploadHead(body.size()) + body.left(body.size() / 2));
        ASSERT_TRUE(qxtest::runUntil([&] { return uploader.unsent() == 0; }));
        EXPECT_TRUE(qxtest::runUntil([&] { return !unfinishedCopyLeft(); })) << "gone before the body ends";
        EXPECT_FALSE(uploader.hasAnswer());
        uploader.send(body.mid(body.size() / 2));
        const auto answer = uploader.answer();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503);
    }
    EXPECT_EQ(filesNow(), before);
    EXPECT_EQ(upload(kUploadedPath, body.left(1000)), 201);
}

// An upload stored whole but refused because the index naming it cannot be written (a folder
// where the index is, as a full disk fails it) leaves no file behind, now or after a restart,
// and the next upload is kept once the index can be written.
TEST_F(DemoStreamedUploadsTest, AnUploadTheIndexCannotNameLeavesNoFile)
{
    const QStringList before = filesNow();
    const QString indexPath = root.filePath(QStringLiteral("index.json"));
    ASSERT_TRUE(qxtest::blockFile(indexPath));
    EXPECT_EQ(upload(kUploadedPath, body), 503);
    EXPECT_TRUE(qxtest::runUntil([&] { return filesNow() == before; })) << "its file is gone with its refusal";
    ASSERT_TRUE(qxtest::unblockFile(indexPath));
    start();
    EXPECT_EQ(filesNow(), before) << "after a restart";
    ASSERT_TRUE(signIn());
    EXPECT_EQ(upload(kUploadedPath, body), 201);
    EXPECT_TRUE(edisc->nodes().contains(kUploadedPath));
}

// An upload whose writer's thread cannot be started (a task limit) is refused (503), and the
// demo goes on: the next upload is kept.
TEST_F(DemoStreamedUploadsTest, AnUploadWhoseWriterCannotStartIsRefused)
{
    files->startWriter = [](const std::function<void()>&) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    EXPECT_EQ(upload(kUploadedPath, body), 503);
    EXPECT_FALSE(edisc->nodes().contains(kUploadedPath));
    files->startWriter = peer::DemoUploadStore::startThread;
    EXPECT_EQ(upload(kUploadedPath, body), 201);
}

} // namespace
} // namespace app_test

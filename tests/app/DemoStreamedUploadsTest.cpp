// Uploads into the demo's kept e-disc go to the disk as they come: the bytes that came lie in the
// upload's unfinished copy while the rest is still on its way, every other request is answered
// meanwhile, the answer comes once the file and the index naming it are on the disk, and a body
// cut short leaves neither a file nor an entry, in this run or the next.
#include "tests/app/RawHttpClient.h"
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/EdiscService.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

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
    bool unfinishedCopyLeft() const
    {
        return !filesFolder().entryList({QStringLiteral(".upload.*")}, QDir::Files | QDir::Hidden).isEmpty();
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

} // namespace
} // namespace app_test

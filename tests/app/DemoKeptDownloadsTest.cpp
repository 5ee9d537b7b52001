// Downloads of a kept e-disc file, read from the disk as they go out. One whose reader goes away
// (after the head, or mid-body) leaves nothing open behind it, so a long run of cut downloads
// runs no service out of descriptors; bytes changed on the disk after the run checked the file
// never arrive under its name: the connection ends short, and the demo says why.
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace app_test {
namespace {

const QString kPath = QStringLiteral("/me/file/user/film.bin");

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// The demo's e-disc in its second run on a data root: the file's bytes lie in a file of their
// own, read as they go out, and checked for this run by one whole download.
class DemoKeptDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        {
            peer::EdiscService first(QStringLiteral("t"), QStringLiteral("5000001"));
            peer::DemoKeptEdiscFiles files(root.path(), first);
            first.addFile(kPath, bytes);
            files.takeKeptFiles();
        }
        edisc = std::make_unique<peer::EdiscService>(QStringLiteral("t"), QStringLiteral("5000001"));
        files = std::make_unique<peer::DemoKeptEdiscFiles>(root.path(), *edisc);
        files->takeKeptFiles();
        ASSERT_TRUE(edisc->nodes().value(kPath).stored);
        edisc->restorePublicLink(QStringLiteral("1"), kPath);
        ASSERT_EQ(download().size(), bytes.size());
    }
    void TearDown() override
    {
        files.reset();
        edisc.reset();
    }
    // The public link's file read until `enough` bytes of the body came (all of it when
    // negative) or the connection ended; `meanwhile` runs once `at` bytes came. Then the reader
    // goes away at once. Gives the body's bytes that came.
    QByteArray download(qsizetype enough = -1, qsizetype at = -1, const std::function<void()>& meanwhile = {})
    {
        QSslSocket reader;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
        reader.setSslConfiguration(ssl);
        reader.setReadBufferSize(64 * 1024);
        reader.connectToHostEncrypted(edisc->baseURL().host(), quint16(edisc->baseURL().port()));
        if (!qxtest::runUntil([&] { return reader.isEncrypted(); }))
            return {};
        reader.write("GET /p/1 HTTP/1.1\r\nHost: " + edisc->baseURL().host().toUtf8() + "\r\n\r\n");
        QByteArray got;
        qsizetype head = -1;
        bool ran = false;
        (void)qxtest::runUntil([&] {
            got += reader.readAll();
            if (head < 0 && (head = got.indexOf("\r\n\r\n")) >= 0)
                head += 4;
            if (head < 0)
                return reader.state() == QAbstractSocket::UnconnectedState;
            const qsizetype body = got.size() - head;
            if (meanwhile && !ran && body >= at) {
                ran = true;
                meanwhile();
            }
            return body >= (enough >= 0 ? enough : bytes.size()) || reader.state() == QAbstractSocket::UnconnectedState;
        });
        reader.abort();
        return head < 0 ? QByteArray() : got.mid(head);
    }

    QTemporaryDir root;
    // Larger than the loopback's buffers take at once: a reader that stops reading holds the
    // stream in the middle.
    const QByteArray bytes = QByteArray(32 << 20, 'f');
    std::unique_ptr<peer::EdiscService> edisc;
    std::unique_ptr<peer::DemoKeptEdiscFiles> files;
};

TEST_F(DemoKeptDownloadsTest, ADownloadCutByItsReaderLeavesNoDescriptorOpen)
{
    qxtest::drainEvents();
    const qsizetype before = openDescriptors();
    const struct {
        const char* name;
        qsizetype enough;
    } cuts[] = {{"after the head", 0}, {"mid-body", 1 << 20}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        for (int i = 0; i < 10; ++i)
            ASSERT_GE(download(cut.enough).size(), cut.enough);
        EXPECT_TRUE(qxtest::runUntil([&] { return openDescriptors() <= before; }))
            << openDescriptors() - before << " descriptors more than before";
    }
    EXPECT_EQ(download(), bytes) << "the link still serves the whole file";
}

TEST_F(DemoKeptDownloadsTest, ABytesChangedOnTheDiskMidDownloadEndsTheConnectionShortWithALine)
{
    const QString stored = root.filePath(QStringLiteral("files/")
                                         + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    ASSERT_TRUE(QFile::exists(stored));
    const auto changeOneByte = [&] {
        QFile file(stored);
        const QDateTime modified = QFileInfo(stored).lastModified();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(bytes.size() - 1000));
        ASSERT_EQ(file.write("g"), 1);
        // Its size and date as they were: only its bytes tell.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    qxtest::ErrorCapture said;
    const QByteArray got = download(-1, 1 << 20, changeOneByte);
    EXPECT_LT(got.size(), bytes.size()) << "the connection ends short";
    EXPECT_TRUE(bytes.startsWith(got)) << "what came is the file's";
    EXPECT_EQ(said.text().count(QStringLiteral("is not the file it was")), 1);
}

// A spell of uploads the disk cannot take: each is refused, and the standard error says so once
// as it starts and once as an upload is stored again, not once for each refused.
TEST(DemoKeptUploadsTest, ASpellOfRefusedUploadsIsSaidOnceAsItStartsAndOnceAsItEnds)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    peer::EdiscService edisc(QStringLiteral("t"), QStringLiteral("5000001"));
    peer::DemoKeptEdiscFiles files(root.path(), edisc);
    files.takeKeptFiles();
    // Nothing can be written where the uploads go: a file stands where their folder was.
    const QString folder = root.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".held")));
    QFile standIn(folder);
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.close();

    qxtest::ErrorCapture said;
    int answered = 0;
    int stored = 0;
    const auto upload = [&](const QByteArray& body) {
        const auto store = edisc.storeUpload();
        store->write(body);
        store->finish();
        store->whenStored([&, store](std::shared_ptr<const peer::EdiscService::StoredBytes> bytes) {
            ++answered;
            stored += bytes ? 1 : 0;
        });
    };
    for (int i = 0; i < 5; ++i)
        upload("plik " + QByteArray::number(i));
    ASSERT_TRUE(qxtest::runUntil([&] { return answered == 5; }));
    EXPECT_EQ(stored, 0);
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".held"), folder));
    for (int i = 0; i < 2; ++i)
        upload("po przerwie " + QByteArray::number(i));
    ASSERT_TRUE(qxtest::runUntil([&] { return answered == 7; }));
    EXPECT_EQ(stored, 2);
    const QString lines = said.text();
    EXPECT_EQ(lines.count(QStringLiteral("qx-demo-server: ")), 2) << lines.toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("uploads are stored again")), 1) << lines.toStdString();
}

} // namespace
} // namespace app_test

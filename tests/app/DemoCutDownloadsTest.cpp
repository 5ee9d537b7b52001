// A download of a kept e-disc file whose reader goes away (after the head, or mid-body) leaves
// nothing open behind it: each file the demo opened for it is closed once the reader is gone, so
// a long run of cut downloads runs no service out of descriptors.
#include "tests/peer/DemoKeptEdiscFiles.h"
#include "tests/peer/EdiscService.h"
#include "tests/peer/TestCertificateAuthority.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <memory>

namespace app_test {
namespace {

const QString kPath = QStringLiteral("/me/file/user/film.bin");

qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

// The public link's file read until `enough` bytes came, whole when `enough` is negative; then
// the reader goes away at once. Whether that many came.
bool readThenGo(const peer::EdiscService& edisc, qsizetype enough)
{
    QSslSocket reader;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates({peer::TestCertificateAuthority::shared().caCertificate()});
    reader.setSslConfiguration(ssl);
    reader.setReadBufferSize(64 * 1024);
    reader.connectToHostEncrypted(edisc.baseURL().host(), quint16(edisc.baseURL().port()));
    if (!qxtest::runUntil([&] { return reader.isEncrypted(); }))
        return false;
    reader.write("GET /p/1 HTTP/1.1\r\nHost: " + edisc.baseURL().host().toUtf8() + "\r\n\r\n");
    QByteArray got;
    const auto came = [&] {
        got += reader.readAll();
        const qsizetype head = got.indexOf("\r\n\r\n");
        if (head < 0)
            return false;
        const qsizetype body = got.size() - head - 4;
        return enough >= 0 ? body >= enough : body >= qsizetype(edisc.nodes().value(kPath).size());
    };
    const bool ok = qxtest::runUntil(came);
    reader.abort();
    return ok;
}

TEST(DemoCutDownloadsTest, ADownloadCutByItsReaderLeavesNoDescriptorOpen)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Larger than the loopback's buffers take at once: a reader that stops reading holds the
    // stream in the middle.
    const QByteArray bytes(32 << 20, 'f');
    {
        peer::EdiscService edisc(QStringLiteral("t"), QStringLiteral("5000001"));
        peer::DemoKeptEdiscFiles files(root.path(), edisc);
        edisc.addFile(kPath, bytes);
        files.takeKeptFiles();
    }
    // Another run: the file's bytes lie in a file of their own, read as they go out.
    peer::EdiscService edisc(QStringLiteral("t"), QStringLiteral("5000001"));
    peer::DemoKeptEdiscFiles files(root.path(), edisc);
    files.takeKeptFiles();
    ASSERT_TRUE(edisc.nodes().value(kPath).stored);
    edisc.restorePublicLink(QStringLiteral("1"), kPath);
    // Read whole once: checked for this run.
    ASSERT_TRUE(readThenGo(edisc, -1));
    qxtest::drainEvents();
    const qsizetype before = openDescriptors();

    const struct {
        const char* name;
        qsizetype enough;
    } cuts[] = {{"after the head", 0}, {"mid-body", 1 << 20}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(readThenGo(edisc, cut.enough));
        EXPECT_TRUE(qxtest::runUntil([&] { return openDescriptors() <= before; }))
            << openDescriptors() - before << " descriptors more than before";
    }
    // The link still serves the whole file.
    EXPECT_TRUE(readThenGo(edisc, -1));
}

} // namespace
} // namespace app_test

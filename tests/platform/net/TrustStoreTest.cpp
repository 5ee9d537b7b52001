/*
 * Checks which additional CA certificates the trust functions take up and what TLS client
 * configuration results. One test runs a table of settings and environment values through the file
 * list, the loaded certificates and the configuration; the other rewrites a single file under an
 * unchanged path. Both work on state shared by the whole process, so they set the list of files
 * back to empty at their end.
 */
#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QDateTime>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trust_store_test {

TEST(TrustStoreTest, ExtraCAsComeFromTheSettingElseTheEnvironment)
{
    const QString caFile = peer::TestCertificateAuthority::shared().caFile();
    const QString otherFile = peer::TestCertificateAuthority::untrusted().caFile();
    struct Case {
        const char* name;
        QStringList setting;
        QByteArray environment;
        QStringList files;
    };
    // A non-empty setting wins outright: in the first case otherFile from the environment must not
    // appear. Without a setting the variable is split at its colons, in order. An unreadable path
    // stays in the list of files but adds no certificate, and the readable one after it still
    // loads.
    const std::vector<Case> cases = {
        {"setting", {caFile}, otherFile.toUtf8(), {caFile}},
        {"environment when unset", {}, (caFile + u':' + otherFile).toUtf8(), {caFile, otherFile}},
        {"neither", {}, QByteArray(), {}},
        {"unreadable file skipped", {QStringLiteral("/nonexistent/ca.pem"), caFile}, QByteArray(),
         {QStringLiteral("/nonexistent/ca.pem"), caFile}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("QX_EXTRA_CA_FILES", c.environment);
        net::trust::setExtraCAFiles(c.setting);
        EXPECT_EQ(net::trust::extraCAFiles(), c.files);
        const QList<QSslCertificate> extra = net::trust::extraCertificates();
        EXPECT_EQ(extra.contains(peer::TestCertificateAuthority::shared().caCertificate()), c.files.contains(caFile));
        const QSslConfiguration config = net::trust::clientConfiguration();
        EXPECT_EQ(config.peerVerifyMode(), QSslSocket::VerifyPeer);
        EXPECT_EQ(config.protocol(), QSsl::TlsV1_2OrLater);
        for (const QSslCertificate& cert : extra)
            EXPECT_TRUE(config.caCertificates().contains(cert));
    }
    qunsetenv("QX_EXTRA_CA_FILES");
    net::trust::setExtraCAFiles({});
}

TEST(TrustStoreTest, ACAFileChangedInPlaceIsReadAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ca.pem"));
    const auto writeCopyOf = [&](const QString& source, const QDateTime& modified) {
        QFile from(source);
        ASSERT_TRUE(from.open(QIODevice::ReadOnly));
        QFile to(path);
        ASSERT_TRUE(to.open(QIODevice::WriteOnly | QIODevice::Truncate));
        to.write(from.readAll());
        ASSERT_TRUE(to.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    const auto& trusted = peer::TestCertificateAuthority::shared();
    const auto& other = peer::TestCertificateAuthority::untrusted();
    net::trust::setExtraCAFiles({path});
    const QDateTime start = QDateTime::currentDateTimeUtc();

    writeCopyOf(trusted.caFile(), start);
    EXPECT_EQ(net::trust::extraCertificates(), QList<QSslCertificate>{trusted.caCertificate()});
    EXPECT_EQ(net::trust::extraCertificates(), QList<QSslCertificate>{trusted.caCertificate()}) << "asked again";

    // The two copies are stamped ten seconds apart, so the modification time differs however fast
    // the test runs. The path and the setting stay as they were.
    writeCopyOf(other.caFile(), start.addSecs(10));
    EXPECT_EQ(net::trust::extraCertificates(), QList<QSslCertificate>{other.caCertificate()});

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(net::trust::extraCertificates().isEmpty()) << "a removed file gives nothing";
    net::trust::setExtraCAFiles({});
}

} // namespace trust_store_test

#include "platform/net/TrustStore.h"
#include "tests/peer/TestCertificateAuthority.h"

#include <QSslSocket>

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

} // namespace trust_store_test

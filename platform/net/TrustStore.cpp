#include "platform/net/TrustStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <QFile>
#include <QSslSocket>

namespace net::trust {
namespace {

const QString kExtraCAFilesKey = QStringLiteral("net/extraCAFiles");

// Parsing the system store costs tens of milliseconds; it does not change while we run.
const QList<QSslCertificate>& systemCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

} // namespace

QStringList extraCAFiles()
{
    const auto defaults = fnd::UserDefaults::standardUserDefaults();
    if (defaults->objectForKey(kExtraCAFilesKey).isValid())
        return defaults->stringArrayForKey(kExtraCAFilesKey);
    return qEnvironmentVariable("QX_EXTRA_CA_FILES").split(u':', Qt::SkipEmptyParts);
}

void setExtraCAFiles(const QStringList& files)
{
    const auto defaults = fnd::UserDefaults::standardUserDefaults();
    if (files.isEmpty())
        defaults->removeObjectForKey(kExtraCAFilesKey);
    else
        defaults->setObjectForKey(files, kExtraCAFilesKey);
}

QList<QSslCertificate> extraCertificates()
{
    QList<QSslCertificate> result;
    for (const QString& path : extraCAFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcQXNet) << "extra CA file cannot be read:" << path;
            continue;
        }
        const QList<QSslCertificate> found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (found.isEmpty())
            qCWarning(lcQXNet) << "extra CA file holds no PEM certificate:" << path;
        result += found;
    }
    return result;
}

QSslConfiguration clientConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setCaCertificates(systemCertificates() + extraCertificates());
    return config;
}

} // namespace net::trust

#include "platform/net/TrustStore.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSslSocket>

#include <mutex>
#include <optional>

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

namespace {

// What a CA file held when it was last read, and how the file looked then.
struct ReadCAFile {
    qint64 size = -1;
    QDateTime modified;
    QDateTime changed;
    QList<QSslCertificate> certificates;
};

// Parsing a PEM file costs milliseconds, and every HTTPS request asks: a file is read again
// only when its size or times show it changed.
QList<QSslCertificate> certificatesOfFile(const QString& path)
{
    static std::mutex mutex;
    static QHash<QString, ReadCAFile> read;
    const QFileInfo info(path);
    std::lock_guard lock(mutex);
    if (info.exists()) {
        const auto known = read.constFind(path);
        if (known != read.cend() && known->size == info.size() && known->modified == info.lastModified()
            && known->changed == info.metadataChangeTime())
            return known->certificates;
    }
    read.remove(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcQXNet) << "extra CA file cannot be read:" << path;
        return {};
    }
    const QList<QSslCertificate> found = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (found.isEmpty())
        qCWarning(lcQXNet) << "extra CA file holds no PEM certificate:" << path;
    read.insert(path, {info.size(), info.lastModified(), info.metadataChangeTime(), found});
    return found;
}

} // namespace

QList<QSslCertificate> extraCertificates()
{
    QList<QSslCertificate> result;
    for (const QString& path : extraCAFiles())
        result += certificatesOfFile(path);
    return result;
}

QList<QSslCertificate> trustedCertificates()
{
    return systemCertificates() + extraCertificates();
}

QSslConfiguration clientConfiguration()
{
    // Made again only when the extra CAs changed: joining the system's hundreds of CAs into a
    // new configuration showed in every HTTPS request's start.
    static std::mutex mutex;
    static QList<QSslCertificate> madeWithExtra;
    static std::optional<QSslConfiguration> made;
    QList<QSslCertificate> extra = extraCertificates();
    std::lock_guard lock(mutex);
    if (!made || extra != madeWithExtra) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(QSsl::TlsV1_2OrLater);
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Without extra CAs the system's roots are looked up as a chain needs them; naming any CA
        // turns that lookup off, so only then is the whole system store read and joined (at
        // start-up it cost more CPU than the rest of the first screen).
        if (!extra.isEmpty())
            config.setCaCertificates(systemCertificates() + extra);
        made = config;
        madeWithExtra = std::move(extra);
    }
    return *made;
}

} // namespace net::trust

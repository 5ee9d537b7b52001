/*
 * Turns an application name, its bytes and a data version into a status object. A maker registered
 * for the name gets the first try, and a plain base object is made when there is none or it
 * returns null. The makers sit in one process-wide table behind a mutex, while the type number
 * comes from a fixed list of names and does not depend on what is registered.
 */
#include "protocol/QXExtendedStatus.h"

#include "protocol/QXStrictUtf8.h"

#include <QHash>

#include <mutex>

namespace {

std::mutex& extendedStatusMakersMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QString, QXExtendedStatus::Maker>& extendedStatusMakers()
{
    // Built on first use, so a registration made during static initialisation finds a constructed
    // table. Hold the mutex for as long as the returned reference is used.
    static QHash<QString, QXExtendedStatus::Maker> makers;
    return makers;
}

} // namespace

int QXExtendedStatus::convertNameToType(const QString& applicationName)
{
    static const std::pair<const char*, int> kTypes[] = {
        {"Gift", kApplicationTypeGift},   {"avatar", kApplicationTypeAvatar},
        {"bot", kApplicationTypeBot},     {"botCaps", kApplicationTypeBotCaps},
        {"edisc", kApplicationTypeEdisc}, {"pubdir", kApplicationTypePublicDirectory},
    };
    for (const auto& [name, type] : kTypes)
        if (applicationName == QLatin1String(name))
            return type;
    return kApplicationTypeOther;
}

bool QXExtendedStatus::isHandledExtendedStatusForApplicationName(const QString& applicationName)
{
    return convertNameToType(applicationName) != kApplicationTypeOther;
}

std::shared_ptr<QXExtendedStatus> QXExtendedStatus::createExtendedStatusWithApplicationNameDataAndDataVersion(
    const QString& applicationName, const QByteArray& applicationData, quint32 applicationDataVersion)
{
    Maker maker;
    {
        // The maker is copied out and called after the lock is released: std::mutex is not
        // recursive, so a maker that registered or created a status under it would deadlock.
        std::lock_guard lock(extendedStatusMakersMutex());
        maker = extendedStatusMakers().value(applicationName);
    }
    if (maker) {
        if (auto status = maker(applicationName, applicationData, applicationDataVersion))
            return status;
    }
    return std::make_shared<QXExtendedStatus>(applicationName, applicationData, applicationDataVersion);
}

void QXExtendedStatus::registerMakerForApplicationName(const QString& applicationName, Maker maker)
{
    std::lock_guard lock(extendedStatusMakersMutex());
    if (maker)
        extendedStatusMakers().insert(applicationName, std::move(maker));
    else
        extendedStatusMakers().remove(applicationName);
}

// Members are initialised in declaration order, so the text and the type are derived from the
// stored members; the parameters have been moved from by then.
QXExtendedStatus::QXExtendedStatus(QString applicationName, QByteArray applicationData, quint32 applicationDataVersion)
    : applicationName_(std::move(applicationName)),
      applicationData_(std::move(applicationData)),
      applicationDataVersion_(applicationDataVersion),
      applicationDataAsString_(qxStrictUtf8Text(applicationData_)),
      applicationType_(convertNameToType(applicationName_))
{
}

/*
 * Ties application names to the classes that read their data, and gives those classes a shared
 * JSON reader. registerKinds hands the factory in QXExtendedStatus one maker per name;
 * jsonObjectOfData can then be called by a kind while it is being constructed, as
 * QXEdiscExtendedStatus does.
 */
#include "modules/status/QXExtendedStatusKinds.h"

#include "modules/status/QXAvatarExtendedStatus.h"
#include "modules/status/QXBotCapsExtendedStatus.h"
#include "modules/status/QXBotExtendedStatus.h"
#include "modules/status/QXEdiscExtendedStatus.h"
#include "modules/status/QXPublicDirectoryExtendedStatus.h"

#include <QJsonDocument>

namespace {

// Kind must derive from QXExtendedStatus and have a constructor taking name, data and version in
// this order. The maker captures nothing, so it can be kept for as long as the factory likes.
template <class Kind>
QXExtendedStatus::Maker extendedStatusMakerOf()
{
    return [](const QString& name, const QByteArray& data, quint32 version) -> std::shared_ptr<QXExtendedStatus> {
        return std::make_shared<Kind>(name, data, version);
    };
}

} // namespace

void QXExtendedStatusKinds::registerKinds()
{
    QXExtendedStatus::registerMakerForApplicationName(QStringLiteral("avatar"), extendedStatusMakerOf<QXAvatarExtendedStatus>());
    QXExtendedStatus::registerMakerForApplicationName(QStringLiteral("bot"), extendedStatusMakerOf<QXBotExtendedStatus>());
    QXExtendedStatus::registerMakerForApplicationName(QStringLiteral("botCaps"), extendedStatusMakerOf<QXBotCapsExtendedStatus>());
    QXExtendedStatus::registerMakerForApplicationName(QStringLiteral("edisc"), extendedStatusMakerOf<QXEdiscExtendedStatus>());
    QXExtendedStatus::registerMakerForApplicationName(QStringLiteral("pubdir"),
                                                      extendedStatusMakerOf<QXPublicDirectoryExtendedStatus>());
}

std::optional<QJsonObject> QXExtendedStatusKinds::jsonObjectOfData(const QXExtendedStatus& status)
{
    // Text that is not UTF-8 gives nothing, whatever the bytes would parse as.
    if (status.applicationDataAsString().isNull())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(status.applicationData(), &error);
    // Valid JSON is not enough: "[1]" parses without error but is an array, so it gives nothing,
    // as does text that breaks off.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

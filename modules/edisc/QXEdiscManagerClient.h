#pragma once

#include "modules/edisc/QXEdiscPath.h"

#include "platform/foundation/Error.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The one screen the e-disc manager reports to. Statuses are those of QXEdiscAPIResult, with
// the manager's own 7 (a paste with an empty clipboard) and 10 (a blank folder name).
class QXEdiscManagerClient {
public:
    virtual ~QXEdiscManagerClient() = default;

    virtual void fileListChanged(const std::optional<fnd::Error>&) {}
    virtual void fileDownloadedWithError(const QVariantMap&, const std::optional<fnd::Error>&) {}
    // The low 32 bits of the bytes so far and of the total.
    virtual void fileDownloadProgressContentLength(qint32, qint32) {}
    virtual void fileSentWithResult(const QString&, const QVariant&) {}
    virtual void quotaChanged() {}
    virtual void fileUploaded(const std::optional<fnd::Error>&) {}
    virtual void fileRenamedToFileWithResult(const QVariantMap&, const QVariantMap&, int) {}
    virtual void fileDeletedWithResult(const QVariantMap&, int) {}
    virtual void folderCreatedWithResult(const QVariantMap&, int) {}
    virtual void fileMetadataReceived(const QVariantMap&) {}
    virtual void publinkReceived(const QVariantMap&) {}

    // Optional: a client that leaves these false is not told of moves and copies.
    virtual bool respondsToFileAtPathMovedWithResult() const { return false; }
    virtual void fileAtPathMovedWithResult(const std::optional<QXEdiscPath>&, int) {}
    virtual bool respondsToFileAtPathCopiedWithResult() const { return false; }
    virtual void fileAtPathCopiedWithResult(const std::optional<QXEdiscPath>&, int) {}
};

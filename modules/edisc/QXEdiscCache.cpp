#include "modules/edisc/QXEdiscCache.h"

#include "platform/foundation/Paths.h"

#include <QDir>
#include <QFile>

QXEdiscCache::QXEdiscCache(const QString& qxId)
{
    const QString folder = fnd::paths::safeFileName(qxId);
    root_ = fnd::paths::library() + QStringLiteral("/edisc/") + (folder.isEmpty() ? QStringLiteral("anonymous") : folder);
}

QString QXEdiscCache::temporaryFolder() const
{
    return fnd::paths::ensureFolder(root_ + QStringLiteral("/tmp"));
}

QString QXEdiscCache::saveFileAtPathToTemporaryCacheWithName(const QString& path, const QString& name) const
{
    const QString copy = fnd::paths::safeChildPath(temporaryFolder(), name);
    if (copy.isEmpty() || !QFile::exists(path))
        return {};
    QFile::remove(copy);
    return QFile::copy(path, copy) ? copy : QString();
}

void QXEdiscCache::removeTemporaryCachedFileWithName(const QString& name) const
{
    const QString copy = fnd::paths::safeChildPath(temporaryFolder(), name);
    if (!copy.isEmpty())
        QFile::remove(copy);
}

void QXEdiscCache::clearTemporaryCache() const
{
    QDir(temporaryFolder()).removeRecursively();
}

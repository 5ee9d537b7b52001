/*
 * Checks for, deletes and renames a store's main file along with its journal companions. moveAside
 * picks a free name and leaves the work to move, and failures come back as an error that carries
 * the path concerned. Success is judged by the main file alone. No connection may have the store
 * open meanwhile, because SQLite finds the journal by the file's path.
 */
#include "platform/store/StoreFiles.h"

#include "platform/store/Errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace store {

namespace {

const char* const kCompanions[] = {"-wal", "-shm"};

} // namespace

bool StoreFiles::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

std::optional<fnd::Error> StoreFiles::remove(const QString& path)
{
    // The companions go first, so an interruption cannot leave a journal behind without its store.
    // For a missing companion QFile::remove just returns false.
    for (const char* suffix : kCompanions)
        QFile::remove(path + QLatin1String(suffix));
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return makeError(ErrorCode::PersistentStoreOperation, QStringLiteral("Could not remove the store file."),
                         {{kFilePathKey, path}});
    return std::nullopt;
}

std::optional<fnd::Error> StoreFiles::move(const QString& from, const QString& to)
{
    if (!QFileInfo::exists(from))
        return makeError(ErrorCode::FileReadNoSuchFile, QStringLiteral("There is no store file to move."),
                         {{kFilePathKey, from}});
    if (QFileInfo::exists(to))
        return makeError(ErrorCode::PersistentStoreOperation, QStringLiteral("The destination of the move exists."),
                         {{kFilePathKey, to}});
    // The main file moves first: if this fails, the companions still lie beside it and the store
    // is unchanged.
    if (!QFile::rename(from, to))
        return makeError(ErrorCode::PersistentStoreOperation, QStringLiteral("Could not move the store file."),
                         {{kFilePathKey, from}});
    for (const char* suffix : kCompanions) {
        const QString companion = from + QLatin1String(suffix);
        if (QFileInfo::exists(companion)) {
            // QFile::rename does not overwrite, so a leftover companion at the destination has to
            // go first.
            QFile::remove(to + QLatin1String(suffix));
            QFile::rename(companion, to + QLatin1String(suffix));
        }
    }
    return std::nullopt;
}

QString StoreFiles::moveAside(const QString& path)
{
    const QString base = path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // Names are tried as base, base-2, base-3 and so on, which separates stores set aside within
    // the same second.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // A returned error means failure here, hence the empty path.
    if (move(path, target))
        return {};
    return target;
}

} // namespace store

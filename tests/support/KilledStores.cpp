/*
 * Copies stores and journals beside themselves when constructed, and leave() swaps the copies in
 * for the live files. The renames use the copies up, so leave() is for one call: a second would
 * only delete the stores.
 */
#include "tests/support/KilledStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qxtest {

namespace {

const QString kCopy = QStringLiteral(".killed");
const QString kJournal = QStringLiteral("-wal");

} // namespace

KilledStores::KilledStores(const QString& folder) : folder_(folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.db")}, QDir::Files)) {
        const QString path = dir.filePath(name);
        for (const QString& file : {path, path + kJournal}) {
            // QFile::copy() does not overwrite, so a copy left from before would otherwise be
            // taken for the present state.
            QFile::remove(file + kCopy);
            if (QFileInfo(file).size() > 0)
                QFile::copy(file, file + kCopy);
        }
        stores_ << path;
    }
}

bool KilledStores::leave()
{
    bool all = true;
    for (const QString& path : std::as_const(stores_)) {
        for (const QString& file : {path, path + kJournal, path + QStringLiteral("-shm")})
            QFile::remove(file);
        for (const QString& file : {path, path + kJournal}) {
            // The rename stands left of `&&`, so one failure does not keep the remaining files
            // from being put back.
            if (QFileInfo::exists(file + kCopy))
                all = QFile::rename(file + kCopy, file) && all;
        }
    }
    return all;
}

QStringList KilledStores::journalled() const
{
    QStringList names;
    for (const QString& path : stores_) {
        if (QFileInfo::exists(path + kJournal + kCopy) || QFileInfo(path + kJournal).size() > 0)
            names << QFileInfo(path).fileName();
    }
    return names;
}

} // namespace qxtest

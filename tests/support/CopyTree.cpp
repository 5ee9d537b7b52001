/*
 * Copies a folder by calling itself for each subfolder, and stops at the first failure, leaving
 * what was copied so far.
 */
#include "tests/support/CopyTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qxtest {

bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    for (const QFileInfo& item : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(item.fileName());
        // QFile::copy does not overwrite, so a file already at the target fails the copy.
        if (item.isDir() ? !copyTree(item.filePath(), target) : !QFile::copy(item.filePath(), target))
            return false;
    }
    return true;
}

} // namespace qxtest

/*
 * Swaps a file for an empty folder of the same name and back, its content waiting beside it under
 * a .held name.
 */
#include "tests/support/BlockedFile.h"

#include <QDir>
#include <QFile>

namespace qxtest {

namespace {

QString heldPath(const QString& path)
{
    return path + QStringLiteral(".held");
}

} // namespace

bool blockFile(const QString& path)
{
    return (!QFile::exists(path) || QFile::rename(path, heldPath(path))) && QDir().mkdir(path);
}

bool unblockFile(const QString& path)
{
    // The folder goes first, because QFile::rename does not replace what already stands at the
    // target.
    return QDir().rmdir(path) && (!QFile::exists(heldPath(path)) || QFile::rename(heldPath(path), path));
}

} // namespace qxtest

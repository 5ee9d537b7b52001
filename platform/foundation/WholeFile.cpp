#include "platform/foundation/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

// The longest name a folder takes (NAME_MAX on the usual file systems) less the temporary suffix.
constexpr qsizetype kNameRoom = 255 - 7;

QString describe(const char* step, const QString& path, int code)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(step), path, QString::fromLocal8Bit(std::strerror(code)));
}

void tell(QString* error, const QString& what)
{
    if (error)
        *error = what;
}

// write() may take fewer bytes than asked (a signal, a nearly full disk); only all of them count.
bool writeAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

// The folder's entry of a renamed file reaches the disk only with the folder itself.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool WholeFile::write(const QString& path, const QByteArray& data, QString* error, unsigned newFileMode,
                      Durability durability)
{
    const bool synced = durability == Durability::Synced;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        tell(error, QStringLiteral("cannot make the folder %1").arg(folder));
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // Named after the file, cut so that the suffix still fits a name of the longest length a
    // folder takes.
    QByteArray temporary = QFile::encodeName(folder) + '/' + QFile::encodeName(info.fileName()).left(kNameRoom) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        tell(error, describe("cannot write beside", path, errno));
        return false;
    }
    struct stat existing {};
    const mode_t mode = ::stat(target.constData(), &existing) == 0 ? (existing.st_mode & 07777)
                                                                    : static_cast<mode_t>(newFileMode & 07777);
    const char* failedStep = nullptr;
    if (::fchmod(fd, mode) != 0)
        failedStep = "cannot set the permissions of";
    else if (!writeAll(fd, data))
        failedStep = "cannot write";
    else if (synced && ::fsync(fd) != 0)
        failedStep = "cannot flush";
    if (failedStep) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        tell(error, describe(failedStep, path, code));
        return false;
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        tell(error, describe("cannot close", path, code));
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temporary.constData());
        tell(error, describe("cannot replace", path, code));
        return false;
    }
    if (synced)
        syncFolder(QFile::encodeName(folder));
    return true;
}

bool WholeFile::append(const QString& path, const QByteArray& data, QString* error, unsigned newFileMode,
                       Durability durability)
{
    const bool synced = durability == Durability::Synced;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        tell(error, QStringLiteral("cannot make the folder %1").arg(info.absolutePath()));
        return false;
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // A file this call makes is taken away again when nothing could be added to it: it was
    // not there before.
    bool made = true;
    int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        tell(error, describe("cannot open", path, errno));
        return false;
    }
    // The end is taken once and written at explicitly (not O_APPEND), so a failed write can be
    // cut back to exactly where the file ended.
    const off_t end = ::lseek(fd, 0, SEEK_END);
    const char* failedStep = nullptr;
    if (made && ::fchmod(fd, static_cast<mode_t>(newFileMode & 07777)) != 0)
        failedStep = "cannot set the permissions of";
    else if (end < 0)
        failedStep = "cannot find the end of";
    else if (!writeAll(fd, data))
        failedStep = "cannot write";
    else if (synced && ::fdatasync(fd) != 0)
        failedStep = "cannot flush";
    if (failedStep) {
        const int code = errno;
        if (made)
            ::unlink(target.constData());
        else if (end >= 0 && ::ftruncate(fd, end) == 0 && synced)
            ::fdatasync(fd);
        ::close(fd);
        tell(error, describe(failedStep, path, code));
        return false;
    }
    if (::close(fd) != 0) {
        tell(error, describe("cannot close", path, errno));
        return false;
    }
    return true;
}

bool WholeFile::syncWrittenUnder(const QString& folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        tell(error, describe("cannot open", folder, errno));
        return false;
    }
    // One sync of the whole file system: the batch's files are written out together and their
    // entries committed once, where a sync per file waits for the disk each time.
    const bool synced = ::syncfs(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (!synced)
        tell(error, describe("cannot flush", folder, code));
    return synced;
}

} // namespace fnd

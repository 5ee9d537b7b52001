#include "platform/foundation/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnd {

namespace {

// The copy a write fills before it renames it over the file: ".<file>.XXXXXX.unfinished", hidden,
// and named so that nobody's file, nor another program's temporary (".org.app.XXXXXX"), is taken
// for one. A name a folder's user or a peer would give is never of that shape by chance.
constexpr char kUnfinishedPrefix = '.';
constexpr char kUnfinishedSuffix[] = ".unfinished";
constexpr qsizetype kUnfinishedSuffixSize = sizeof kUnfinishedSuffix - 1;
// mkostemps() fills these with letters and digits.
constexpr qsizetype kRandomSize = 6;
// The longest name a folder takes (NAME_MAX on the usual file systems) less what the copy's name
// adds to the file's.
constexpr qsizetype kNameRoom = 255 - 1 - (1 + kRandomSize) - kUnfinishedSuffixSize;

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

bool isUnfinishedName(const char* name)
{
    const std::size_t size = std::strlen(name);
    const std::size_t ending = 1 + kRandomSize + kUnfinishedSuffixSize;
    // At least one character of the file's own name.
    if (size < 1 + 1 + ending || name[0] != kUnfinishedPrefix)
        return false;
    if (std::memcmp(name + size - kUnfinishedSuffixSize, kUnfinishedSuffix, kUnfinishedSuffixSize) != 0)
        return false;
    const char* random = name + size - ending;
    if (random[0] != '.')
        return false;
    for (qsizetype i = 1; i <= kRandomSize; ++i) {
        const char c = random[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// An unfinished copy in `folder` whose write has ended: its writer holds it locked to its end
// (the kernel lets go of the lock of a process that is gone). Taken only while locked here and
// only when the name still leads to the copy that was looked at.
bool removeUnheld(int folder, const char* name)
{
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino)
        removed = ::unlinkat(folder, name, 0) == 0;
    ::close(fd);
    return removed;
}

// The folder open at `fd`, which this takes over, and the folders below it on its file system;
// links to folders are not followed and mounts are not entered, so nothing outside is reached
// and no loop is walked.
int removeLeftoversBelow(int fd, dev_t device)
{
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return 0;
    }
    const int folder = ::dirfd(listing);
    int removed = 0;
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            below.emplace_back(name);
        else if (type == DT_REG && isUnfinishedName(name) && removeUnheld(folder, name))
            ++removed;
    }
    for (const std::string& name : below) {
        const int child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        struct stat info {};
        if (::fstat(child, &info) == 0 && info.st_dev == device)
            removed += removeLeftoversBelow(child, device);
        else
            ::close(child);
    }
    ::closedir(listing);
    return removed;
}

// Holds the copy a write fills locked from its making until the write has renamed it or given it
// up, past the close of the descriptor it was written through (whose errors count), so that
// removeLeftovers() in another process leaves it be. The kernel lets go of the lock with the
// process, however it ends.
class CopyLock {
public:
    explicit CopyLock(int fd) : fd_(::fcntl(fd, F_DUPFD_CLOEXEC, 0))
    {
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    ~CopyLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;

private:
    int fd_;
};

// The folder's entry of a renamed file reaches the disk only with the folder itself.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The folder a file goes in, made with those above it when a write finds it missing (only then:
// a write into a folder that is there asks nothing more of the file system).
bool makeFolder(const QString& folder, QString* error)
{
    if (QDir().mkpath(folder))
        return true;
    tell(error, QStringLiteral("cannot make the folder %1").arg(folder));
    return false;
}

} // namespace

bool WholeFile::write(const QString& path, const QByteArray& data, QString* error, unsigned newFileMode,
                      Durability durability)
{
    const bool synced = durability == Durability::Synced;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // Named after the file, cut so that what the name adds still fits a name of the longest
    // length a folder takes.
    const QByteArray pattern = QFile::encodeName(folder) + '/' + kUnfinishedPrefix
                               + QFile::encodeName(info.fileName()).left(kNameRoom) + '.'
                               + QByteArray(kRandomSize, 'X') + kUnfinishedSuffix;
    QByteArray temporary = pattern;
    int fd = ::mkostemps(temporary.data(), int(kUnfinishedSuffixSize), O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!makeFolder(folder, error))
            return false;
        temporary = pattern;
        fd = ::mkostemps(temporary.data(), int(kUnfinishedSuffixSize), O_CLOEXEC);
    }
    if (fd < 0) {
        tell(error, describe("cannot write beside", path, errno));
        return false;
    }
    const CopyLock held(fd);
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

int WholeFile::removeLeftovers(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return 0;
    }
    return removeLeftoversBelow(fd, info.st_dev);
}

bool WholeFile::append(const QString& path, const QByteArray& data, QString* error, unsigned newFileMode,
                       Durability durability)
{
    const bool synced = durability == Durability::Synced;
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    // A file this call makes is taken away again when nothing could be added to it: it was
    // not there before. Most appends go to a file that is there, so that is tried first.
    bool made = false;
    int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!makeFolder(info.absolutePath(), error))
            return false;
        made = true;
        fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) {
            // Made by another writer meanwhile: added to as one that was there.
            made = false;
            fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
        }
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

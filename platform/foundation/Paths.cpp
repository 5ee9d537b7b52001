#include "platform/foundation/Paths.h"

#include "platform/foundation/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QStandardPaths>

#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fnd::paths {

namespace {

// The root's folders of what the client keeps.
const QString kDocuments = QStringLiteral("/Documents");
const QString kLibrary = QStringLiteral("/Library");
const QString kTemporary = QStringLiteral("/tmp");
const QString kPictures = QStringLiteral("/Pictures");

std::mutex& rootMutex()
{
    static std::mutex m;
    return m;
}

QString& rootOverride()
{
    static QString root;
    return root;
}

} // namespace

void setDataRoot(const QString& root)
{
    std::lock_guard lock(rootMutex());
    // An empty root would resolve to the working directory; it clears the override instead.
    rootOverride() = root.isEmpty() ? QString() : QDir::cleanPath(QDir(root).absolutePath());
}

void initFromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (const auto root = commandLine::flagValue(arguments, i, QLatin1String("--data-root"))) {
            // A flag without its folder, which the client refuses at start, changes nothing: the
            // flag after it is no folder name.
            if (!root->isEmpty())
                setDataRoot(*root);
            return;
        }
    }
}

QString dataRoot()
{
    {
        std::lock_guard lock(rootMutex());
        if (!rootOverride().isEmpty())
            return rootOverride();
    }
    const QString env = qEnvironmentVariable("QX_DATA_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString ensureFolder(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

QString documents() { return ensureFolder(dataRoot() + kDocuments); }
QString library() { return ensureFolder(dataRoot() + kLibrary); }
QString caches() { return ensureFolder(dataRoot() + kLibrary + QStringLiteral("/Caches")); }
QString temporary() { return ensureFolder(dataRoot() + kTemporary); }
QString pictures() { return ensureFolder(dataRoot() + kPictures); }

QStringList keptFolders()
{
    const QString root = dataRoot();
    return {root + kDocuments, root + kLibrary, root + kTemporary, root + kPictures};
}

QString safeFileName(const QString& untrusted)
{
    // Keep only the last component: a peer's "../../x" or "a\\b" names the file "x" or "b".
    QString name = untrusted;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    clean.reserve(name.size());
    for (QChar c : name) {
        // C0 and C1 controls, and format characters such as the right-to-left override that
        // would make a name read differently from what it is.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        clean.append(c);
    }
    clean = clean.trimmed();
    if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String(".."))
        return {};
    // File systems limit a name to 255 bytes.
    while (clean.toUtf8().size() > 255)
        clean.chop(clean.size() >= 2 && clean.back().isLowSurrogate() ? 2 : 1);
    return clean;
}

QString safeChildPath(const QString& folder, const QString& untrusted)
{
    const QString name = safeFileName(untrusted);
    if (name.isEmpty())
        return {};
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

std::unique_ptr<QFile> createFreshFile(QString& path)
{
    if (path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return nullptr;
    const QFileInfo requested(path);
    const QString safe = safeChildPath(requested.path(), requested.fileName());
    if (safe.isEmpty())
        return nullptr;
    const QByteArray native = QFile::encodeName(safe);
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return nullptr;
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    path = safe;
    return file;
}

} // namespace fnd::paths

/*
 * Sorts local files into pictures, text, audio and programs by MIME type, and saves copies of
 * pictures into an album folder. The classifying functions share one MIME database and test either
 * the type's name or its ancestry. Saving decodes the picture and encodes it afresh, so the copy
 * is not the original's bytes. The one piece of changeable state, the folder override, sits behind
 * a mutex in `hooks()`.
 */
#include "platform/ui/DocumentInteraction.h"

#include "platform/foundation/WholeFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QMimeType>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

namespace ui::documents {

namespace {

struct Hooks {
    QMutex mutex;
    QString picturesFolder;
};

Hooks& hooks()
{
    static Hooks instance;
    return instance;
}

QMimeType mimeTypeOf(const QString& path)
{
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path, QMimeDatabase::MatchDefault);
}

bool inheritsAny(const QMimeType& type, const QStringList& names)
{
    for (const QString& name : names)
        if (type.inherits(name))
            return true;
    return false;
}

} // namespace

PreviewKind previewKindForFile(const QString& path)
{
    const QMimeType type = mimeTypeOf(path);
    // An image type alone is not enough: the reader must also recognise the data. An image it
    // cannot read goes on to the text test.
    if (type.name().startsWith(QStringLiteral("image/")) && !QImageReader(path).format().isEmpty())
        return PreviewKind::Picture;
    // Scripts usually descend from `text/plain`, so without the second condition they would be
    // previewed as text.
    if (type.inherits(QStringLiteral("text/plain")) && !isProgramFile(path))
        return PreviewKind::Text;
    return PreviewKind::Other;
}

bool isAudioFile(const QString& path)
{
    return mimeTypeOf(path).name().startsWith(QStringLiteral("audio/"));
}

bool isProgramFile(const QString& path)
{
    static const QStringList programs = {
        QStringLiteral("application/x-executable"),     QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"), QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),     QStringLiteral("application/x-msi"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-ms-shortcut"),    QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/x-perl"),           QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),               QStringLiteral("application/x-ruby"),
        QStringLiteral("application/javascript"),       QStringLiteral("text/javascript"),
        QStringLiteral("application/x-php"),            QStringLiteral("application/x-csh"),
        QStringLiteral("application/x-executable-script"), QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-deb"),            QStringLiteral("application/x-rpm"),
        QStringLiteral("application/x-bat"),            QStringLiteral("text/x-tcl"),
        QStringLiteral("application/x-powershell"),     QStringLiteral("text/x-lua"),
    };
    // Matched through inheritance, so a type derived from a listed one counts as a program too.
    return inheritsAny(mimeTypeOf(path), programs);
}

bool savePictureToAlbum(const QString& path, QString* savedPath)
{
    QImageReader reader(path);
    // Must be set before `read()`: the stored orientation is then applied to the pixels
    // themselves, and the re-encoded copy stands upright.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    QString folder;
    {
        // The lock covers only the copying of the path; the slower file work below runs without
        // it.
        QMutexLocker lock(&hooks().mutex);
        folder = hooks().picturesFolder;
    }
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // PNG stays PNG and every other format becomes JPEG, so a GIF is saved with the suffix jpg.
    const QString suffix = format == "png" ? QStringLiteral("png") : QStringLiteral("jpg");
    const QString stem = QStringLiteral("QX_%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString target = QDir(folder).filePath(stem + QLatin1Char('.') + suffix);
    // Names count to the second, so a second picture saved in the same second collides: after
    // `QX_20240305_141502.jpg` come `QX_20240305_141502_2.jpg` and then `_3`.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(suffix));
    // Encoded first and written whole: a full disk must not leave a cut picture reported as saved.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, suffix == QStringLiteral("png") ? "PNG" : "JPG", 95))
        return false;
    if (!fnd::WholeFile::write(target, encoded, nullptr, 0644))
        return false;
    // Filled only on success; on each failure above the caller's string is left as it was.
    if (savedPath)
        *savedPath = target;
    return true;
}

void setPicturesFolderForTesting(const QString& folder)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().picturesFolder = folder;
}

} // namespace ui::documents

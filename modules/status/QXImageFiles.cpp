/*
 * Holds the file, decoding and property list helpers behind the picture caches. Reading refuses a
 * symbolic link at the path itself, and writing or removing acts on the link and not on its
 * target. Folders are made ready by ensurePlainFolder, which writeFileInFolder calls before it
 * writes. Failure shows in the return value: a null image, an empty optional or string, false, or
 * an invalid QVariant.
 */
#include "modules/status/QXImageFiles.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/WholeFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageDataCheck.h"
#include "platform/ui/settings/SettingsPropertyList.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QXmlStreamWriter>

#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qximages {

bool isFetchableURL(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QImage decodeImage(const QByteArray& bytes, QSize maxPixels)
{
    if (bytes.isEmpty())
        return {};
    // The raw bytes are examined before any image reader sees them, so refused data never reaches
    // a decoder.
    if (const QString refusal = ui::imageDataRefusal(bytes); !refusal.isEmpty()) {
        qCWarning(lcQX) << "picture not decoded:" << refusal;
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Naming the format spares probing every image plugin, which costs more than the decoding
    // of a small picture.
    const bool png = bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
    QImageReader reader(&buffer, png ? QByteArrayLiteral("png") : QByteArray());
    // Camera pictures carry their orientation; a PNG seldom does, and asking costs a look ahead.
    reader.setAutoTransform(!png);
    // An invalid or empty maxPixels means no bound.
    const bool bounded = maxPixels.isValid() && !maxPixels.isEmpty();
    const auto exceeds = [&](const QSize& size) {
        return size.width() > maxPixels.width() || size.height() > maxPixels.height();
    };
    if (bounded) {
        // Asked of the header before decoding, so an oversized picture costs no pixel memory. One
        // side too long is enough: under a bound of 100 by 100, 101 by 50 is refused and 100 by
        // 100 passes. A size that cannot be told is refused too.
        const QSize size = reader.size();
        if (!size.isValid() || exceeds(size))
            return {};
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    // The size a header declares is not always the size decoded (a turned camera picture, a
    // format whose frames differ from its header): the bound holds for what was decoded.
    if (bounded && exceeds(image.size()))
        return {};
    return image;
}

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a link, and O_CLOEXEC keeps
    // the descriptor from programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> bytes;
    // fstat looks at the opened descriptor, so the file checked is the file read even if the path
    // is replaced in between. Folders and devices are turned away; a file of exactly maxBytes is
    // accepted.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes) {
        QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        // read may return less than asked, hence the loop. It stops at the end of the file or on
        // an error, and the result is cut to what arrived: a file that shrank from 100 to 60 bytes
        // gives 60. Bytes added after fstat are not read.
        while (done < data.size()) {
            const ssize_t count = ::read(fd, data.data() + done, size_t(data.size() - done));
            if (count <= 0)
                break;
            done += count;
        }
        data.truncate(done);
        bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

bool isPlainFile(const QString& path)
{
    const QFileInfo info(path);
    // exists and isFile follow links, so a link to a file would pass them; only isSymLink rules it
    // out.
    return info.exists() && info.isFile() && !info.isSymLink();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    // A link made between the check and the rename is still replaced by the rename.
    QString error;
    if (fnd::WholeFile::write(path, bytes, &error))
        return true;
    qCWarning(lcQX) << "Not written:" << error;
    return false;
}

bool replaceCacheFile(const QString& path, const QByteArray& bytes)
{
    // rename replaces a link at the target itself, never what it points to.
    return fnd::WholeFile::write(path, bytes, nullptr, 0600, fnd::WholeFile::Durability::Refetchable);
}

bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    // The link test comes first because isDir follows links: a link to a folder is itself removed,
    // where removeRecursively would empty the folder it points to.
    if (info.isSymLink() || info.isFile())
        return QFile::remove(path);
    if (info.isDir())
        return QDir(path).removeRecursively();
    return false;
}

QString ensurePlainFolder(const QString& path)
{
    const QFileInfo info(path);
    // exists is false for a link whose target is gone, so links are tested separately. Whatever is
    // not a folder is removed, as mkpath could not make one in its place.
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(path);
    if (!QDir().mkpath(path))
        return {};
    return path;
}

fnd::ObserverRegistration observeMemoryWarning(std::function<void()> handler)
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    return fnd::ObserverRegistration(
        center, center.addObserver(ui::ApplicationDidReceiveMemoryWarningNotification, nullptr,
                                   [handler = std::move(handler)](const fnd::Notification&) { handler(); }));
}

bool writeFileInFolder(const QString& folder, const QString& path, const QByteArray& bytes)
{
    // The file is not attempted when its folder could not be made.
    return !ensurePlainFolder(folder).isEmpty() && writeFileAtomically(path, bytes);
}

namespace {

void writeValue(QXmlStreamWriter& xml, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        break;
    case QMetaType::QVariantList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant& item : value.toList())
            writeValue(xml, item);
        xml.writeEndElement();
        break;
    case QMetaType::QVariantMap: {
        xml.writeStartElement(QStringLiteral("dict"));
        const QVariantMap map = value.toMap();
        // A dict is a flat run of key and value elements, so each value must directly follow its
        // key. QVariantMap is sorted, which gives equal maps the same output.
        for (auto it = map.begin(); it != map.end(); ++it) {
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    default:
        // Any type not listed above is written as its text, so a bool true comes out as the string
        // true and reads back as a string.
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    }
}

} // namespace

QByteArray propertyListData(const QVariant& value)
{
    QByteArray data;
    QXmlStreamWriter xml(&data);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("plist"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    writeValue(xml, value);
    xml.writeEndElement();
    xml.writeEndDocument();
    return data;
}

QVariant propertyListValue(const QString& path)
{
    if (!isPlainFile(path))
        return {};
    QFile file(path);
    // The size is checked before reading, which bounds the memory used; exactly 1 MiB still
    // passes.
    if (file.size() > 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return {};
    // Contents that cannot be parsed give the same invalid QVariant as an absent file, so callers
    // cannot tell these cases apart.
    return ui::readSettingsPropertyList(file.readAll()).value_or(QVariant());
}

} // namespace qximages

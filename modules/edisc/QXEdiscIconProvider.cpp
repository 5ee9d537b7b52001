/*
 * Turns a file name or an entry into an icon in two steps: the extension is matched against lists
 * read from a bundled property list, then the image of that name is loaded and kept in the object.
 * The constructor reads the mappings once and later calls only look things up in them, while the
 * store of loaded images grows as icons are asked for. A name without a match takes the image
 * listed under "default".
 */
#include "modules/edisc/QXEdiscIconProvider.h"

#include "resources/QXResources.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// The "ext" and "special" dictionaries of the mapping, the first in the file's order (the
// order in which keys are tried matters).
void readMapping(QList<std::pair<QString, QString>>& ext, QVariantMap& special)
{
    qxInitResources();
    QFile file(QStringLiteral(":/edisc/edisc_icon_mappings.plist"));
    // Without the resource both mappings stay empty, and every lookup by file name ends in a null
    // image instead of an error.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    QString section;
    QString key;
    // Depth is 1 inside the outer dict and 2 inside a section's own dict, so a key at depth 1
    // names a section and a deeper key belongs to the string that follows it.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QStringLiteral("dict")) {
                ++depth;
            } else if (name == QStringLiteral("key")) {
                const QString text = xml.readElementText();
                if (depth == 1)
                    section = text;
                else
                    key = text;
            } else if (name == QStringLiteral("string") && depth == 2) {
                const QString value = xml.readElementText();
                if (section == QStringLiteral("ext"))
                    ext.append({key, value});
                else if (section == QStringLiteral("special"))
                    special.insert(key, value);
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("dict")) {
            --depth;
        }
    }
}

} // namespace

QXEdiscIconProvider::QXEdiscIconProvider()
{
    readMapping(iconMapping_, specialIconMapping_);
}

QString QXEdiscIconProvider::iconNameForFileName(const QString& fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (fileName.isEmpty() || dot < 0)
        return {};
    const QString extension = fileName.mid(dot + 1);
    // An empty string is found at position 0 of any list, so a name such as "notes." would
    // otherwise take the first list's image.
    if (extension.isEmpty())
        return {};
    for (const auto& [keys, image] : iconMapping_) {
        // The match has to begin an item of the list: in "jpg,jpeg" the extension "jpeg" is found
        // at 4, right after a comma, and is accepted.
        const qsizetype at = keys.indexOf(extension, 0, Qt::CaseInsensitive);
        if (at == 0 || (at > 0 && keys.at(at - 1) == QLatin1Char(',')))
            return image;
    }
    return {};
}

ui::Image QXEdiscIconProvider::iconWithFileName(const QString& fileName)
{
    const QString name = iconNameForFileName(fileName);
    return name.isEmpty() ? defaultIcon() : iconWithName(name);
}

ui::Image QXEdiscIconProvider::iconWithFileDict(const QVariantMap& entry)
{
    return iconWithFileName(entry.value(QStringLiteral("name")).toString());
}

ui::Image QXEdiscIconProvider::defaultIcon()
{
    return iconWithName(specialIconMapping_.value(QStringLiteral("default")).toString());
}

ui::Image QXEdiscIconProvider::folderIcon()
{
    return iconWithName(specialIconMapping_.value(QStringLiteral("folder")).toString());
}

ui::Image QXEdiscIconProvider::symlinkIcon()
{
    return iconWithName(specialIconMapping_.value(QStringLiteral("shared")).toString());
}

ui::Image QXEdiscIconProvider::publicFolderIcon()
{
    return iconWithName(specialIconMapping_.value(QStringLiteral("public")).toString());
}

ui::Image QXEdiscIconProvider::forFriendsFolderIcon()
{
    return iconWithName(specialIconMapping_.value(QStringLiteral("for_friends")).toString());
}

ui::Image QXEdiscIconProvider::iconWithName(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (const auto found = loadedIcons_.constFind(name); found != loadedIcons_.cend())
        return *found;
    qxInitResources();
    const ui::Image image = ui::Image::imageNamed(name);
    // A failed load is not stored, so the next request for that name tries again.
    if (image)
        loadedIcons_.insert(name, image);
    return image;
}

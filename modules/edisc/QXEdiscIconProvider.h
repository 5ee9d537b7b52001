#pragma once

#include "platform/ui/Image.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <utility>

// File-type icons by name, from the bundled mapping "edisc_icon_mappings": extension lists
// ("jpg,jpeg") to image names, and the images of the special entries. Images are loaded once.
class QXEdiscIconProvider {
public:
    QXEdiscIconProvider();

    ui::Image iconWithFileName(const QString& fileName);
    ui::Image iconWithFileDict(const QVariantMap& entry);
    ui::Image defaultIcon();
    ui::Image folderIcon();
    ui::Image symlinkIcon();
    ui::Image publicFolderIcon();
    ui::Image forFriendsFolderIcon();
    ui::Image iconWithName(const QString& name);

    // The image name the mapping gives a file name ("" for the default icon's case).
    QString iconNameForFileName(const QString& fileName) const;

private:
    QList<std::pair<QString, QString>> iconMapping_; // in the resource's own order
    QVariantMap specialIconMapping_;
    QHash<QString, ui::Image> loadedIcons_;
};

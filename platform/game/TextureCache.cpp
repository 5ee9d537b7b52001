/*
 * Loads images on first request and hands out the same texture for a path from then on. addImage
 * looks in the table, picks the file and its scale, decodes it and stores it; the other methods
 * only read or empty the table.
 */
#include "platform/game/TextureCache.h"

#include "platform/foundation/Log.h"
#include "platform/game/Director.h"
#include "platform/game/Texture2D.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace game {

namespace {

QString hdSibling(const QString& path)
{
    // The complete suffix starts at the first dot of the file name, so "a.b.png" becomes
    // "a-hd.b.png".
    const QFileInfo info(path);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return suffix.isEmpty() ? base + QStringLiteral("-hd") : base + QStringLiteral("-hd.") + suffix;
}

} // namespace

TextureCache& TextureCache::sharedTextureCache()
{
    static TextureCache cache;
    return cache;
}

std::shared_ptr<Texture2D> TextureCache::addImage(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    if (auto it = textures_.constFind(path); it != textures_.constEnd())
        return *it;
    QString file = path;
    qreal scale = 1;
    // Decided once, at loading: a texture already in the table keeps its scale until it is
    // removed.
    if (Director::sharedDirector().contentScaleFactor() >= 2) {
        const QString hd = hdSibling(path);
        if (QFileInfo::exists(hd)) {
            file = hd;
            scale = 2;
        }
    }
    QImageReader reader(file);
    QImage image = reader.read();
    // Failures are not stored, so a later call tries the file again.
    if (image.isNull()) {
        qCWarning(lcQXUI) << "game: cannot read image" << file << reader.errorString();
        return nullptr;
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto texture = std::make_shared<Texture2D>(QPixmap::fromImage(std::move(image)), scale, path);
    // Stored under the path asked for, even when the "-hd" file was read, so callers need only the
    // plain name.
    textures_.insert(path, texture);
    return texture;
}

std::shared_ptr<Texture2D> TextureCache::textureForKey(const QString& path) const
{
    return textures_.value(path);
}

void TextureCache::removeTextureForKey(const QString& path)
{
    // Sprites that hold the texture keep it; a later addImage makes a separate one, which a batch
    // made with the old one refuses.
    textures_.remove(path);
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
}

} // namespace game

#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace game {

class Texture2D;

// The images of the engine, decoded once per path and shared by every sprite that shows them.
// With a content scale of 2 the "-hd" sibling of a file ("board-hd.png" for "board.png") is
// taken when it exists.
class TextureCache {
public:
    static TextureCache& sharedTextureCache();

    // Null (and a log line) when the file cannot be read as an image.
    std::shared_ptr<Texture2D> addImage(const QString& path);
    std::shared_ptr<Texture2D> textureForKey(const QString& path) const;
    void removeTextureForKey(const QString& path);
    void removeAllTextures();

private:
    QHash<QString, std::shared_ptr<Texture2D>> textures_;
};

} // namespace game

/*
 * Loads frames through the shared texture cache; with a delay of 0.1 s, three paths of which one
 * fails last 0.2 s.
 */
#include "platform/game/Animation.h"

#include "platform/game/TextureCache.h"

namespace game {

Animation Animation::animationWithFilesDelay(const QStringList& paths, double delay)
{
    std::vector<SpriteFrame> frames;
    for (const QString& path : paths)
        if (auto texture = TextureCache::sharedTextureCache().addImage(path))
            frames.push_back(SpriteFrame::frameWithTexture(std::move(texture)));
    return Animation(std::move(frames), delay);
}

} // namespace game

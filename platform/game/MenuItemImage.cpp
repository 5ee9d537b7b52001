/*
 * Builds a button from up to three sprites, added as children of the item, of which one shows at a
 * time. Enabling, pressing and releasing change two flags and then call updateImages(), which
 * picks the sprite from them. activate() runs the handler while the item is enabled and its
 * target, if it had one, still lives.
 */
#include "platform/game/MenuItemImage.h"

#include "platform/game/Sprite.h"

namespace game {

MenuItemImage::MenuItemImage()
{
    setAnchorPoint(QPointF(0.5, 0.5));
}

std::shared_ptr<MenuItemImage> MenuItemImage::itemFromNormalImageSelectedImageTargetSelector(
    const QString& normalImage, const QString& selectedImage, std::weak_ptr<const void> target, Handler handler)
{
    return itemFromNormalImageSelectedImageDisabledImageTargetSelector(normalImage, selectedImage, QString(),
                                                                       std::move(target), std::move(handler));
}

std::shared_ptr<MenuItemImage> MenuItemImage::itemFromNormalImageSelectedImageDisabledImageTargetSelector(
    const QString& normalImage, const QString& selectedImage, const QString& disabledImage,
    std::weak_ptr<const void> target, Handler handler)
{
    auto item = std::make_shared<MenuItemImage>();
    item->normal_ = Sprite::spriteWithFile(normalImage);
    item->selectedImage_ = selectedImage.isEmpty() ? nullptr : Sprite::spriteWithFile(selectedImage);
    item->disabled_ = disabledImage.isEmpty() ? nullptr : Sprite::spriteWithFile(disabledImage);
    // Tells "never had a target", where the handler still runs, from "target gone", where it does
    // not. It must be read before the move below empties the pointer.
    item->hasTarget_ = !target.expired();
    item->target_ = std::move(target);
    item->handler_ = std::move(handler);
    for (const auto& image : {item->normal_, item->selectedImage_, item->disabled_}) {
        if (!image)
            continue;
        image->setAnchorPoint(QPointF(0, 0));
        item->addChild(image);
    }
    // The normal image alone sets the size, so the area that takes touches stays the same when
    // another image shows.
    if (item->normal_)
        item->setContentSize(item->normal_->contentSize());
    item->updateImages();
    return item;
}

void MenuItemImage::setIsEnabled(bool enabled)
{
    enabled_ = enabled;
    // Otherwise an item disabled while pressed would come back pressed when enabled again.
    if (!enabled)
        selected_ = false;
    updateImages();
}

void MenuItemImage::selected()
{
    if (!enabled_)
        return;
    selected_ = true;
    updateImages();
}

void MenuItemImage::unselected()
{
    selected_ = false;
    updateImages();
}

void MenuItemImage::activate()
{
    if (!enabled_ || !handler_)
        return;
    if (hasTarget_ && target_.expired())
        return;
    // Holds the target for the length of the call, even if the handler drops its last other owner.
    auto keep = target_.lock();
    auto self = shared_from_this(); // the handler may take the menu down
    Handler handler = handler_;
    handler(this);
}

void MenuItemImage::updateImages()
{
    Sprite* shown = normal_.get();
    if (!enabled_ && disabled_)
        shown = disabled_.get();
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_.get();
    for (const auto& image : {normal_, selectedImage_, disabled_})
        if (image)
            image->setVisible(image.get() == shown);
}

} // namespace game

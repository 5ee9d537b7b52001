#pragma once

#include "platform/game/Node.h"

#include <functional>

namespace game {

class Sprite;

// A picture button of a menu: its normal image, and the images shown while pressed and while
// disabled (the normal one where none is given). Activating an enabled item calls its handler,
// unless the handler's target is gone.
class MenuItemImage : public Node {
public:
    using Handler = std::function<void(MenuItemImage* sender)>;

    static std::shared_ptr<MenuItemImage> itemFromNormalImageSelectedImageTargetSelector(
        const QString& normalImage, const QString& selectedImage, std::weak_ptr<const void> target, Handler handler);
    static std::shared_ptr<MenuItemImage> itemFromNormalImageSelectedImageDisabledImageTargetSelector(
        const QString& normalImage, const QString& selectedImage, const QString& disabledImage,
        std::weak_ptr<const void> target, Handler handler);

    MenuItemImage();

    bool isEnabled() const { return enabled_; }
    void setIsEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void selected();
    void unselected();
    void activate();
    // The item's rectangle in its menu's space.
    QRectF rect() const { return boundingBox(); }

    Sprite* normalImage() const { return normal_.get(); }
    Sprite* selectedImage() const { return selectedImage_.get(); }
    Sprite* disabledImage() const { return disabled_.get(); }

private:
    void updateImages();

    std::shared_ptr<Sprite> normal_;
    std::shared_ptr<Sprite> selectedImage_;
    std::shared_ptr<Sprite> disabled_;
    std::weak_ptr<const void> target_;
    bool hasTarget_ = false;
    Handler handler_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace game

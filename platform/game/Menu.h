#pragma once

#include "platform/game/Layer.h"

#include <vector>

namespace game {

class MenuItemImage;

// A layer of picture buttons. Its origin sits at the window's centre, where its items stand
// until aligned. It takes single touches ahead of the layers (priority kMenuTouchPriority) and
// swallows those that begin on an enabled item: the item shows pressed while the finger is on
// it and is activated when the finger lifts there.
class Menu : public Layer {
public:
    static std::shared_ptr<Menu> menuWithItems(const std::vector<std::shared_ptr<MenuItemImage>>& items);

    Menu();

    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(qreal padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(qreal padding);

    void registerWithTouchDispatcher() override;
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchMovedWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchEndedWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchCancelledWithEvent(ui::Touch* touch, ui::Event* event) override;
    void onExit() override;

private:
    MenuItemImage* itemForTouch(ui::Touch* touch) const;
    std::vector<MenuItemImage*> items() const;

    MenuItemImage* selectedItem() const;
    void setSelectedItem(MenuItemImage* item);

    // Watched only: a handler may take the item away while a finger is on it.
    std::weak_ptr<Node> selectedItem_;
    bool tracking_ = false;
};

inline constexpr int kMenuTouchPriority = -128;

} // namespace game

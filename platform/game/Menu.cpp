/*
 * Arranges buttons around the menu's origin and turns one finger's touch into presses. A touch
 * that begins on a usable item sets tracking_ and selects the item, moves shift or clear the
 * selection, and lifting activates what is still selected; a cancel or leaving the scene just
 * resets. The selection is held weakly and checked on reading, so an item removed in mid-touch
 * drops out by itself.
 */
#include "platform/game/Menu.h"

#include "platform/game/Director.h"
#include "platform/game/MenuItemImage.h"

namespace game {

std::shared_ptr<Menu> Menu::menuWithItems(const std::vector<std::shared_ptr<MenuItemImage>>& items)
{
    auto menu = std::make_shared<Menu>();
    for (const auto& item : items)
        menu->addChild(item);
    return menu;
}

Menu::Menu()
{
    const QSizeF win = Director::sharedDirector().winSize();
    setPosition(QPointF(win.width() / 2, win.height() / 2));
    // Not running yet, so this sets just the flag; registration follows in onEnter(), through the
    // override below.
    setIsTouchEnabled(true);
}

std::vector<MenuItemImage*> Menu::items() const
{
    std::vector<MenuItemImage*> found;
    for (const auto& child : children())
        if (auto* item = dynamic_cast<MenuItemImage*>(child.get()))
            found.push_back(item);
    return found;
}

void Menu::alignItemsVerticallyWithPadding(qreal padding)
{
    const auto all = items();
    // Starting at minus one padding cancels the one too many added by the loop. Two items 40 high
    // with padding 5 give 85, so their centres land at 22.5 and -22.5.
    qreal height = -padding;
    for (MenuItemImage* item : all)
        height += item->contentSize().height() * item->scaleY() + padding;
    qreal y = height / 2;
    for (MenuItemImage* item : all) {
        const qreal h = item->contentSize().height() * item->scaleY();
        item->setPosition(QPointF(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(qreal padding)
{
    const auto all = items();
    qreal width = -padding;
    for (MenuItemImage* item : all)
        width += item->contentSize().width() * item->scaleX() + padding;
    qreal x = -width / 2;
    for (MenuItemImage* item : all) {
        const qreal w = item->contentSize().width() * item->scaleX();
        item->setPosition(QPointF(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::registerWithTouchDispatcher()
{
    Director::sharedDirector().touchDispatcher().addTargetedDelegate(targetedDelegate(), kMenuTouchPriority, true);
}

MenuItemImage* Menu::selectedItem() const
{
    auto item = selectedItem_.lock();
    return item && item->parent() == this ? static_cast<MenuItemImage*>(item.get()) : nullptr;
}

void Menu::setSelectedItem(MenuItemImage* item)
{
    selectedItem_ = item ? item->weak_from_this() : std::weak_ptr<Node>();
}

MenuItemImage* Menu::itemForTouch(ui::Touch* touch) const
{
    const QPointF point = Director::sharedDirector().convertTouchToGL(touch);
    for (MenuItemImage* item : items()) {
        if (!item->isVisible() || !item->isEnabled())
            continue;
        const QPointF local = item->convertToNodeSpace(point);
        if (QRectF(QPointF(), item->contentSize()).contains(local))
            return item;
    }
    return nullptr;
}

bool Menu::touchBeganWithEvent(ui::Touch* touch, ui::Event*)
{
    if (tracking_)
        return false;
    // A hidden ancestor hides the menu as well, though the menu's own flag says visible.
    for (const Node* n = this; n; n = n->parent())
        if (!n->isVisible())
            return false;
    setSelectedItem(itemForTouch(touch));
    MenuItemImage* item = selectedItem();
    if (!item)
        return false;
    item->selected();
    tracking_ = true;
    return true;
}

void Menu::touchMovedWithEvent(ui::Touch* touch, ui::Event*)
{
    MenuItemImage* current = itemForTouch(touch);
    MenuItemImage* previous = selectedItem();
    // Sliding off an item clears the selection but not tracking_, so sliding back on presses it
    // again.
    if (current == previous)
        return;
    if (previous)
        previous->unselected();
    setSelectedItem(current);
    if (current)
        current->selected();
}

void Menu::touchEndedWithEvent(ui::Touch*, ui::Event*)
{
    tracking_ = false;
    MenuItemImage* item = selectedItem();
    // The gesture is closed before the handler runs, and nothing of the menu is used after
    // activate(), as the handler may take the menu down.
    setSelectedItem(nullptr);
    if (!item)
        return;
    auto keep = item->shared_from_this();
    item->unselected();
    item->activate();
}

void Menu::touchCancelledWithEvent(ui::Touch*, ui::Event*)
{
    tracking_ = false;
    if (MenuItemImage* item = selectedItem())
        item->unselected();
    setSelectedItem(nullptr);
}

void Menu::onExit()
{
    // Were this left true, the menu would refuse new touches after entering a scene again.
    tracking_ = false;
    setSelectedItem(nullptr);
    Layer::onExit();
}

} // namespace game

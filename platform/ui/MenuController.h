#pragma once

#include "platform/ui/MenuItem.h"

#include <QPointer>
#include <QRectF>

#include <vector>

namespace ui {

class Button;
class View;
class Window;

inline const QString MenuControllerWillShowMenuNotification = QStringLiteral("UIMenuControllerWillShowMenuNotification");
inline const QString MenuControllerDidShowMenuNotification = QStringLiteral("UIMenuControllerDidShowMenuNotification");
inline const QString MenuControllerWillHideMenuNotification = QStringLiteral("UIMenuControllerWillHideMenuNotification");
inline const QString MenuControllerDidHideMenuNotification = QStringLiteral("UIMenuControllerDidHideMenuNotification");

// The copy menu: a dark bar of commands above (or below) a target rectangle, offering the
// standard edit actions the first responder can perform ("Kopiuj", "Wytnij", "Wklej", …) and
// the custom items. Choosing one sends it to the first responder and hides the menu; a touch
// anywhere else hides it too.
class MenuController {
public:
    static MenuController& sharedMenuController();

    bool isMenuVisible() const { return visible_; }
    void setMenuVisible(bool visible) { setMenuVisibleAnimated(visible, false); }
    void setMenuVisibleAnimated(bool visible, bool animated);
    void setTargetRectInView(const QRectF& rect, View* view);
    std::vector<MenuItem> menuItems() const { return items_; }
    void setMenuItems(const std::vector<MenuItem>& items) { items_ = items; }
    void update();
    QRectF menuFrame() const;

    // The commands shown now, in order (titles and their actions).
    std::vector<MenuItem> shownItems() const { return shown_; }
    // Chooses a shown command as a tap on it would.
    bool performShownItemWithTitle(const QString& title);
    Button* buttonForShownItem(const QString& title) const;

    static QString titleForStandardAction(const QString& action);

private:
    MenuController() = default;
    void build();
    void hide();

    bool visible_ = false;
    QRectF targetRect_;
    QPointer<View> targetView_;
    std::vector<MenuItem> items_;
    std::vector<MenuItem> shown_;
    Window* window_ = nullptr;
    View* bar_ = nullptr;
    std::vector<Button*> buttons_;
};

} // namespace ui

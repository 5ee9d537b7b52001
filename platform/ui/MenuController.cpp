/*
 * Builds and runs a single shared command menu in a window of its own. Showing it asks the first
 * responder which standard and custom actions it can perform, makes one button for each, and
 * places the bar near the target rectangle. A tap on a button comes back by title, hides the menu
 * and then sends the action to whoever is first responder at that moment. The window and bar are
 * created once and reused, while the buttons are remade on each build.
 */
#include "platform/ui/MenuController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr qreal kMenuHeight = 40;

// The menu's own window: a touch outside the bar hides the menu.
class MenuWindow : public Window {
public:
    MenuWindow()
    {
        setWindowLevel(WindowLevelAlert + 1);
        setBackgroundColor(Color::clearColor());
    }
    void touchesBeganWithEvent(const TouchSet&, Event*) override { MenuController::sharedMenuController().setMenuVisibleAnimated(false, true); }
    // The rest of the touch that closed the menu is swallowed here instead of reaching Window's
    // own handling.
    void touchesMovedWithEvent(const TouchSet&, Event*) override {}
    void touchesEndedWithEvent(const TouchSet&, Event*) override {}
    void touchesCancelledWithEvent(const TouchSet&, Event*) override {}
};

const QStringList& standardActions()
{
    // This order is the order of the buttons, with the custom items after them.
    static const QStringList actions{CutAction, CopyAction, SelectAction, SelectAllAction, PasteAction, DeleteAction};
    return actions;
}

void postMenu(const QString& name)
{
    fnd::NotificationCenter::defaultCenter().post(name, &MenuController::sharedMenuController());
}

} // namespace

MenuController& MenuController::sharedMenuController()
{
    static MenuController controller;
    return controller;
}

QString MenuController::titleForStandardAction(const QString& action)
{
    if (action == CutAction)
        return QStringLiteral("Wytnij");
    if (action == CopyAction)
        return QStringLiteral("Kopiuj");
    if (action == PasteAction)
        return QStringLiteral("Wklej");
    if (action == SelectAction)
        return QStringLiteral("Zaznacz");
    if (action == SelectAllAction)
        return QStringLiteral("Zaznacz wszystko");
    if (action == DeleteAction)
        return QStringLiteral("Usuń");
    return QString();
}

void MenuController::setTargetRectInView(const QRectF& rect, View* view)
{
    targetRect_ = rect;
    targetView_ = view;
    if (visible_)
        build();
}

// setMenuItems only stores its list, so a menu already on screen needs this call to show new items
// or to follow a changed first responder.
void MenuController::update()
{
    if (visible_)
        build();
}

QRectF MenuController::menuFrame() const
{
    return bar_ && visible_ ? bar_->frame() : QRectF();
}

// Asking for the state the menu is already in posts no notifications. The animated flag has no
// effect here.
void MenuController::setMenuVisibleAnimated(bool visible, bool)
{
    if (visible == visible_)
        return;
    if (visible) {
        postMenu(MenuControllerWillShowMenuNotification);
        // Set before build, which keeps the window hidden while visible_ is false.
        visible_ = true;
        build();
        // With no first responder, or none of the actions accepted, the menu goes back to hidden
        // and the "did show" notification is not posted.
        if (shown_.empty()) {
            visible_ = false;
            hide();
            return;
        }
        postMenu(MenuControllerDidShowMenuNotification);
    } else {
        postMenu(MenuControllerWillHideMenuNotification);
        visible_ = false;
        hide();
        postMenu(MenuControllerDidHideMenuNotification);
    }
}

void MenuController::hide()
{
    if (window_)
        window_->setHidden(true);
}

void MenuController::build()
{
    if (!window_) {
        window_ = new MenuWindow();
        bar_ = new View();
        bar_->setBackgroundColor(Color::colorWithWhiteAlpha(0.1, 0.92));
        bar_->layer()->setCornerRadius(8);
        bar_->layer()->setBorderWidth(1);
        bar_->layer()->setBorderColor(Color::colorWithWhiteAlpha(1, 0.3));
        window_->addSubview(bar_);
    }
    // Buttons and shown_ are cleared together and refilled in the same order; buttonForShownItem
    // relies on equal indexes.
    for (Button* button : buttons_)
        delete button;
    buttons_.clear();
    shown_.clear();
    Responder* responder = Responder::currentFirstResponder();
    if (responder) {
        for (const QString& action : standardActions())
            if (responder->canPerformActionWithSender(action, this))
                shown_.push_back(MenuItem{titleForStandardAction(action), action});
        for (const MenuItem& item : items_)
            if (responder->canPerformActionWithSender(item.action, this))
                shown_.push_back(item);
    }
    qreal x = 0;
    for (const MenuItem& item : shown_) {
        auto* button = new Button();
        button->setTitleForState(item.title, ControlStateFlag::Normal);
        button->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
        button->setContentEdgeInsets(EdgeInsets{0, 12, 0, 12});
        const QSizeF size = button->sizeThatFits(QSizeF());
        // Widths are rounded up so that each button starts on a whole point: 50.2 and 60.5 become
        // 51 and 61, and the bar is 112 wide.
        button->setFrame(QRectF(x, 0, std::ceil(size.width()), kMenuHeight));
        x += std::ceil(size.width());
        const QString title = item.title;
        button->addTargetActionForControlEvents(Target(), [this, title](Control*, Event*) {
            performShownItemWithTitle(title);
        }, ControlEvent::TouchUpInside);
        bar_->addSubview(button);
        buttons_.push_back(button);
    }
    const QRectF screen = Screen::mainScreen().bounds();
    QRectF target = targetView_ ? targetView_->convertRectToView(targetRect_, nullptr) : targetRect_;
    // The bar lives in another window, so the target goes from its view to its window and then to
    // the screen. Without a view the rectangle is used as it stands.
    if (targetView_ && targetView_->window())
        target = QRectF(targetView_->window()->convertPointToScreen(target.topLeft()), target.size());
    // Centred on the target but kept 5 points from the screen's sides. On a 320 point screen a 200
    // point bar may start between 5 and 115, so a target centred at 50 gives 5, not -50. The inner
    // max keeps the upper bound from dropping below 5 for a bar wider than the screen, as
    // std::clamp requires.
    qreal left = std::clamp(target.center().x() - x / 2, 5.0, std::max<qreal>(5, screen.width() - 5 - x));
    qreal top = target.top() - kMenuHeight - 8;
    // Too little room above puts the bar below: with the application frame starting at 20, a
    // target top of 60 gives 12, so the bar goes 8 points under the target.
    if (top < Screen::mainScreen().applicationFrame().top())
        top = target.bottom() + 8;
    bar_->setFrame(QRectF(std::round(left), std::round(top), x, kMenuHeight));
    window_->setHidden(!visible_ || shown_.empty());
}

Button* MenuController::buttonForShownItem(const QString& title) const
{
    for (size_t i = 0; i < shown_.size() && i < buttons_.size(); ++i)
        if (shown_[i].title == title)
            return buttons_[i];
    return nullptr;
}

bool MenuController::performShownItemWithTitle(const QString& title)
{
    if (!visible_)
        return false;
    QString action;
    for (const MenuItem& item : shown_)
        if (item.title == title)
            action = item.action;
    if (action.isEmpty())
        return false;
    // Hidden before the action runs, so that a menu the action itself brings up is not closed
    // again. The responder is looked up afterwards, as observers of the hiding may have changed
    // it.
    setMenuVisibleAnimated(false, true);
    if (Responder* responder = Responder::currentFirstResponder())
        return responder->performActionWithSender(action, this);
    return false;
}

} // namespace ui

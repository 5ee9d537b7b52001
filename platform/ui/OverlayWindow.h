#pragma once

#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <QPointer>

class QGraphicsItem;

#include <functional>
#include <vector>

namespace ui {

// The window above the application's that shows alerts and action sheets: visible (dimming the
// screen and taking every touch and every key) while it shows one; only the latest shown is on
// screen, the earlier ones come back as the later ones go. Views it lets go are deleted on the
// next turn of the event loop (or when the next one is shown).
class OverlayWindow : public Window {
public:
    // What the view on screen does with a key (a Qt::Key); true when the key did something.
    using KeyHandler = std::function<bool(int key)>;
    // How a view comes: asked for by the user (a tap, a key), or unasked, raised by something
    // else (an offer from the service) while the user may be aiming at or typing into the
    // screen below.
    enum class Arrival { Asked, Unasked };
    // How long a view that came unasked answers no touch and no key once it is on screen: a
    // click aimed at what was there before it lands nowhere.
    static constexpr double kUnaskedSettleSeconds = 0.8;

    static OverlayWindow& shared();

    void present(View* view, KeyHandler keys = {}, Arrival arrival = Arrival::Asked);
    void dismiss(View* view);
    // The views shown, oldest first (the last is on screen).
    const std::vector<View*>& presented() const { return presented_; }
    // False in the first moment of a view that came unasked: a touch then goes nowhere and a
    // key presses none of its buttons.
    bool takesInput() const;

    View* hitTestWithEvent(const QPointF& point, Event* event) override;

private:
    class KeyCatcher;
    OverlayWindow();
    void update();
    void purge();
    bool keyPressed(int key);
    // The text input that has the focus inside the view on screen, or, past views on top that
    // came unasked, inside the one below them or behind the window; null when there is none.
    QGraphicsItem* inputOnScreen() const;

    // What goes with a presented view.
    struct Presentation {
        KeyHandler keys;
        Arrival arrival = Arrival::Asked;
    };
    // Whether keys go past the view on screen: one that came unasked has no field of its own,
    // so what the user types goes on to the field it went to before the view came.
    bool keysGoPast() const;

    std::vector<View*> presented_;
    std::vector<Presentation> presentations_; // one for each presented view
    View* onScreen_ = nullptr;
    fnd::Duration onScreenSince_{};
    std::vector<View*> dismissed_;
    KeyCatcher* keyCatcher_ = nullptr;
    bool coveringNativeViews_ = false;
};

// The keys of a panel of buttons (an alert, an action sheet) while it is on screen: Escape
// presses its cancel button, or its only button; Return and Enter press its only button (with
// a choice to make, nothing is chosen for the user by a key), or, while a field of the panel is
// being typed in, the one button beside the cancel button: the typed text is what it confirms.
// Every other key goes to that field.
template <class Panel>
OverlayWindow::KeyHandler buttonPanelKeys(Panel* panel)
{
    return [panel = QPointer<Panel>(panel)](int key) {
        if (!panel)
            return false;
        const qsizetype count = panel->numberOfButtons();
        qsizetype index = -1;
        if (key == Qt::Key_Escape) {
            index = panel->cancelButtonIndex() >= 0 ? panel->cancelButtonIndex() : (count == 1 ? 0 : -1);
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const auto* input = dynamic_cast<const View*>(Responder::currentFirstResponder());
            const bool typing = input && input->isDescendantOfView(panel);
            if (count == 1)
                index = 0;
            else if (typing && count == 2 && panel->cancelButtonIndex() >= 0)
                index = panel->firstOtherButtonIndex();
        }
        Button* button = index >= 0 ? panel->buttonAtIndex(index) : nullptr;
        if (!button)
            return false;
        button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        return true;
    };
}

} // namespace ui

#pragma once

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
//
// A view that came by itself (not in answer to the user's touch or key: an offer from the
// service, a lost connection) answers no touch and no key until it has settled
// (View::hasSettled): meanwhile what the user types goes on to the field it went to before.
// Afterwards an alert, as every view the user asked for, takes the keys into a field of its
// own or nowhere; a sheet that came by itself lets them go on to that field for as long as it
// is up. Text from an input method goes the same way as keys.
class OverlayWindow : public Window {
public:
    // What the view on screen does with a key (a Qt::Key); true when the key did something.
    using KeyHandler = std::function<bool(int key)>;
    // Where typing goes once a view that came by itself has been seen: to the view (an alert,
    // which may hold a field and stands in the way of what is behind it), or on past it (a
    // sheet of choices, which holds no field and may be answered later).
    enum class Typing { TakenOnceSeen, PassesOn };

    // The window, made at the first call. Its making adds it to the screen's scene, which calls
    // back into the host (the input method's questions, focus changes): nothing reached from
    // such a call may make it, or ask it anything, while it is being made (see existing()).
    static OverlayWindow& shared();
    // The window once it is made, or null: before the first shared(), and while that call is
    // still making it. What the toolkit calls at any moment (the host's answers to the input
    // method, a look at what is shown) asks this one, and so never makes the window inside the
    // making of another item of the screen, or inside its own.
    static OverlayWindow* existing();

    void present(View* view, KeyHandler keys = {}, Typing typing = Typing::TakenOnceSeen);
    void dismiss(View* view);
    // The views shown, oldest first (the last is on screen).
    const std::vector<View*>& presented() const { return presented_; }
    // False in the first moment of a view that came by itself: a touch then goes nowhere and
    // a key presses none of its buttons.
    bool takesInput() const;
    // Whether text from an input method, and what the input method asks, goes on to the focused
    // field of the screen: always while nothing is shown, otherwise where keys go.
    bool letsInputMethodThrough() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class KeyCatcher;
    OverlayWindow();
    void update();
    void purge();
    bool keyPressed(int key);
    // The text input that has the focus inside the view on screen, or, past views on top that
    // let typing through, inside the one below them or behind the window; null when there is
    // none.
    QGraphicsItem* inputOnScreen() const;

    // What goes with a presented view.
    struct Presentation {
        KeyHandler keys;
        bool cameByItself = false;
        Typing typing = Typing::TakenOnceSeen;
    };
    // Whether typing goes past the presented view at `index`: one that came by itself, while
    // it has not been seen yet, or, when it lets typing pass, for as long as it is up.
    bool letsTypingThrough(size_t index) const;
    // Whether keys go past the view on screen to a field outside it.
    bool keysGoPast() const;

    std::vector<View*> presented_;
    std::vector<Presentation> presentations_; // one for each presented view
    View* onScreen_ = nullptr;
    std::vector<View*> dismissed_;
    KeyCatcher* keyCatcher_ = nullptr;
    QPointer<QObject> watchedScene_;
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

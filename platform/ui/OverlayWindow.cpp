#include "platform/ui/OverlayWindow.h"

#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/UserInput.h"

#include "platform/foundation/Dispatch.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace ui {

// Holds the keyboard while the window shows something: a text field behind a modal alert keeps
// its place as first responder but gets no keys until the alert goes. What is typed into a
// field of the alert or sheet on screen passes through it to that field. Draws nothing. (The
// scene hands text from an input method to its focus item, grab or not: the window's filter on
// the scene sees to that.)
class OverlayWindow::KeyCatcher : public QGraphicsItem {
public:
    KeyCatcher(OverlayWindow* owner, QGraphicsItem* parent) : QGraphicsItem(parent), owner_(owner)
    {
        setFlag(ItemIsFocusable);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    void holdKeyboard()
    {
        if (scene() && isVisible() && !holding_)
            grabKeyboard();
    }

protected:
    bool sceneEvent(QEvent* event) override
    {
        // Grabbing again while holding only makes the scene complain.
        if (event->type() == QEvent::GrabKeyboard || event->type() == QEvent::UngrabKeyboard)
            holding_ = event->type() == QEvent::GrabKeyboard;
        return QGraphicsItem::sceneEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (owner_->keysGoPast() || !owner_->keyPressed(event->key()))
            passOn(event);
        event->accept(); // nothing behind the window hears it
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        passOn(event);
        event->accept();
    }

private:
    void passOn(QEvent* event)
    {
        if (QGraphicsItem* input = owner_->inputOnScreen())
            scene()->sendEvent(input, event);
    }

    OverlayWindow* owner_;
    bool holding_ = false;
};

namespace {

// Lives as long as the screen; never deleted (the screen's scene goes at exit). Not a
// function-local static: a second call from inside the making, which the toolkit's call-backs
// could make, would wait on the static's guard for ever, on the thread that holds it.
OverlayWindow* gOverlay = nullptr;
bool gOverlayBeingMade = false;

} // namespace

OverlayWindow& OverlayWindow::shared()
{
    if (!gOverlay) {
        if (gOverlayBeingMade)
            qFatal("ui::OverlayWindow::shared() was called again while the window was being made: "
                   "what the toolkit calls during the making asks OverlayWindow::existing()");
        gOverlayBeingMade = true;
        auto* made = new OverlayWindow();
        gOverlayBeingMade = false;
        gOverlay = made;
    }
    return *gOverlay;
}

OverlayWindow* OverlayWindow::existing()
{
    return gOverlay;
}

OverlayWindow::OverlayWindow()
{
    setWindowLevel(WindowLevelAlert);
    setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.4));
    keyCatcher_ = new KeyCatcher(this, layer());
}

void OverlayWindow::present(View* view, KeyHandler keys, Typing typing)
{
    purge();
    if (auto it = std::find(presented_.begin(), presented_.end(), view); it != presented_.end()) {
        presentations_.erase(presentations_.begin() + (it - presented_.begin()));
        presented_.erase(it);
    }
    presented_.push_back(view);
    presentations_.push_back({std::move(keys), !UserInput::isBeingHandled(), typing});
    if (view->superview() != this)
        addSubview(view);
    update();
}

void OverlayWindow::dismiss(View* view)
{
    auto it = std::find(presented_.begin(), presented_.end(), view);
    if (it == presented_.end())
        return;
    presentations_.erase(presentations_.begin() + (it - presented_.begin()));
    presented_.erase(it);
    if (onScreen_ == view)
        onScreen_ = nullptr;
    view->setHidden(true);
    view->removeFromSuperview();
    dismissed_.push_back(view);
    if (dismissed_.size() == 1 && QCoreApplication::instance())
        fnd::dispatchMain([] { OverlayWindow::shared().purge(); });
    update();
}

bool OverlayWindow::takesInput() const
{
    return presented_.empty() || presented_.back()->hasSettled();
}

bool OverlayWindow::letsInputMethodThrough() const
{
    if (presented_.empty())
        return true;
    QGraphicsScene* scene = layer()->scene();
    QGraphicsItem* focus = scene ? scene->focusItem() : nullptr;
    return focus && focus == inputOnScreen();
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedScene_ && event->type() == QEvent::InputMethod && !letsInputMethodThrough()) {
        // Text committed where keys would not go goes nowhere, as those keys do.
        event->accept();
        return true;
    }
    return Window::eventFilter(watched, event);
}

void OverlayWindow::purge()
{
    auto dismissed = std::move(dismissed_);
    dismissed_.clear();
    for (View* view : dismissed)
        delete view;
}

void OverlayWindow::update()
{
    for (size_t i = 0; i < presented_.size(); ++i)
        presented_[i]->setHidden(i + 1 != presented_.size());
    // A web page is a native view above every window: it would hide the alert or sheet.
    if (presented_.empty() == coveringNativeViews_) {
        coveringNativeViews_ = !presented_.empty();
        if (coveringNativeViews_)
            Application::sharedApplication().beginCoveringNativeViews();
        else
            Application::sharedApplication().endCoveringNativeViews();
    }
    if (presented_.empty()) {
        onScreen_ = nullptr;
        setHidden(true); // which lets the keyboard go
    } else {
        setHidden(false);
        // The window only frames the view it shows, and that view keeps its own moment: an
        // alert the user asks for over one that has just come by itself answers at once.
        forgetSettling();
        bringSubviewToFront(presented_.back());
        // A view that came by itself comes anew each time it is the one on screen: one that
        // comes back as a later one goes appears again under the pointer.
        if (onScreen_ != presented_.back()) {
            onScreen_ = presented_.back();
            if (presentations_.back().cameByItself)
                onScreen_->settleAnew();
        }
        keyCatcher_->holdKeyboard();
        if (QGraphicsScene* scene = layer()->scene(); scene && watchedScene_ != scene) {
            if (watchedScene_)
                watchedScene_->removeEventFilter(this);
            watchedScene_ = scene;
            scene->installEventFilter(this);
        }
    }
}

QGraphicsItem* OverlayWindow::inputOnScreen() const
{
    QGraphicsScene* scene = layer()->scene();
    QGraphicsItem* focus = scene ? scene->focusItem() : nullptr;
    if (!focus || focus == keyCatcher_ || presented_.empty())
        return nullptr;
    // The keys go to the field of the view on screen; past one that lets typing through, to
    // the one below, and past them all to the field behind the window.
    for (size_t i = presented_.size(); i-- > 0;) {
        if (presented_[i]->layer()->isAncestorOf(focus))
            return focus;
        if (!letsTypingThrough(i))
            return nullptr;
    }
    return layer()->isAncestorOf(focus) ? nullptr : focus;
}

bool OverlayWindow::letsTypingThrough(size_t index) const
{
    const Presentation& presentation = presentations_[index];
    return presentation.cameByItself
           && (presentation.typing == Typing::PassesOn || !presented_[index]->hasSettled());
}

bool OverlayWindow::keysGoPast() const
{
    if (presented_.empty() || !letsTypingThrough(presented_.size() - 1))
        return false;
    QGraphicsItem* input = inputOnScreen();
    return input && !presented_.back()->layer()->isAncestorOf(input);
}

bool OverlayWindow::keyPressed(int key)
{
    if (presentations_.empty() || !presentations_.back().keys || !takesInput())
        return false;
    // The handler may dismiss the view and so change the lists.
    const KeyHandler keys = presentations_.back().keys;
    return keys(key);
}

} // namespace ui

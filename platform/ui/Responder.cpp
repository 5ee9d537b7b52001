/*
 * Keeps track of the one object that has first-responder status and passes unhandled input up a
 * chain of responders. The status lives in a static pointer shared by the instances and moved by
 * becomeFirstResponder and resignFirstResponder. Touches and edit actions take another path: the
 * base versions here hand them to nextResponder, and they are dropped where the chain ends.
 */
#include "platform/ui/Responder.h"

namespace ui {

Responder* Responder::firstResponder_ = nullptr;

Responder::~Responder()
{
    // Clears the shared pointer so it cannot dangle; didResignFirstResponder is not called here.
    if (firstResponder_ == this)
        firstResponder_ = nullptr;
}

bool Responder::becomeFirstResponder()
{
    if (firstResponder_ == this)
        return true;
    if (!canBecomeFirstResponder())
        return false;
    // The present holder may refuse, and then nothing changes.
    if (firstResponder_ && !firstResponder_->resignFirstResponder())
        return false;
    firstResponder_ = this;
    didBecomeFirstResponder();
    // Checked again because didBecomeFirstResponder may have passed the status on.
    return firstResponder_ == this;
}

bool Responder::resignFirstResponder()
{
    if (firstResponder_ != this)
        return true;
    if (!canResignFirstResponder())
        return false;
    // Cleared before the hook runs, so isFirstResponder is already false inside it.
    firstResponder_ = nullptr;
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const
{
    return firstResponder_ == this;
}

Responder* Responder::currentFirstResponder()
{
    return firstResponder_;
}

void Responder::touchesBeganWithEvent(const TouchSet& touches, Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesBeganWithEvent(touches, event);
}

void Responder::touchesMovedWithEvent(const TouchSet& touches, Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesMovedWithEvent(touches, event);
}

void Responder::touchesEndedWithEvent(const TouchSet& touches, Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesEndedWithEvent(touches, event);
}

void Responder::touchesCancelledWithEvent(const TouchSet& touches, Event* event)
{
    if (Responder* next = nextResponder())
        next->touchesCancelledWithEvent(touches, event);
}

bool Responder::canPerformActionWithSender(const QString& action, const void* sender) const
{
    if (Responder* next = nextResponder())
        return next->canPerformActionWithSender(action, sender);
    return false;
}

bool Responder::performActionWithSender(const QString& action, const void* sender)
{
    // The five known names run on this object, and the base versions of those methods climb the
    // chain themselves; other names climb it here. For a known name the result is true even if the
    // call reached the end of the chain with no taker.
    if (action == CutAction)
        cut(sender);
    else if (action == CopyAction)
        copy(sender);
    else if (action == PasteAction)
        paste(sender);
    else if (action == SelectAction)
        select(sender);
    else if (action == SelectAllAction)
        selectAll(sender);
    else if (Responder* next = nextResponder())
        return next->performActionWithSender(action, sender);
    else
        return false;
    return true;
}

void Responder::cut(const void* sender)
{
    if (Responder* next = nextResponder())
        next->cut(sender);
}

void Responder::copy(const void* sender)
{
    if (Responder* next = nextResponder())
        next->copy(sender);
}

void Responder::paste(const void* sender)
{
    if (Responder* next = nextResponder())
        next->paste(sender);
}

void Responder::select(const void* sender)
{
    if (Responder* next = nextResponder())
        next->select(sender);
}

void Responder::selectAll(const void* sender)
{
    if (Responder* next = nextResponder())
        next->selectAll(sender);
}

} // namespace ui

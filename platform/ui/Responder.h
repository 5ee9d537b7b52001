#pragma once

#include <QString>

#include <vector>

namespace ui {

class Event;
class Touch;
using TouchSet = std::vector<Touch*>;

// Standard edit actions a responder may perform (what the copy menu offers).
inline const QString CutAction = QStringLiteral("cut:");
inline const QString CopyAction = QStringLiteral("copy:");
inline const QString PasteAction = QStringLiteral("paste:");
inline const QString SelectAction = QStringLiteral("select:");
inline const QString SelectAllAction = QStringLiteral("selectAll:");
inline const QString DeleteAction = QStringLiteral("delete:");

// An object in the responder chain: views, view controllers, windows and the application.
// Touches a responder does not handle go to its next responder; the first responder is the
// object that takes keyboard input and edit actions.
class Responder {
public:
    Responder() = default;
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder();

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    virtual bool isFirstResponder() const;
    static Responder* currentFirstResponder();

    // Touches: the defaults hand them to the next responder.
    virtual void touchesBeganWithEvent(const TouchSet& touches, Event* event);
    virtual void touchesMovedWithEvent(const TouchSet& touches, Event* event);
    virtual void touchesEndedWithEvent(const TouchSet& touches, Event* event);
    virtual void touchesCancelledWithEvent(const TouchSet& touches, Event* event);

    // Edit actions ("copy:" and the others above, or a menu item's own action name). The
    // default asks the next responder.
    virtual bool canPerformActionWithSender(const QString& action, const void* sender) const;
    // Performs an action the responder answered yes for; the default sends the standard
    // actions to the operations below and hands other names to the next responder.
    virtual bool performActionWithSender(const QString& action, const void* sender);
    virtual void cut(const void* sender);
    virtual void copy(const void* sender);
    virtual void paste(const void* sender);
    virtual void select(const void* sender);
    virtual void selectAll(const void* sender);

protected:
    // Called when first-responder status arrives or leaves (after the change).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

private:
    static Responder* firstResponder_;
};

} // namespace ui

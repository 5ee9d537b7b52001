#pragma once

class QXAddContactViewController;

// The opener of the add-contact screen (the contact list, the application for outside links).
class QXAddContactViewControllerDelegate {
public:
    virtual ~QXAddContactViewControllerDelegate() = default;
    // The user cancelled the number entry: the delegate dismisses the screen, animated.
    virtual void addContactViewControllerDidCancel(QXAddContactViewController* controller) = 0;
    // The contact was added in the details form: the delegate dismisses the screen.
    virtual void addContactViewControllerDidFinish(QXAddContactViewController* controller) = 0;
    // Whether cancelling the details form closes the whole screen instead of going back to the
    // number entry.
    virtual bool shouldDismissViewControllerOnDetailsDismiss() { return false; }
};

#pragma once

class QXAddContactDetailsViewController;

// The opener of the add-contact details form; it dismisses or pops the form in both callbacks.
class QXAddContactDetailsViewControllerDelegate {
public:
    virtual ~QXAddContactDetailsViewControllerDelegate() = default;
    virtual void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* controller) = 0;
    virtual void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* controller) = 0;
};

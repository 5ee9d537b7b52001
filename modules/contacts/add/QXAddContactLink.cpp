/*
 * Builds the screen for an "add_contact" link and sees that it closes again. A number that fails
 * validation gives null; otherwise the link leads either straight to the details form or to the
 * number screen, which then searches on its own. Both get the same stateless delegate, which
 * answers each outcome by dismissing the modal screen.
 */
#include "modules/contacts/add/QXAddContactLink.h"

#include "modules/contacts/add/QXAddContactChrome.h"
#include "modules/contacts/add/QXAddContactDetailsViewController.h"
#include "modules/contacts/add/QXAddContactViewController.h"

#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "platform/ui/NavigationController.h"
#include "protocol/QXNumber.h"

namespace {

// Closes the modal screen of a link whatever way it ends; it keeps no state, so one serves
// every screen.
class QXAddContactLinkDelegate : public QXAddContactViewControllerDelegate,
                                 public QXAddContactDetailsViewControllerDelegate {
public:
    static std::shared_ptr<QXAddContactLinkDelegate> shared()
    {
        // The static pointer is the owner: the details form holds its delegate weakly, so an
        // instance made for one screen would be destroyed at once.
        static const auto delegate = std::make_shared<QXAddContactLinkDelegate>();
        return delegate;
    }

    void addContactViewControllerDidCancel(QXAddContactViewController* controller) override { dismiss(controller); }
    void addContactViewControllerDidFinish(QXAddContactViewController* controller) override { dismiss(controller); }
    // Cancelling a details form pushed by the number screen then closes everything instead of
    // going back to the number entry.
    bool shouldDismissViewControllerOnDetailsDismiss() override { return true; }
    void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* controller) override
    {
        dismiss(controller);
    }
    void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* controller) override
    {
        dismiss(controller);
    }

private:
    static void dismiss(ui::ViewController* controller)
    {
        // With neither a parent nor a presenter there is nothing to close.
        if (ui::ViewController* opener = parentOrPresentingViewController(controller))
            opener->dismissModalViewControllerAnimated(true);
    }
};

} // namespace

std::shared_ptr<ui::ViewController> qxAddContactScreenForLink(const std::shared_ptr<QXContextMutable>& context,
                                                              qint64 number, bool details, const QString& phone,
                                                              const QString& nick)
{
    if (!qxIsValidNumber(number))
        return nullptr;
    if (details) {
        // No directory lookup takes place here: the form shows only what the link supplied.
        QXPubDirAPIContact person = QXPubDirAPIContact::initWithUin(number);
        person.setPhone(phone);
        person.setLabel(nick);
        auto form = QXAddContactDetailsViewController::initWithContextAndAdditionalContactData(context, person);
        form->setDelegate(QXAddContactLinkDelegate::shared());
        return qxAddContactNavigationController(form);
    }
    auto screen = QXAddContactViewController::initWithContextAndUin(context, number);
    screen->setDelegate(QXAddContactLinkDelegate::shared());
    // The search has to wait for the screen to appear, as its result is pushed onto the navigation
    // controller created below.
    screen->setSearchesWhenShown(true);
    return qxAddContactNavigationController(screen);
}

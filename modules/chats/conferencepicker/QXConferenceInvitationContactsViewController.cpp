/*
 * Runs the picker from opening to closing: it builds the bar, fills the table, follows changes of
 * the conference and carries out the choice. Done and Cancel only note an action and dismiss the
 * screen; viewDidDisappear then performs that action through the messages controller. A change in
 * the conference table while the screen exists drops new members from the added people and cuts
 * the contact lists again. The added people outlive an unload of the view, while the contact lists
 * are emptied and rebuilt on the next load.
 */
#include "modules/chats/conferencepicker/QXConferenceInvitationContactsViewController.h"

#include "modules/chats/QXConference.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/contacts/list/QXContactsPickerSections.h"

#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXContextMutable.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr qreal kPickerBarHeight = 44;
// What the server is asked to give each invited person, and what they count as locally until
// the server's own word arrives.
constexpr qint32 kPickerInvitationPrivileges = 30;
constexpr qint32 kPickerInvitedLocalPrivileges = 2;

} // namespace

std::shared_ptr<QXConferenceInvitationContactsViewController>
QXConferenceInvitationContactsViewController::initWithConferenceIdContext(const QString& conferenceId,
                                                                         std::shared_ptr<QXContextMutable> context)
{
    auto screen = std::make_shared<QXConferenceInvitationContactsViewController>(conferenceId, context);
    if (const auto messages = context ? context->messagesController() : nullptr) {
        // The observation is set up here and not in the constructor, because a weak pointer to the
        // screen can be had only once a shared pointer owns it. Held weakly, the callback does not
        // keep the screen alive.
        std::weak_ptr<QXConferenceInvitationContactsViewController> weak = screen;
        screen->conferencesObservation_ = messages->observe(QXMessagesController::kConferencesKey, fnd::ObservingOption::New,
                                                            [weak](const fnd::KeyValueChange&) {
                                                                if (const auto strong = weak.lock())
                                                                    strong->conferencesDidChange();
                                                            });
    }
    return screen;
}

QXConferenceInvitationContactsViewController::QXConferenceInvitationContactsViewController(
    const QString& conferenceId, std::shared_ptr<QXContextMutable> context)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain), conferenceId_(conferenceId)
{
}

QXConferenceInvitationContactsViewController::~QXConferenceInvitationContactsViewController()
{
    conferencesObservation_.reset();
}

// ---- Bar ----------------------------------------------------------------------------------

void QXConferenceInvitationContactsViewController::setBarButtonItemEnabled(const std::shared_ptr<ui::BarButtonItem>& item,
                                                                           bool enabled)
{
    // The last argument tells whether this is the cancel button. The test for null keeps a missing
    // item from matching a cancelItem_ that is itself still null.
    QXContactsPickerSections::setBarButtonItemEnabled(item, enabled, item && item == cancelItem_);
}

void QXConferenceInvitationContactsViewController::updateDoneButton()
{
    // A new conference needs at least two added people, so going back from two to one disables the
    // button again. For an existing conference the button stays as loadView left it, which is
    // enabled.
    if (isNewConference())
        setBarButtonItemEnabled(doneItem_, added_.size() >= 2);
}

void QXConferenceInvitationContactsViewController::donePressed()
{
    // Nothing is sent yet: runActionOnClose reads this once the screen has disappeared.
    actionOnClose_ = isNewConference() ? ActionCreateConference : ActionInviteToConference;
    dismissModalViewControllerAnimated(true);
}

void QXConferenceInvitationContactsViewController::cancelPressed()
{
    actionOnClose_ = ActionNothing;
    dismissModalViewControllerAnimated(true);
}

// ---- View ---------------------------------------------------------------------------------

void QXConferenceInvitationContactsViewController::loadView()
{
    QXModuleTableViewController::loadView();
    const qreal width = view()->bounds().width();
    // The bar's handlers hold the screen weakly, since the screen itself keeps the items made here
    // and strong handlers could form a cycle.
    std::weak_ptr<QXConferenceInvitationContactsViewController> weak =
        std::static_pointer_cast<QXConferenceInvitationContactsViewController>(shared_from_this());
    const auto made = QXContactsPickerSections::makeBar(
        fnd::localizedString(QStringLiteral("Konferencja")), width, kPickerBarHeight, shared_from_this(),
        [weak] {
            if (const auto strong = weak.lock())
                strong->cancelPressed();
        },
        [weak] {
            if (const auto strong = weak.lock())
                strong->donePressed();
        });
    navigationBar_ = made.bar;
    cancelItem_ = made.cancel;
    doneItem_ = made.done;
    // The last row of the bar, at 43 of its 44. The flexible top margin keeps it at the lower edge
    // if the bar's height changes.
    auto* line = new ui::View(QRectF(0, kPickerBarHeight - 1, width, 1));
    line->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3));
    line->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    navigationBar_->addSubview(line);

    setBarButtonItemEnabled(cancelItem_, true);
    // Looks at added_ as well, because people picked before an unload are still there when the
    // view is loaded again.
    setBarButtonItemEnabled(doneItem_, !isNewConference() || added_.size() >= 2);
    view()->addSubview(navigationBar_);
}

void QXConferenceInvitationContactsViewController::viewDidLoad()
{
    QXModuleTableViewController::viewDidLoad();
    reloadContacts();
    ui::TableView* table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(
        toskSettingsThemeColor(kQXThemeConferenceInvitationBackgroundColor, ui::Color::rgb255(238, 240, 243)));
    const QRectF bounds = view()->bounds();
    // The table takes what the bar leaves: in a view 460 high it starts at 44 and is 416 high.
    table->setFrame(QRectF(0, kPickerBarHeight, bounds.width(), bounds.height() - kPickerBarHeight));
    table->reloadData();
}

void QXConferenceInvitationContactsViewController::viewDidUnload()
{
    navigationBar_ = nullptr;
    cancelItem_.reset();
    doneItem_.reset();
    // Flat list and sections are emptied together; added_ is kept, so the user's picks survive,
    // and viewDidLoad rebuilds the rest through reloadContacts.
    setContacts({});
    contactSections_.clear();
    QXModuleTableViewController::viewDidUnload();
}

bool QXConferenceInvitationContactsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

// ---- Conference changes and closing -------------------------------------------------------

void QXConferenceInvitationContactsViewController::conferencesDidChange()
{
    const QList<qint64> members = interlocutors();
    // Whoever has become a member meanwhile must not be invited again or shown twice: with 5 and 7
    // added and 7 now a member, only 5 remains. This comes before the button update and the
    // reload, which both depend on added_.
    for (qint64 member : members)
        added_.removeAll(member);
    updateDoneButton();
    reloadContacts();
    // The observation starts with the screen, not with its view, so a change can arrive when there
    // is no table to refresh.
    if (tableView())
        tableView()->reloadData();
}

void QXConferenceInvitationContactsViewController::viewDidDisappear(bool animated)
{
    QXModuleTableViewController::viewDidDisappear(animated);
    runActionOnClose();
}

void QXConferenceInvitationContactsViewController::runActionOnClose()
{
    // ActionNothing, as after Cancel, matches neither branch below, so the added people are simply
    // left unused.
    const int action = actionOnClose_;
    actionOnClose_ = ActionNothing; // once only, whatever brings the screen back
    const auto messages = context() ? context()->messagesController() : nullptr;
    if (action == ActionCreateConference && messages) {
        messages->createConferenceWithInterlocutors(added_);
    } else if (action == ActionInviteToConference) {
        // A copy: the announced change drops the new members from the added ones.
        const QList<qint64> invited = added_;
        // The action has been reset already, so without a controller the invitations are not tried
        // again later.
        if (!messages)
            return;
        // The new people are entered in the conference locally first, then the invitations go out.
        messages->updateConferenceUsersWithPermission(conferenceId_, invited, kPickerInvitedLocalPrivileges);
        const quint64 id = QXMessagesController::conferenceIdForStr(conferenceId_);
        // One call for each person, with a list of one: three added people make three invitations,
        // all with the same privileges.
        for (qint64 number : invited)
            messages->inviteUsersToConferenceWithPrivileges(id, {{QString::number(number), kPickerInvitationPrivileges}});
    }
}

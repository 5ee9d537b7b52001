/*
 * Runs the recipients screen from its making to its answer. The maker registered with the shell
 * builds it, loadView adds the bar, and viewDidLoad cuts the contacts and lays the table under
 * that bar. The first accepted press of either button sets finished_, after which further presses
 * do nothing. respond_ is emptied as it is used, either by answer on cancelling or by moving into
 * the send request, so it cannot be called twice. The chosen recipients outlast an unloaded view,
 * while the sections are cut again.
 */
#include "modules/webapps/QXExternalAppsNotificationContactsViewController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsPickerSections.h"

#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/QXContextMutable.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/webapps/QXAppsAPI.h"

#include <utility>

namespace {

constexpr qreal kRecipientsBarHeight = 44;

} // namespace

std::shared_ptr<QXExternalAppsNotificationContactsViewController>
QXExternalAppsNotificationContactsViewController::initWithContextAndMessageAndClientIdAndLimitAndURI(
    std::shared_ptr<QXContextMutable> context, const QString& message, const QString& clientId, std::optional<qint64> limit,
    const QString& uri, Respond respond)
{
    return std::make_shared<QXExternalAppsNotificationContactsViewController>(std::move(context), message, clientId, limit,
                                                                              uri, std::move(respond));
}

// The maker needs no existing screen: it builds a new one for each prompt and hands it over as the
// base type.
void QXExternalAppsNotificationContactsViewController::registerRecipientsPicker()
{
    QXNotificationRecipientsPicker::setMaker([](const std::shared_ptr<QXContextMutable>& context,
                                                const QXNotificationRecipientsPicker::Prompt& prompt, Respond respond) {
        return std::static_pointer_cast<ui::ViewController>(initWithContextAndMessageAndClientIdAndLimitAndURI(
            context, prompt.message, prompt.clientId, prompt.limit, prompt.uri, std::move(respond)));
    });
}

QXExternalAppsNotificationContactsViewController::QXExternalAppsNotificationContactsViewController(
    std::shared_ptr<QXContextMutable> context, const QString& message, const QString& clientId, std::optional<qint64> limit,
    const QString& uri, Respond respond)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain), message_(message), clientId_(clientId),
      limit_(limit), uri_(uri), respond_(std::move(respond))
{
}

QXExternalAppsNotificationContactsViewController::~QXExternalAppsNotificationContactsViewController() = default;

// ---- Bar ----------------------------------------------------------------------------------

void QXExternalAppsNotificationContactsViewController::setBarButtonItemEnabled(const std::shared_ptr<ui::BarButtonItem>& item,
                                                                               bool enabled)
{
    // The last argument tells whether the item is the cancel button. The null test matters before
    // loadView and after viewDidUnload, when a null item would equal the null cancelItem_.
    QXContactsPickerSections::setBarButtonItemEnabled(item, enabled, item && item == cancelItem_);
}

// The button's state is computed, not observed, so this must run after each change to receivers_
// or finished_ and whenever the bar is made anew.
void QXExternalAppsNotificationContactsViewController::updateDoneButton()
{
    // Once the page has its answer, nothing may send the notification a second time.
    setBarButtonItemEnabled(doneItem_, !finished_ && !receivers_.isEmpty());
}

void QXExternalAppsNotificationContactsViewController::answer(qint32 status)
{
    // respond_ is emptied before the call, so another call to answer, even one made from within
    // the response, finds nothing to run.
    if (const Respond respond = std::exchange(respond_, Respond()))
        respond(status);
}

void QXExternalAppsNotificationContactsViewController::donePressed()
{
    // Repeats the conditions that disable the button, because this method is public and can be
    // called without it.
    if (finished_ || receivers_.isEmpty())
        return;
    // Set before updateDoneButton, which reads it to disable the button.
    finished_ = true;
    updateDoneButton();
    setBarButtonItemEnabled(cancelItem_, false);
    // The page learns the outcome once the service has answered; the screen may be gone by
    // then, so the answer travels with the request rather than with the screen.
    const auto apps = QXAppsAPI::initWithContext(context());
    // The callback holds the response function and not the controller. It passes 0 when the
    // service accepted the notification and 1 when it did not.
    apps->sendNotificationToContactsWithClientIdAndURI(message_, receivers_, clientId_, uri_,
                                                       [respond = std::exchange(respond_, Respond())](bool accepted) {
                                                           if (respond)
                                                               respond(accepted ? kStatusSent : kStatusNotSent);
                                                       });
    dismissModalViewControllerAnimated(true);
}

void QXExternalAppsNotificationContactsViewController::cancelPressed()
{
    if (finished_)
        return;
    finished_ = true;
    updateDoneButton();
    // No request is made on this path, so the page gets status 1 at once. finished_ is already
    // set, so a press arriving during the answer is ignored.
    answer(kStatusNotSent);
    dismissModalViewControllerAnimated(true);
}

// ---- View ---------------------------------------------------------------------------------

void QXExternalAppsNotificationContactsViewController::loadView()
{
    QXModuleTableViewController::loadView();
    // The button handlers hold the controller weakly: a press that comes after it is gone fails to
    // lock and does nothing.
    std::weak_ptr<QXExternalAppsNotificationContactsViewController> weak =
        std::static_pointer_cast<QXExternalAppsNotificationContactsViewController>(shared_from_this());
    const auto made = QXContactsPickerSections::makeBar(
        fnd::localizedString(QStringLiteral("Powiadomienie")), view()->bounds().width(), kRecipientsBarHeight,
        shared_from_this(),
        [weak] {
            if (const auto strong = weak.lock())
                strong->cancelPressed();
        },
        [weak] {
            if (const auto strong = weak.lock())
                strong->donePressed();
        });
    // The items are stored before the calls below, since setBarButtonItemEnabled recognises the
    // cancel button by comparing with cancelItem_ and updateDoneButton works on doneItem_.
    bar_ = made.bar;
    cancelItem_ = made.cancel;
    doneItem_ = made.done;
    // The view may be loaded again after an unload, so the new buttons take their state from
    // finished_ and receivers_ instead of starting enabled.
    setBarButtonItemEnabled(cancelItem_, !finished_);
    updateDoneButton();
    view()->addSubview(bar_);
}

void QXExternalAppsNotificationContactsViewController::viewDidLoad()
{
    QXModuleTableViewController::viewDidLoad();
    // Comes before reloadData, as the table's row counts are read from sections_. Recipients
    // chosen before an unload are still in receivers_ and are passed on as chosen.
    reloadContacts();
    ui::TableView* table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(
        toskSettingsThemeColor(kQXThemeExternalAppsNotificationBackgroundColor, ui::Color::rgb255(238, 240, 243)));
    const QRectF bounds = view()->bounds();
    // Leaves the top 44 to the bar: in a view 460 high the table starts at 44 and is 416 high.
    table->setFrame(QRectF(0, kRecipientsBarHeight, bounds.width(), bounds.height() - kRecipientsBarHeight));
    table->reloadData();
}

void QXExternalAppsNotificationContactsViewController::viewDidUnload()
{
    // A plain pointer to a subview of the view being given up, so it must not be kept.
    bar_ = nullptr;
    cancelItem_.reset();
    doneItem_.reset();
    // Only what viewDidLoad rebuilds is dropped; receivers_ stays, so the user's choice is not
    // lost.
    sections_.clear();
    defaultIndexPaths_.clear(); // they point into the sections just dropped
    QXModuleTableViewController::viewDidUnload();
}

bool QXExternalAppsNotificationContactsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation)
{
    return true;
}

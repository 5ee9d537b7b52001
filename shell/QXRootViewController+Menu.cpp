// The application menu of the root screen and the screens it opens.
#include "shell/QXRootViewController.h"

#include "shell/QXOutsideURL.h"
#include "shell/QXRootViewControllerAppDelegate.h"
#include "shell/QXRootViewControllerChild.h"

#include "Framework/QXFramework/QXLicences/UIViewController+QXHierarchy.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "accounts/settings/ToskAppSettingsViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <optional>

namespace {

// Kept in a function-local static, so it is built on first use and there is one slot for the whole
// process, shared by every root controller. Handing out a reference is what lets
// setArchiveIndexMaker replace the maker that openArchive calls later.
QXArchiveIndexMaker& archiveIndexMaker()
{
    static QXArchiveIndexMaker maker;
    return maker;
}

QXConferencePickerMaker& conferencePickerMaker()
{
    static QXConferencePickerMaker maker;
    return maker;
}

// The archive's filter for a chat URL: its first "&"-part, read after the interlocutors' or
// the conference's key.
std::optional<std::pair<QString, qint64>> archiveFilterForChatURL(const QString& url)
{
    // For "chat_interlocutors=42&x=1" the text is cut to "chat_interlocutors=42", the split at the
    // marker gives an empty string and "42", and the result pairs "interlocutorID" with the value
    // read from "42". For "a=1&chat_conferenceId=7" only "a=1" is looked at, so there is no
    // filter.
    QString text = url;
    const QStringList parts = text.split(QLatin1Char('&'));
    if (parts.size() >= 2)
        text = parts.first();
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("chat_interlocutors="), QStringLiteral("interlocutorID")},
        {QStringLiteral("chat_conferenceId="), QStringLiteral("conferenceID")},
    };
    // Table order decides: a text holding both markers is filtered by interlocutor. Fewer than two
    // pieces after the split means the marker does not occur.
    for (const auto& [marker, key] : keys) {
        const QStringList split = text.split(marker);
        if (split.size() >= 2)
            return std::make_pair(key, QXOutsideURL::integerValue(split.last()));
    }
    return std::nullopt;
}

} // namespace

void QXRootViewController::setArchiveIndexMaker(QXArchiveIndexMaker maker)
{
    archiveIndexMaker() = std::move(maker);
}

void QXRootViewController::setConferencePickerMaker(QXConferencePickerMaker maker)
{
    conferencePickerMaker() = std::move(maker);
}

void QXRootViewController::notifyFirefoxButtonPressed()
{
    // Choosing sign-out raises this flag, and the menu cannot be opened here while it is set.
    if (fireFoxButtonDisabled_)
        return;
    auto* sheet = new ui::ActionSheet(QString(), std::static_pointer_cast<ui::ActionSheetDelegate>(self()), QString(),
                                      QString(), QStringList());
    // A title's position becomes the button index that the click callback receives, so this order
    // has to match the MenuButton values. The literals go through fromUtf8 because "Mój profil" is
    // not plain ASCII.
    for (const char* title : {"Archiwum", "Konferencja", "Mój profil", "Ustawienia", "Wyloguj", "Anuluj"})
        sheet->addButtonWithTitle(fnd::localizedString(QString::fromUtf8(title)));
    sheet->setCancelButtonIndex(MenuCancel);
    const auto orientation = ui::Application::sharedApplication().statusBarOrientation();
    // In other orientations sign-out has no destructive mark, but its index and handling stay the
    // same.
    if (orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown)
        sheet->setDestructiveButtonIndex(MenuLogout);
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    sheet->setTag(kApplicationMenuTag);
    sheet->showInView(view());
}

void QXRootViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index)
{
    // The tag tells this menu from other sheets that report to the same delegate. MenuCancel is
    // the upper bound, so cancelling and a negative index both end here, and the switch sees real
    // choices only.
    if (!sheet || sheet->tag() != kApplicationMenuTag || index < 0 || index >= MenuCancel)
        return;
    switch (MenuButton(index)) {
    case MenuArchive:
        openArchive();
        break;
    case MenuConference:
        // A maker that was never set is logged, while one that returns null just leaves the screen
        // as it is.
        if (const auto& make = conferencePickerMaker()) {
            if (const auto picker = make(QString(), context_))
                presentModalViewControllerAnimated(picker, true);
        } else {
            qCInfo(lcQX) << "no conference picker registered";
        }
        break;
    case MenuProfile:
        if (const auto delegate = QXRootViewControllerAppDelegate::current())
            delegate->startEditProfile();
        break;
    case MenuSettings:
        openSettings();
        break;
    case MenuLogout:
        // The sign-out starts once the menu has gone (actionSheetDidDismissWithButtonIndex):
        // its spinner lies under the menu's window.
        fireFoxButtonDisabled_ = true;
        logoutChosen_ = true;
        break;
    case MenuCancel:
        break;
    }
}

void QXRootViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet* sheet, qsizetype index)
{
    if (!sheet || sheet->tag() != kApplicationMenuTag || index != MenuLogout)
        return;
    startChosenLogout();
}

void QXRootViewController::startChosenLogout()
{
    // Clicking and dismissing arrive as two callbacks, joined by this flag. It is cleared before
    // the sign-out starts, so a second call does nothing until sign-out is chosen again.
    if (!logoutChosen_)
        return;
    logoutChosen_ = false;
    if (context_ && context_->profile())
        context_->profile()->logoutAndUpdatePNState();
}

void QXRootViewController::openArchive()
{
    const auto& make = archiveIndexMaker();
    if (!make) {
        qCInfo(lcQX) << "no archive registered";
        return;
    }
    const auto archive = make(context_);
    if (!archive)
        return;
    // The delegate and the filter are both set before the archive is presented, so it comes up
    // already narrowed to the open chat. When another module is active, or the chat's URL yields
    // no filter, it opens unfiltered.
    archive->setModalViewDelegate(std::static_pointer_cast<QXRootViewControllerModalViewDelegate>(self()));
    if (activeChild_ && activeChild_->moduleURL() == QStringLiteral("qx-chats://")) {
        if (const std::optional<QString> url = activeChild_->getURL()) {
            if (const auto filter = archiveFilterForChatURL(*url))
                archive->performActionWithParameters({{filter->first, filter->second}});
        }
    }
    archive->presentModallyOn(this);
}

void QXRootViewController::openSettings()
{
    auto settings = std::make_shared<ToskAppSettingsViewController>(QStringLiteral("ToskAppSettingsView"));
    settings->setDelegate(std::static_pointer_cast<ToskSettingsDelegate>(self()));
    settings->setShowCreditsFooter(false);
    settings->setShowDoneButton(true);
    presentModalViewControllerAnimated(std::make_shared<ui::NavigationController>(settings), true);
    // Without an application delegate the settings still open; just the sync request is dropped.
    if (const auto delegate = QXRootViewControllerAppDelegate::current())
        delegate->requestPreferencesSync();
}

void QXRootViewController::settingsViewControllerDidEnd(ToskAppSettingsViewController*)
{
    dismissModalViewControllerAnimated(true);
    // Changed preferences go to the server when the screen is closed, not at each edit.
    QXPreferences::sharedPreferences()->writeToServerIfChanged();
}

void QXRootViewController::dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated)
{
    // The request goes to the controller above the given one, its parent or presenter. If there is
    // none, nothing happens.
    if (ui::ViewController* above = parentOrPresentingViewController(controller))
        above->dismissModalViewControllerAnimated(animated);
}

void QXRootViewController::shouldPresentBigAdViewController(const std::shared_ptr<ui::ViewController>& controller)
{
    // Only stored for now: viewDidDisappear presents it. A second call before then replaces the
    // first controller.
    bigAdViewController_ = controller;
}

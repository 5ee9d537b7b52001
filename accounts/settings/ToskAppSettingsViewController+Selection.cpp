/*
 * Decides what a tap on a settings row does. The table first asks whether the row may be selected,
 * then reports the selection, and the specifier's type picks the action: push another screen, put
 * the cursor in a text field, open a URL, run a button or start a mail. The screens for value
 * lists and for child panes read from a file are made once, kept in viewList() and filled anew for
 * each row. Rows that start an action in place are deselected first; rows that push one of these
 * screens stay selected.
 */
#include "accounts/settings/ToskAppSettingsViewController.h"

#include "accounts/settings/ToskMailComposeSpecifier.h"
#include "accounts/settings/ToskSettingsSpecifierTypes.h"
#include "accounts/settings/ToskSpecifierValuesViewController.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/settings/SettingsClassRegistry.h"
#include "platform/ui/settings/SettingsReader.h"
#include "platform/ui/settings/SettingsSpecifierKeys.h"
#include "platform/ui/settings/SettingsTextFieldCell.h"

#include <QUrl>

std::optional<ui::IndexPath> ToskAppSettingsViewController::tableViewWillSelectRowAtIndexPath(ui::TableView*,
                                                                                           const ui::IndexPath& indexPath)
{
    // Returning no path refuses the selection. A toggle row is worked by its switch, so a tap
    // beside the switch does nothing.
    if (settingsReader()->specifierForIndexPath(indexPath).type() == ui::kSettingsToggleSwitchSpecifier)
        return std::nullopt;
    return indexPath;
}

void ToskAppSettingsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView,
                                                                     const ui::IndexPath& indexPath)
{
    const ui::SettingsSpecifier specifier = settingsReader()->specifierForIndexPath(indexPath);
    const QString type = specifier.type();
    if (type == ui::kSettingsMultiValueSpecifier) {
        openValuesScreen(specifier, indexPath);
    } else if (type == ui::kSettingsTextFieldSpecifier) {
        // The table may have no cell for this row at the moment, or one of another class; the cast
        // then gives null and the tap has no effect.
        if (auto* cell = dynamic_cast<ui::SettingsTextFieldCell*>(tableView->cellForRowAtIndexPath(indexPath)))
            cell->textField()->becomeFirstResponder();
    } else if (type == ui::kSettingsChildPaneSpecifier) {
        openChildPane(specifier, indexPath);
    } else if (type == kToskOpenURLSpecifier) {
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
        openURL(specifier);
    } else if (type == kToskButtonSpecifier) {
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
        tapButton(specifier);
    } else if (type == kToskMailComposeSpecifier) {
        tableView->deselectRowAtIndexPathAnimated(indexPath, true);
        composeMail(specifier);
    } else {
        // The remaining types have nothing to open, so the highlight is removed at once, without
        // animation.
        tableView->deselectRowAtIndexPathAnimated(indexPath, false);
    }
}

void ToskAppSettingsViewController::openValuesScreen(const ui::SettingsSpecifier& specifier,
                                                     const ui::IndexPath& indexPath)
{
    ViewListEntry& entry = viewList()[0];
    if (!entry.viewController)
        entry.viewController = std::make_shared<ToskSpecifierValuesViewController>(entry.viewName);
    // The cast is unchecked, so slot 0 must hold nothing but a values screen, just as slot 1 must
    // hold only a child of this class.
    auto values = std::static_pointer_cast<ToskSpecifierValuesViewController>(entry.viewController);
    currentIndexPath_ = indexPath;
    // The screen is shared by all multi-value rows, so the specifier has to be set at every
    // opening or it would show the values of the row opened before.
    values->setCurrentSpecifier(specifier);
    values->setSettingsReader(settingsReader());
    values->setSettingsStore(settingsStore());
    // Keeps a second tap from pushing the same controller again while pushing_ is still set.
    if (pushing_)
        return;
    pushing_ = true;
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewControllerAnimated(values, true);
}

void ToskAppSettingsViewController::openChildPane(const ui::SettingsSpecifier& specifier, const ui::IndexPath& indexPath)
{
    ui::NavigationController* navigation = navigationController();
    const QString className = specifier.viewControllerClass();
    // A class name takes precedence over a file: the pane then comes from the registry, is made
    // anew at each tap and is not kept in viewList().
    if (!className.isEmpty()) {
        const auto maker = ui::SettingsClassRegistry::viewControllerMaker(className);
        std::shared_ptr<ui::ViewController> pane =
            maker(specifier.viewControllerInitializer(), specifier.file(), specifier.key());
        // No pane was made, so there is nothing to push; the row is deselected so that it does not
        // stay highlighted.
        if (!pane) {
            tableView()->deselectRowAtIndexPathAnimated(indexPath, true);
            return;
        }
        // Taking the delegate and the store is optional for a registered pane: one that is no
        // ToskSettingsPane is pushed as it was made.
        if (auto* accepting = dynamic_cast<ToskSettingsPane*>(pane.get())) {
            accepting->setDelegate(delegate_);
            accepting->setSettingsStore(settingsStore());
        }
        if (navigation) {
            // Whatever delegate the navigation controller had is taken off before the push, so it
            // is not told of this pane.
            navigation->setDelegate({});
            navigation->pushViewControllerAnimated(pane, true);
        }
        return;
    }
    if (specifier.file().isEmpty()) {
        tableView()->deselectRowAtIndexPathAnimated(indexPath, true);
        return;
    }
    ViewListEntry& entry = viewList()[1];
    // The child is of this same class, so its rows are built and handled by the same code. Store,
    // delegate and folder are given once, when it is made; file and title change with each row and
    // are set below at every opening.
    if (!entry.viewController) {
        auto child = std::make_shared<ToskAppSettingsViewController>(entry.viewName);
        child->setShowDoneButton(false);
        child->setSettingsStore(settingsStore());
        child->setDelegate(delegate_);
        child->setSettingsFolder(folder_);
        entry.viewController = child;
    }
    auto child = std::static_pointer_cast<ToskAppSettingsViewController>(entry.viewController);
    currentIndexPath_ = indexPath;
    child->setFile(specifier.file());
    child->setTitle(specifier.title());
    child->setShowCreditsFooter(false);
    if (navigation)
        navigation->pushViewControllerAnimated(child, true);
}

// The address is taken from the specifier's file field. Strict parsing turns a malformed one, such
// as one with a bare space, into an invalid QUrl instead of repairing it.
void ToskAppSettingsViewController::openURL(const ui::SettingsSpecifier& specifier)
{
    // The application opens only the schemes of its allow-list.
    ui::Application::sharedApplication().openURL(QUrl(specifier.file(), QUrl::StrictMode));
}

void ToskAppSettingsViewController::tapButton(const ui::SettingsSpecifier& specifier)
{
    // The delegate goes first, and true from it means the tap is dealt with. Otherwise the
    // registry is asked for the class and action the specifier names; if there is no class name or
    // no such action, nothing happens.
    if (auto delegate = delegate_.lock())
        if (delegate->settingsViewControllerButtonTappedForKey(this, specifier.key()))
            return;
    const QString className = specifier.buttonClass();
    if (className.isEmpty())
        return;
    if (const auto action = ui::SettingsClassRegistry::buttonAction(className, specifier.buttonAction()))
        action(this, specifier.key());
}

void ToskAppSettingsViewController::composeMail(const ui::SettingsSpecifier& specifier)
{
    // Stays unset when there is no delegate, which toskMailComposeURL() can tell apart from a body
    // that is merely empty.
    std::optional<QString> body;
    if (auto delegate = delegate_.lock())
        body = delegate->mailComposeBody();
    // The alert is shown only when the application reports that it could not open the mail URL.
    if (ui::Application::sharedApplication().openURL(toskMailComposeURL(specifier, body)))
        return;
    auto* alert = new ui::AlertView(
        fnd::localizedString(QStringLiteral("Mail not configured")),
        fnd::localizedString(QStringLiteral("This device is not configured for sending Email. Please configure the Mail "
                                            "settings in the Settings app.")),
        {}, fnd::localizedString(QStringLiteral("OK")), {});
    alert->show();
}

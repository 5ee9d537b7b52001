#pragma once

#include "accounts/settings/ToskSettingsDelegate.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextFieldDelegate.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace fnd {
class Timer;
}

namespace ui {
class SettingsReader;
class SettingsSliderCell;
class SettingsSpecifier;
class SettingsStore;
class SettingsTextFieldCell;
class SettingsToggleSwitchCell;
class TextField;
} // namespace ui

// Posted on the default centre after each value the settings screens store: the setting's key
// as payload (a QString) and { key: the value now stored } as user info.
inline const QString kAppSettingChanged = QStringLiteral("kAppSettingChanged");

// The settings screen: the user's preferences as a table built from a settings description
// ("Root" unless told otherwise), every change written to the user defaults at once. The three
// switches of account settings kept on the server stay disabled with grey titles until the
// server's values were read or 40 seconds passed; the table is redrawn half a second after
// that. "Gotowe" ends the screen through its delegate. Main thread only.
class ToskAppSettingsViewController : public ui::TableViewController,
                                      public ui::TextFieldDelegate,
                                      public ui::NavigationControllerDelegate,
                                      public ToskSettingsPane {
public:
    static constexpr double kPreferencesWaitSeconds = 40.0;
    static constexpr double kReloadDelaySeconds = 0.5;

    // `nibName` names the screen's view resource ("ToskAppSettingsView"); the done button and
    // the credits footer start on.
    explicit ToskAppSettingsViewController(const QString& nibName = QStringLiteral("ToskAppSettingsView"));
    ~ToskAppSettingsViewController() override;

    QString nibName() const { return nibName_; }
    bool showDoneButton() const { return showDoneButton_; }
    void setShowDoneButton(bool show) { showDoneButton_ = show; }
    bool showCreditsFooter() const { return showCreditsFooter_; }
    void setShowCreditsFooter(bool show) { showCreditsFooter_ = show; }
    std::weak_ptr<ToskSettingsDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ToskSettingsDelegate> delegate) override { delegate_ = std::move(delegate); }

    // Made on first use over the standard user defaults; a child screen shares its parent's.
    std::shared_ptr<ui::SettingsStore> settingsStore();
    void setSettingsStore(std::shared_ptr<ui::SettingsStore> store) override { settingsStore_ = std::move(store); }
    // The description shown; setting another one drops the reader and scrolls to the top.
    QString file() const { return file_; }
    void setFile(const QString& file);
    // Where descriptions are read from (the application's bundled ones unless told otherwise);
    // child screens read from the same folder.
    QString settingsFolder() const { return folder_; }
    void setSettingsFolder(const QString& folder);
    // Made on first use from file().
    std::shared_ptr<ui::SettingsReader> settingsReader();

    // The wait for the account settings has ended (answer or time-out).
    bool havePreferences() const { return havePreferences_; }
    bool isPushing() const { return pushing_; }
    ui::IndexPath currentIndexPath() const { return currentIndexPath_; }
    // The value-list screen and the child settings screen made so far (null until then).
    std::shared_ptr<ui::ViewController> valuesViewController() const;
    std::shared_ptr<ui::ViewController> childSettingsViewController() const;

    void preferencesReadFromServerSuccess();
    void preferencesReadFromServerFailed();
    void reload();
    void reloadTableViewData();
    void resetReloadTimer();
    void synchronizeSettings();
    void dismiss();
    void updateTheme();

    // Value changes of the rows' controls.
    void toggledValue(ui::SettingsToggleSwitchCell* cell);
    void sliderChangedValue(ui::SettingsSliderCell* cell);
    void textChanged(ui::SettingsTextFieldCell* cell);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    // What the screen needs in a popover: 320 wide, at most 2000 high.
    QSizeF contentSizeForViewInPopover();

    qsizetype numberOfSectionsInTableView(ui::TableView* tableView) override;
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    ui::View* tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    qreal tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    ui::View* tableViewViewForFooterInSection(ui::TableView* tableView, qsizetype section) override;
    qreal tableViewHeightForFooterInSection(ui::TableView* tableView, qsizetype section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

    void textFieldDidBeginEditing(ui::TextField* textField) override;
    bool textFieldShouldReturn(ui::TextField* textField) override;

    void navigationControllerWillShowViewControllerAnimated(ui::NavigationController* navigationController,
                                                            ui::ViewController* viewController, bool animated) override;

    // The three switches whose values the server keeps.
    static bool isServerBackedKey(const QString& key);
    // The text of a section's footer, the credits line included where it shows.
    QString footerTextForSection(qsizetype section);

private:
    struct ViewListEntry {
        QString viewName;
        std::shared_ptr<ui::ViewController> viewController;
    };
    std::vector<ViewListEntry>& viewList();
    std::shared_ptr<ToskAppSettingsViewController> self();
    void startWaitingForPreferences();
    void endWaitForPreferences();
    void addBarItems();
    void storeValue(const QVariant& value, const QString& key);
    ui::TableViewCell* cellForSpecifier(ui::TableView* tableView, const ui::SettingsSpecifier& specifier);
    void configureToggleSwitchCell(ui::SettingsToggleSwitchCell* cell, const ui::SettingsSpecifier& specifier);
    void configureTextFieldCell(ui::SettingsTextFieldCell* cell, const ui::SettingsSpecifier& specifier);
    void configureSliderCell(ui::SettingsSliderCell* cell, const ui::SettingsSpecifier& specifier);
    void openValuesScreen(const ui::SettingsSpecifier& specifier, const ui::IndexPath& indexPath);
    void openChildPane(const ui::SettingsSpecifier& specifier, const ui::IndexPath& indexPath);
    void tapButton(const ui::SettingsSpecifier& specifier);
    void composeMail(const ui::SettingsSpecifier& specifier);
    void openURL(const ui::SettingsSpecifier& specifier);

    QString nibName_;
    std::weak_ptr<ToskSettingsDelegate> delegate_;
    QString file_ = QStringLiteral("Root");
    QString folder_;
    std::shared_ptr<ui::SettingsReader> settingsReader_;
    std::shared_ptr<ui::SettingsStore> settingsStore_;
    std::vector<ViewListEntry> viewList_;
    ui::IndexPath currentIndexPath_;
    QPointer<ui::TextField> currentFirstResponder_;
    bool showCreditsFooter_ = true;
    bool showDoneButton_ = true;
    bool pushing_ = false;
    bool havePreferences_ = false;
    std::shared_ptr<fnd::Timer> timeoutTimer_;
    std::shared_ptr<fnd::Timer> reloadTimer_;
    fnd::ObserverRegistration waitObservation_;
    std::vector<fnd::ObserverRegistration> lifecycleObservations_;
    QXThemeChangeObserver themeObserver_;
};

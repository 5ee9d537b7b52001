#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/settings/SettingsSpecifier.h"

#include <QPointer>
#include <QString>

#include <memory>

namespace ui {
class SettingsReader;
class SettingsStore;
class TableView;
class TableViewCell;
} // namespace ui

// The value list of a multiple-choice setting: a row per value, a check on the current one.
// Picking a row stores its value at once (and announces it with kAppSettingChanged); a change
// of the setting made elsewhere while the list shows moves the check. "Powrót" goes back.
class ToskSpecifierValuesViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate {
public:
    static inline const QString kCellValue = QStringLiteral("kCellValue");

    explicit ToskSpecifierValuesViewController(const QString& nibName = QStringLiteral("ToskSpecifierValuesView"));

    QString nibName() const { return nibName_; }
    ui::TableView* tableView() const { return tableView_; }
    const ui::SettingsSpecifier& currentSpecifier() const { return currentSpecifier_; }
    void setCurrentSpecifier(const ui::SettingsSpecifier& specifier);
    void setSettingsReader(std::shared_ptr<ui::SettingsReader> reader) { settingsReader_ = std::move(reader); }
    // Made on first use over the standard user defaults when none was given.
    std::shared_ptr<ui::SettingsStore> settingsStore();
    void setSettingsStore(std::shared_ptr<ui::SettingsStore> store) { settingsStore_ = std::move(store); }
    // The row of the current value; invalid when the value is not listed.
    ui::IndexPath checkedItem() const { return checkedItem_; }

    void updateCheckedItem();
    void userDefaultsDidChange();
    void selectCell(ui::TableViewCell* cell);
    void deselectCell(ui::TableViewCell* cell);
    void pop();
    // The background of the active theme, also for a list on screen while the theme changes
    // (the theme's own list is one).
    void updateTheme();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    QString tableViewTitleForFooterInSection(ui::TableView* tableView, qsizetype section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

private:
    QString rowText(qsizetype row) const;

    QString nibName_;
    QPointer<ui::TableView> tableView_;
    ui::SettingsSpecifier currentSpecifier_;
    bool hasSpecifier_ = false;
    ui::IndexPath checkedItem_;
    std::shared_ptr<ui::SettingsReader> settingsReader_;
    std::shared_ptr<ui::SettingsStore> settingsStore_;
    fnd::ObserverRegistration userDefaultsObservation_;
    QXThemeChangeObserver themeObserver_;
};

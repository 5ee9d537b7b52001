#pragma once

#include <QString>

#include <memory>
#include <optional>

class ToskAppSettingsViewController;

namespace ui {
class SettingsSpecifier;
class SettingsStore;
class TableView;
class TableViewCell;
class View;
} // namespace ui

// What the settings screen tells its opener and asks of it. Only the end is required; every
// other operation is used only when the delegate answers it (its default answers nothing).
class ToskSettingsDelegate {
public:
    virtual ~ToskSettingsDelegate() = default;

    // The user ended the screen (the values are on disk): the opener dismisses it.
    virtual void settingsViewControllerDidEnd(ToskAppSettingsViewController* sender) = 0;

    // A button row was tapped; true when the delegate handled it.
    virtual bool settingsViewControllerButtonTappedForKey(ToskAppSettingsViewController*, const QString&) { return false; }
    // The body of a mail row's message, in place of the description's.
    virtual std::optional<QString> mailComposeBody() { return std::nullopt; }
    // A custom row's cell (the table owns it) and height; null / 0 when not answered.
    virtual ui::TableViewCell* tableViewCellForSpecifier(ui::TableView*, const ui::SettingsSpecifier&) { return nullptr; }
    virtual qreal tableViewHeightForSpecifier(ui::TableView*, const ui::SettingsSpecifier&) { return 0; }
    // A section's header view (the table owns it) and height, by the section's key; null / 0
    // when not answered.
    virtual ui::View* tableViewViewForHeaderForKey(ui::TableView*, const QString&) { return nullptr; }
    virtual qreal tableViewHeightForHeaderForKey(ui::TableView*, const QString&) { return 0; }
};

// A child-pane screen that takes the settings screen's delegate and store when it is opened
// from a settings row.
class ToskSettingsPane {
public:
    virtual ~ToskSettingsPane() = default;
    virtual void setDelegate(std::weak_ptr<ToskSettingsDelegate> delegate) = 0;
    virtual void setSettingsStore(std::shared_ptr<ui::SettingsStore> store) = 0;
};

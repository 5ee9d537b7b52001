/*
 * Builds the rows of a settings table from the reader's specifiers and writes what the user
 * changes back to the settings store. The table asks for a cell by index path, cellForSpecifier()
 * picks the kind of cell by the specifier's type, and for rows with a control a configure method
 * fills it from the store. Such a cell carries its specifier's key; when the control changes, the
 * handler takes the key from the cell, and storeValue() saves the value and posts a notification.
 * Cells are reused, so whatever differs between rows has to be set again at each filling.
 */
#include "accounts/settings/ToskAppSettingsViewController.h"

#include "accounts/settings/ToskSettingsSpecifierTypes.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/settings/SettingsReader.h"
#include "platform/ui/settings/SettingsSliderCell.h"
#include "platform/ui/settings/SettingsSpecifierKeys.h"
#include "platform/ui/settings/SettingsStore.h"
#include "platform/ui/settings/SettingsTextFieldCell.h"
#include "platform/ui/settings/SettingsTitleValueCell.h"
#include "platform/ui/settings/SettingsToggleSwitchCell.h"

namespace {

const QString kPlainCellIdentifier = QStringLiteral("ToskPlainCell");

template <class Cell>
Cell* reusedCell(ui::TableView* tableView, const QString& identifier)
{
    // The cast gives null both when the table has no spare cell and when the spare one is of
    // another class; the callers make a new cell in either case.
    return dynamic_cast<Cell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
}

// A reused cell with a control, or a new one whose control reports `events` to `changed`
// (the action lives in the control, which lives in the cell).
template <class Cell, class ControlType>
Cell* controlCell(ui::TableView* tableView, const QString& type, ControlType* (Cell::*control)() const,
                  ui::ControlEvents events, const ui::Target& target, const std::function<void(Cell*)>& changed)
{
    // A reused cell got its action when it was made. Adding the action again here would report one
    // change several times.
    if (auto* cell = reusedCell<Cell>(tableView, type))
        return cell;
    // The action hands over the cell and not a specifier, because the same cell may show another
    // row by the time its control changes.
    auto* cell = new Cell(type);
    (cell->*control)()->addTargetActionForControlEvents(target, [changed, cell](ui::Control*, ui::Event*) { changed(cell); },
                                                        events);
    return cell;
}

ui::TableViewCell* plainCell(ui::TableView* tableView, const ui::SettingsSpecifier& specifier, bool centred)
{
    // Buttons are queued under their specifier type and the other plain rows under a name of their
    // own, so the two kinds do not share spare cells.
    const QString identifier = centred ? kToskButtonSpecifier : kPlainCellIdentifier;
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, identifier);
    cell->textLabel()->setText(specifier.title());
    cell->textLabel()->setTextAlignment(centred ? ui::TextAlignment::Center : ui::TextAlignment::Left);
    return cell;
}

ui::SettingsTitleValueCell* titleValueCell(ui::TableView* tableView, const ui::SettingsSpecifier& specifier)
{
    auto* cell = reusedCell<ui::SettingsTitleValueCell>(tableView, specifier.type());
    if (!cell)
        cell = new ui::SettingsTitleValueCell(specifier.type());
    // The defaults suit a row that opens something. They are set at every use, as is the empty
    // detail text, because a child-pane row adds nothing to them, while a title-value row turns
    // the arrow and the touches off afterwards.
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    cell->setUserInteractionEnabled(true);
    cell->textLabel()->setText(specifier.title());
    cell->detailTextLabel()->setText(QString());
    return cell;
}

// A value shown as text: a text as it is, anything else by its description.
QString valueText(const QVariant& value)
{
    return value.toString();
}

} // namespace

qsizetype ToskAppSettingsViewController::numberOfSectionsInTableView(ui::TableView*)
{
    return settingsReader()->numberOfSections();
}

qsizetype ToskAppSettingsViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    return settingsReader()->numberOfRowsForSection(section);
}

qreal ToskAppSettingsViewController::tableViewHeightForRowAtIndexPath(ui::TableView* tableView,
                                                                      const ui::IndexPath& indexPath)
{
    const ui::SettingsSpecifier specifier = settingsReader()->specifierForIndexPath(indexPath);
    // Only custom-view rows get a height from the delegate, or 0 once the delegate is gone. The
    // other types answer -1, which is no measured height.
    if (specifier.type() != kToskCustomViewSpecifier)
        return -1;
    const auto delegate = delegate_.lock();
    return delegate ? delegate->tableViewHeightForSpecifier(tableView, specifier) : 0;
}

ui::TableViewCell* ToskAppSettingsViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                const ui::IndexPath& indexPath)
{
    return cellForSpecifier(tableView, settingsReader()->specifierForIndexPath(indexPath));
}

ui::TableViewCell* ToskAppSettingsViewController::cellForSpecifier(ui::TableView* tableView,
                                                                   const ui::SettingsSpecifier& specifier)
{
    // The type also serves as the reuse identifier of the typed cells, so a spare cell comes back
    // to a row of the same type, with the control that row needs.
    const QString type = specifier.type();
    // The controls get a weak reference as their target, so cells waiting for reuse do not keep
    // the screen alive.
    std::weak_ptr<ToskAppSettingsViewController> weak = self();

    if (type == ui::kSettingsToggleSwitchSpecifier) {
        auto* cell = controlCell<ui::SettingsToggleSwitchCell>(
            tableView, type, &ui::SettingsToggleSwitchCell::toggle, ui::ControlEvent::ValueChanged, weak,
            [this](ui::SettingsToggleSwitchCell* changed) { toggledValue(changed); });
        configureToggleSwitchCell(cell, specifier);
        return cell;
    }
    if (type == ui::kSettingsMultiValueSpecifier) {
        ui::SettingsTitleValueCell* cell = titleValueCell(tableView, specifier);
        cell->detailTextLabel()->setTextColor(ui::Color::colorWithWhiteAlpha(0.5, 1));
        cell->detailTextLabel()->setText(specifier.titleForValue(settingsStore()->objectForKey(specifier.key())));
        return cell;
    }
    if (type == ui::kSettingsTitleValueSpecifier) {
        ui::SettingsTitleValueCell* cell = titleValueCell(tableView, specifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
        cell->setUserInteractionEnabled(false);
        QVariant value = settingsStore()->objectForKey(specifier.key());
        // With nothing stored, the specifier's default is shown but not written to the store.
        if (!value.isValid())
            value = specifier.defaultValue();
        // A specifier that lists values or titles shows the title belonging to the value. Without
        // such lists the value itself is shown, so a stored number 42 reads "42".
        const bool listed = !specifier.multipleValues().isEmpty() || !specifier.multipleTitles().isEmpty();
        cell->detailTextLabel()->setText(listed ? specifier.titleForValue(value) : valueText(value));
        return cell;
    }
    if (type == ui::kSettingsTextFieldSpecifier) {
        auto* cell = controlCell<ui::SettingsTextFieldCell>(
            tableView, type, &ui::SettingsTextFieldCell::textField, ui::ControlEvent::EditingChanged, weak,
            [this](ui::SettingsTextFieldCell* changed) { textChanged(changed); });
        configureTextFieldCell(cell, specifier);
        return cell;
    }
    if (type == ui::kSettingsSliderSpecifier) {
        auto* cell = controlCell<ui::SettingsSliderCell>(
            tableView, type, &ui::SettingsSliderCell::slider, ui::ControlEvent::ValueChanged, weak,
            [this](ui::SettingsSliderCell* changed) { sliderChangedValue(changed); });
        configureSliderCell(cell, specifier);
        return cell;
    }
    // A child-pane row needs only its title and the arrow, both set by titleValueCell().
    if (type == ui::kSettingsChildPaneSpecifier)
        return titleValueCell(tableView, specifier);
    if (type == kToskOpenURLSpecifier || type == kToskMailComposeSpecifier) {
        ui::SettingsTitleValueCell* cell = titleValueCell(tableView, specifier);
        // The second text of these rows comes from the specifier alone; the store is not asked.
        cell->detailTextLabel()->setText(valueText(specifier.defaultValue()));
        return cell;
    }
    if (type == kToskButtonSpecifier)
        return plainCell(tableView, specifier, true);
    // When the delegate is gone or returns no cell, control falls through to the plain cell at the
    // end, as it does for a type not handled above, so the table still gets a cell.
    if (type == kToskCustomViewSpecifier) {
        if (auto delegate = delegate_.lock())
            if (ui::TableViewCell* cell = delegate->tableViewCellForSpecifier(tableView, specifier))
                return cell;
    }
    return plainCell(tableView, specifier, false);
}

void ToskAppSettingsViewController::configureToggleSwitchCell(ui::SettingsToggleSwitchCell* cell,
                                                              const ui::SettingsSpecifier& specifier)
{
    // toggledValue() finds the specifier by this key, so a reused cell must get its new key before
    // the user can touch the switch.
    cell->setKey(specifier.key());
    cell->label()->setText(specifier.title());
    cell->toggle()->setOn(specifier.boolForValue(settingsStore()->objectForKey(specifier.key())));
    // A switch for a server-backed key stays disabled, with its title in the detail colour, until
    // havePreferences_ is true. Both states are written out in full, so a cell that was disabled
    // for one row is enabled again when reused for another.
    const bool waiting = isServerBackedKey(specifier.key()) && !havePreferences_;
    cell->toggle()->setEnabled(!waiting);
    cell->label()->setTextColor(waiting ? cell->appearance().detailText : cell->appearance().text);
}

void ToskAppSettingsViewController::configureTextFieldCell(ui::SettingsTextFieldCell* cell,
                                                           const ui::SettingsSpecifier& specifier)
{
    cell->setKey(specifier.key());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    cell->label()->setText(specifier.title());
    ui::TextField* field = cell->textField();
    field->setTextAlignment(ui::TextAlignment::Left);
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    QVariant value = settingsStore()->objectForKey(specifier.key());
    if (!value.isValid())
        value = specifier.defaultValue();
    field->setText(valueText(value));
    // This brings the field's editing events to textFieldDidBeginEditing() and
    // textFieldShouldReturn() below.
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
    field->setSecureTextEntry(specifier.isSecure());
    field->setKeyboardType(specifier.keyboardType());
    field->setAutocapitalizationType(specifier.autocapitalizationType());
    // A secure field gets no autocorrection, whatever its specifier asks for; the other fields
    // follow the specifier.
    field->setAutocorrectionType(specifier.isSecure() ? ui::TextAutocorrectionType::No : specifier.autocorrectionType());
    cell->setNeedsLayout();
}

void ToskAppSettingsViewController::configureSliderCell(ui::SettingsSliderCell* cell,
                                                        const ui::SettingsSpecifier& specifier)
{
    cell->setKey(specifier.key());
    const std::shared_ptr<ui::SettingsReader> reader = settingsReader();
    auto image = [&](const QString& name) {
        // An empty name gives an empty image, which also removes the picture a reused cell kept
        // from its former row.
        return name.isEmpty() ? ui::Image() : ui::Image::imageWithContentsOfFile(reader->pathForImageNamed(name));
    };
    cell->minimumValueImageView()->setImage(image(specifier.minimumValueImage()));
    cell->maximumValueImageView()->setImage(image(specifier.maximumValueImage()));
    ui::Slider* slider = cell->slider();
    // The range is set before the value. A slider reused from a 0 to 1 row for a 0 to 100 row
    // would otherwise be given 50 while its maximum was still 1.
    slider->setMinimumValue(specifier.minimumValue());
    slider->setMaximumValue(specifier.maximumValue());
    QVariant value = settingsStore()->objectForKey(specifier.key());
    if (!value.isValid())
        value = specifier.defaultValue();
    // toFloat() gives 0 for a value that cannot be read as a number, and also when neither the
    // store nor the specifier has one.
    slider->setValue(value.toFloat());
    cell->setNeedsLayout();
}

// ---- Value changes ----

void ToskAppSettingsViewController::storeValue(const QVariant& value, const QString& key)
{
    const std::shared_ptr<ui::SettingsStore> store = settingsStore();
    store->setObjectForKey(value, key);
    // The value is read back from the store after the write, so listeners get what the store now
    // holds rather than what was passed in. Posting before the write would announce the old value.
    fnd::Notification changed{kAppSettingChanged, nullptr, {{key, store->objectForKey(key)}}, key};
    fnd::NotificationCenter::defaultCenter().post(changed);
}

void ToskAppSettingsViewController::toggledValue(ui::SettingsToggleSwitchCell* cell)
{
    const ui::SettingsSpecifier specifier = settingsReader()->specifierForKey(cell->key());
    if (cell->toggle()->isOn()) {
        // A specifier may name its own values for on and off. If its true value is "yes",
        // switching on stores "yes"; if it has none, a plain true is stored. The off side works
        // the same way with false.
        const QVariant trueValue = specifier.trueValue();
        storeValue(trueValue.isValid() ? trueValue : QVariant(true), cell->key());
    } else {
        const QVariant falseValue = specifier.falseValue();
        storeValue(falseValue.isValid() ? falseValue : QVariant(false), cell->key());
    }
}

void ToskAppSettingsViewController::sliderChangedValue(ui::SettingsSliderCell* cell)
{
    // Runs at each ValueChanged event, so a single drag can store and post many times; listeners
    // should expect values in between.
    storeValue(cell->slider()->value(), cell->key());
}

void ToskAppSettingsViewController::textChanged(ui::SettingsTextFieldCell* cell)
{
    // EditingChanged comes while the user types, so the store follows the text edit by edit and
    // nothing is left to save when the field returns.
    storeValue(cell->textField()->text(), cell->key());
}

// ---- Text editing ----

void ToskAppSettingsViewController::textFieldDidBeginEditing(ui::TextField* textField)
{
    currentFirstResponder_ = textField;
}

bool ToskAppSettingsViewController::textFieldShouldReturn(ui::TextField* textField)
{
    textField->resignFirstResponder();
    // Cleared along with the focus, so the pointer does not go on naming a field that is no longer
    // being edited.
    currentFirstResponder_ = nullptr;
    return true;
}

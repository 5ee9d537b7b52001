/*
 * Shows the possible values of one setting as a list with a check at the current one, and stores
 * the value the user taps. setCurrentSpecifier() comes first; viewWillAppear() then works out the
 * checked row from the store and fills the table. checkedItem_ is the state shared by drawing,
 * tapping and the observer of the user defaults, which runs while the screen is visible and moves
 * the check when the value changes elsewhere. A tap updates the two cells in place, writes the
 * value and announces it with kAppSettingChanged.
 */
#include "accounts/settings/ToskSpecifierValuesViewController.h"

#include "accounts/settings/ToskAppSettingsViewController.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/settings/SettingsReader.h"
#include "platform/ui/settings/SettingsStore.h"

#include "resources/QXResources.h"

ToskSpecifierValuesViewController::ToskSpecifierValuesViewController(const QString& nibName) : nibName_(nibName)
{
    themeObserver_.observe(QXAppDelegateServices::sharedThemeManager(), [this] { updateTheme(); });
}

void ToskSpecifierValuesViewController::updateTheme()
{
    // A theme change can arrive before the view is loaded or after it was unloaded, when there is
    // no table. viewDidLoad() calls this again for the first colouring.
    if (tableView_)
        tableView_->setBackgroundColor(
            toskSettingsThemeColor(kQXThemeSettingsBackgroundColor, ui::Color::groupTableViewBackgroundColor()));
}

void ToskSpecifierValuesViewController::setCurrentSpecifier(const ui::SettingsSpecifier& specifier)
{
    // Touches neither title nor table; both follow in the next viewWillAppear(), which
    // hasSpecifier_ lets through.
    currentSpecifier_ = specifier;
    hasSpecifier_ = true;
}

std::shared_ptr<ui::SettingsStore> ToskSpecifierValuesViewController::settingsStore()
{
    if (!settingsStore_)
        settingsStore_ = std::make_shared<ui::SettingsStore>();
    return settingsStore_;
}

// ---- The view ----

void ToskSpecifierValuesViewController::loadView()
{
    // The frame is just a starting size; the flexible width and height let the table follow its
    // container.
    tableView_ = new ui::TableView(QRectF(0, 0, 320, 416), ui::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // Data source and delegate are taken from shared_from_this(), so the controller must already
    // be held by a shared_ptr when its view is first loaded.
    auto me = std::static_pointer_cast<ToskSpecifierValuesViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    setView(tableView_);
}

void ToskSpecifierValuesViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    updateTheme();
    // The action captures a weak pointer because the button hangs on this controller's own
    // navigation item; a strong one would keep the screen alive.
    std::weak_ptr<ToskSpecifierValuesViewController> weak =
        std::static_pointer_cast<ToskSpecifierValuesViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(toskSettingsBarButtonItem(
        fnd::localizedString(QStringLiteral("Powrót")), 2, weak, [weak](ui::Control*, ui::Event*) {
            if (auto strong = weak.lock())
                strong->pop();
        }));
}

void ToskSpecifierValuesViewController::viewDidUnload()
{
    ui::ViewController::viewDidUnload();
    // The other methods test this pointer, so clearing it turns them into no-ops on the table
    // until loadView() runs again.
    tableView_ = nullptr;
}

bool ToskSpecifierValuesViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    return orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

void ToskSpecifierValuesViewController::viewWillAppear(bool animated)
{
    if (hasSpecifier_) {
        setTitle(currentSpecifier_.title());
        navigationItem()->setTitleView(toskSettingsTitleView(currentSpecifier_.title()));
        // Must precede reloadData(), because the cells compare their index path with checkedItem_.
        // Scrolling comes after the reload so that it works on the rows of the current specifier.
        updateCheckedItem();
    }
    if (tableView_) {
        tableView_->reloadData();
        if (checkedItem_.isValid())
            tableView_->scrollToRowAtIndexPathAtScrollPositionAnimated(checkedItem_, ui::TableViewScrollPosition::Middle,
                                                                       false);
    }
    ui::ViewController::viewWillAppear(animated);
}

void ToskSpecifierValuesViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (tableView_)
        tableView_->flashScrollIndicators();
    const std::shared_ptr<fnd::UserDefaults> defaults = fnd::UserDefaults::standardUserDefaults();
    auto& center = fnd::NotificationCenter::defaultCenter();
    std::weak_ptr<ToskSpecifierValuesViewController> weak =
        std::static_pointer_cast<ToskSpecifierValuesViewController>(shared_from_this());
    // The defaults the values are kept in: the store's, which are the standard ones unless a
    // store over others was given.
    const void* sender = settingsStore()->userDefaults().get();
    // The registration is limited to the given defaults and lasts until viewDidDisappear().
    // Changes made while the screen is hidden are picked up by viewWillAppear().
    userDefaultsObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(fnd::UserDefaultsDidChangeNotification, sender, weak,
                                   [this](const fnd::Notification&) { userDefaultsDidChange(); }));
}

void ToskSpecifierValuesViewController::viewDidDisappear(bool animated)
{
    userDefaultsObservation_.reset();
    ui::ViewController::viewDidDisappear(animated);
}

void ToskSpecifierValuesViewController::pop()
{
    if (ui::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// ---- The check ----

void ToskSpecifierValuesViewController::updateCheckedItem()
{
    // A stored value wins over the specifier's default, and a value not in the list leaves no row
    // checked. With the values 0, 5 and 10, nothing stored and a default of 5, the check goes to
    // row 1 of section 0.
    QVariant value = settingsStore()->objectForKey(currentSpecifier_.key());
    if (!value.isValid())
        value = currentSpecifier_.defaultValue();
    const qsizetype row = currentSpecifier_.indexOfValue(value);
    checkedItem_ = row < 0 ? ui::IndexPath() : ui::IndexPath(row, 0);
}

void ToskSpecifierValuesViewController::userDefaultsDidChange()
{
    if (!hasSpecifier_)
        return;
    // Comparing with the former row avoids a reload for changes to other settings, since this
    // notification covers the defaults as a whole.
    const ui::IndexPath before = checkedItem_;
    updateCheckedItem();
    if (checkedItem_ != before && tableView_)
        tableView_->reloadData();
}

void ToskSpecifierValuesViewController::selectCell(ui::TableViewCell* cell)
{
    // The resources are initialised before the check image is looked up by name.
    qxInitResources();
    cell->setAccessoryView(new ui::ImageView(ui::Image::imageNamed(QStringLiteral("checked"))));
    cell->textLabel()->setTextColor(cell->appearance().text);
}

void ToskSpecifierValuesViewController::deselectCell(ui::TableViewCell* cell)
{
    // Cells are reused, so the image has to be removed explicitly or an old check would show up on
    // another row.
    cell->setAccessoryView(nullptr);
    cell->textLabel()->setTextColor(cell->appearance().text);
}

// ---- The table ----

qsizetype ToskSpecifierValuesViewController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    // The number of rows follows the values and not the titles, which is why rowText() checks its
    // range separately.
    return currentSpecifier_.multipleValuesCount();
}

QString ToskSpecifierValuesViewController::tableViewTitleForFooterInSection(ui::TableView*, qsizetype)
{
    return currentSpecifier_.footerText();
}

QString ToskSpecifierValuesViewController::rowText(qsizetype row) const
{
    const QStringList titles = currentSpecifier_.multipleTitles();
    if (row < 0 || row >= titles.size())
        return {};
    // The reader, when set, resolves the title; without one the application's own string table is
    // used.
    return settingsReader_ ? settingsReader_->titleForStringId(titles[row]) : fnd::localizedString(titles[row]);
}

ui::TableViewCell* ToskSpecifierValuesViewController::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                    const ui::IndexPath& indexPath)
{
    ui::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellValue);
    if (!cell)
        cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, kCellValue);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    // Both branches are needed because a dequeued cell may still carry the look of the row it
    // served before.
    if (indexPath == checkedItem_)
        selectCell(cell);
    else
        deselectCell(cell);
    // A value without a title keeps the row's earlier text rather than showing nothing wrong.
    const QString text = rowText(indexPath.row());
    if (!text.isEmpty() || indexPath.row() < currentSpecifier_.multipleTitles().size())
        cell->textLabel()->setText(text);
    return cell;
}

void ToskSpecifierValuesViewController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView,
                                                                        const ui::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    // Tapping the checked row ends here, so nothing is written and no change is announced.
    if (indexPath == checkedItem_)
        return;
    // Either cell may be null when the table has none for that row;
    // tableViewCellForRowAtIndexPath() then draws it correctly later from checkedItem_.
    if (checkedItem_.isValid())
        if (ui::TableViewCell* former = tableView->cellForRowAtIndexPath(checkedItem_))
            deselectCell(former);
    if (ui::TableViewCell* picked = tableView->cellForRowAtIndexPath(indexPath))
        selectCell(picked);
    // Set before the value is written, so that userDefaultsDidChange() finds the same row and
    // skips the reload. With the check on row 0 and a tap on row 2, row 0 loses it, row 2 gains it
    // and values[2] is stored.
    checkedItem_ = indexPath;
    const QVariantList values = currentSpecifier_.multipleValues();
    if (indexPath.row() < 0 || indexPath.row() >= values.size())
        return;
    const QString key = currentSpecifier_.key();
    const QVariant value = values[indexPath.row()];
    const std::shared_ptr<ui::SettingsStore> store = settingsStore();
    store->setObjectForKey(value, key);
    // Saved before the notification is posted, so that observers reading the setting back find the
    // new value.
    store->synchronize();
    fnd::NotificationCenter::defaultCenter().post(fnd::Notification{kAppSettingChanged, nullptr, {{key, value}}, key});
}

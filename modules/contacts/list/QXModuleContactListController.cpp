/*
 * Lets the user tick contacts in a table split into collated sections and hands the picks to a
 * delegate. The manager's contacts go into a flat list, which is then distributed into sections;
 * the table reads the sections, while the picks are resolved against the flat list. Picks are kept
 * as numbers, so they outlive the contact objects, which an observation of the manager swaps, adds
 * or removes while the list is open. The user's own entry sits in a small table used as the
 * header, with its own data source that reports each toggle back through an action.
 */
#include "modules/contacts/list/QXModuleContactListController.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/list/QXContactsListTableViewCell.h"
#include "modules/contacts/list/QXContactsSorting.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

// Unpacks the list carried by a change notice. Items that hold no contact are skipped, and a value
// that is no list gives an empty result, so callers can loop without checking.
std::vector<std::shared_ptr<QXContactDataModel>> contactsOf(const QVariant& value)
{
    std::vector<std::shared_ptr<QXContactDataModel>> out;
    for (const QVariant& item : value.toList())
        if (auto contact = fnd::objectFromVariant<QXContactDataModel>(item))
            out.push_back(contact);
    return out;
}

} // namespace

// ---- TableHeaderViewDataSource ----

TableHeaderViewDataSource::TableHeaderViewDataSource(std::shared_ptr<QXContextMutable> context) : context_(std::move(context)) {}

ui::TableViewCell* TableHeaderViewDataSource::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath&)
{
    // The cast also yields null when the queue has nothing to reuse, so one check covers both
    // cases.
    auto* cell = dynamic_cast<QXContactsListTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("OwnContactCell")));
    if (!cell)
        cell = new QXContactsListTableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("OwnContactCell"));
    const auto profile = context_ ? context_->profile() : nullptr;
    cell->setShowName(QStringLiteral("%1 (%2)").arg(fnd::localizedString(QStringLiteral("Ja")), profile ? profile->qxId() : QString()));
    applyMark(cell, tableView->bounds().width(), false);
    return cell;
}

// Brings the cell's tick in line with the flag and may be called repeatedly: a reused cell that
// already has the tick gets no second one. With `flexible` set, the tick keeps its distance from
// the right edge when the cell changes width.
void TableHeaderViewDataSource::applyMark(ui::TableViewCell* cell, qreal tableWidth, bool flexible)
{
    if (isOwnContactSelected_) {
        if (cell->viewWithTag(kMarkTag))
            return;
        auto* mark = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("select.png")));
        mark->setTag(kMarkTag);
        // In a table 320 wide the tick starts at x = 265 and ends at 280, which leaves 40 to the
        // right edge.
        mark->setFrame(QRectF(tableWidth - 55, 20, 15, 14));
        if (flexible)
            mark->setAutoresizingMask(ui::View::FlexibleLeftMargin);
        cell->addSubview(mark);
    } else {
        while (ui::View* mark = cell->viewWithTag(kMarkTag)) {
            mark->removeFromSuperview();
            // Taking the view out of its parent comes first, so the next lookup by tag cannot find
            // the deleted tick again.
            delete mark;
        }
    }
}

void TableHeaderViewDataSource::toggle(ui::TableView* tableView)
{
    // The flag flips before anything else because both applyMark and the listener behind the
    // action read the new state from it. Without a cell on screen the tick is skipped here; the
    // cell gets it from the flag when it is next built.
    isOwnContactSelected_ = !isOwnContactSelected_;
    if (ui::TableViewCell* cell = tableView->cellForRowAtIndexPath(ui::IndexPath(0, 0)))
        applyMark(cell, tableView->bounds().width(), true);
    if (action_)
        action_();
}

void TableHeaderViewDataSource::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    toggle(tableView);
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

// ---- QXModuleContactListController ----

QXModuleContactListController::QXModuleContactListController(std::shared_ptr<QXContextMutable> context)
    : QXModuleContactListController(std::move(context), std::make_shared<std::vector<qint64>>())
{
}

// The vector of picked numbers is shared with the caller: numbers already in it show up as ticked,
// and each tap changes that same vector. A null pointer is replaced by a fresh empty vector, so
// the other methods dereference it unchecked.
QXModuleContactListController::QXModuleContactListController(std::shared_ptr<QXContextMutable> context,
                                                             std::shared_ptr<std::vector<qint64>> contactArray)
    : QXModuleViewController(std::move(context)),
      selectedContactsUin_(contactArray ? std::move(contactArray) : std::make_shared<std::vector<qint64>>())
{
    loadContacts();
    // `this->` is needed: the parameter of the same name hides the method and has already been
    // moved from. The callback holds a plain `this`, as shared_from_this() cannot be used inside a
    // constructor.
    if (const auto manager = this->context() ? this->context()->contactsManager() : nullptr)
        contactsObservation_ = manager->observe(QStringLiteral("contacts"), fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                                [this](const fnd::KeyValueChange& change) { contactsChanged(change); });
}

QXModuleContactListController::QXModuleContactListController(std::shared_ptr<QXContextMutable> context, bool ownContactVisible)
    : QXModuleContactListController(std::move(context))
{
    // Setting this after the delegated constructor is early enough, since the flag is first read
    // in viewDidLoad.
    isOwnContactVisible_ = ownContactVisible;
}

QXModuleContactListController::~QXModuleContactListController()
{
    // The observer's callback captured a plain `this`, so it is ended before any member is
    // destroyed.
    contactsObservation_.reset();
}

void QXModuleContactListController::registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver)
{
    // A receiver of this same class is dropped; others go on to the base class.
    if (receiver.className == kClassName)
        return;
    QXModuleViewController::registerModuleViewControllerReceiver(receiver);
}

void QXModuleContactListController::loadContacts()
{
    const auto manager = context() ? context()->contactsManager() : nullptr;
    if (!manager)
        return;
    // Sorting works on a copy, so the manager's own order stays as it is.
    auto contacts = manager->contacts();
    QXSortContactsByCompare(contacts);
    contactsArray_.insert(contactsArray_.end(), contacts.begin(), contacts.end());
    // With no contacts there is neither a collation nor a section yet, which is why the table
    // methods check collation_. The first insertion creates both.
    if (!contactsArray_.empty()) {
        buildSections();
        if (tableView_)
            tableView_->reloadData();
    }
}

// Rebuilds the sections from the flat list. Each title gets a section, even an empty one, so that
// a section's index equals the collation's index and can be used for titles and lookups alike.
// Index paths from before the call may point to other contacts, so a reload of the table has to
// follow.
void QXModuleContactListController::buildSections()
{
    collation_ = ui::IndexedCollation::currentCollation();
    sectionsArray_.assign(std::size_t(collation_->sectionTitles().size()), {});
    for (const Contact& contact : contactsArray_)
        sectionsArray_[std::size_t(collation_->sectionForString(contact->showName()))].push_back(contact);
    for (auto& section : sectionsArray_)
        collation_->sortArrayFromSectionCollationStringSelector<Contact>(section, [](const Contact& c) { return c->showName(); });
}

void QXModuleContactListController::contactsChanged(const fnd::KeyValueChange& change)
{
    switch (change.kind) {
    case fnd::KeyValueChange::Setting:
        // Newer objects of the numbers shown take their places; new numbers are not added here.
        for (const Contact& fresh : contactsOf(change.newValue)) {
            for (std::size_t i = 0; i < contactsArray_.size(); ++i) {
                if (contactsArray_[i]->uin() != fresh->uin() || contactsArray_[i] == fresh)
                    continue;
                const Contact old = contactsArray_[i];
                contactsArray_[i] = fresh;
                if (!collation_)
                    continue;
                // The row was filed under the old object's name, so that name, not the new one,
                // leads to its section. The new object takes over the same place and a visible
                // cell is refreshed by itself, without a table reload.
                const qsizetype section = collation_->sectionForString(old->showName());
                auto& rows = sectionsArray_[std::size_t(section)];
                const auto found = std::find(rows.begin(), rows.end(), old);
                if (found == rows.end())
                    continue;
                *found = fresh;
                if (tableView_)
                    if (auto* cell = dynamic_cast<QXContactsListTableViewCell*>(
                            tableView_->cellForRowAtIndexPath(ui::IndexPath(found - rows.begin(), section))))
                        cell->setContact(fresh);
            }
        }
        break;
    case fnd::KeyValueChange::Insertion: {
        const auto added = contactsOf(change.newValue);
        // A new contact can land in the middle of any section, so everything is filed again and
        // reloaded instead of inserting single rows.
        contactsArray_.insert(contactsArray_.end(), added.begin(), added.end());
        buildSections();
        if (tableView_)
            tableView_->reloadData();
        break;
    }
    case fnd::KeyValueChange::Removal:
        // Matching is by object, not by number: a different object with the same number stays in
        // the list.
        for (const Contact& gone : contactsOf(change.oldValue))
            contactsArray_.erase(std::remove(contactsArray_.begin(), contactsArray_.end(), gone), contactsArray_.end());
        buildSections();
        if (tableView_)
            tableView_->reloadData();
        break;
    case fnd::KeyValueChange::Replacement:
        break;
    }
}

// Turns the picked numbers into contacts in the order they were picked: with 10, 20 and 30 in the
// list and picks 30, 10, the result is 30, 10. Numbers without a contact in the list are left out.
std::vector<QXModuleContactListController::Contact> QXModuleContactListController::selectedContactsArray() const
{
    std::vector<Contact> picked;
    for (qint64 uin : *selectedContactsUin_)
        for (const Contact& contact : contactsArray_)
            if (contact->uin() == uin)
                picked.push_back(contact);
    return picked;
}

bool QXModuleContactListController::isOwnContactSelected() const
{
    // Once the header table exists its data source holds the current state; before that, or
    // without an own entry, the controller's flag answers.
    return tableDataSource_ ? tableDataSource_->isOwnContactSelected() : isOwnContactSelected_;
}

bool QXModuleContactListController::isPicked(qint64 uin) const
{
    return std::find(selectedContactsUin_->begin(), selectedContactsUin_->end(), uin) != selectedContactsUin_->end();
}

void QXModuleContactListController::updateDoneButton()
{
    if (doneItem_)
        doneItem_->setEnabled(!selectedContactsUin_->empty() || isOwnContactSelected());
}

void QXModuleContactListController::loadView()
{
    QXModuleViewController::loadView();
    ui::View* root = view();
    const QRectF bounds = root->bounds();
    // The bar takes the bottom 44 and the table the rest: in a view 480 high the table ends and
    // the bar begins at y = 436. The masks keep the bar at the bottom and let the table take up
    // changes in height.
    navBar_ = new ui::NavigationBar(QRectF(0, bounds.height() - 44, bounds.width(), 44));
    navBar_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    navBar_->setBarStyle(ui::BarStyle::Black);
    navItem_ = std::make_shared<ui::NavigationItem>(fnd::localizedString(QString()));
    // The buttons hold the controller weakly, because it owns the items that own these callbacks;
    // a strong pointer would keep it alive forever.
    const std::weak_ptr<QXModuleContactListController> weak =
        std::dynamic_pointer_cast<QXModuleContactListController>(shared_from_this());
    navItem_->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::Cancel, nullptr, [weak](ui::BarButtonItem*) {
        if (const auto self = weak.lock())
            self->cancelButtonWasPressed();
    }));
    doneItem_ = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::Done, nullptr, [weak](ui::BarButtonItem*) {
        if (const auto self = weak.lock())
            self->readyButtonWasPressed();
    });
    navItem_->setRightBarButtonItem(doneItem_);
    navBar_->setItems({navItem_});
    root->addSubview(navBar_);

    tableView_ = new ui::TableView(QRectF(0, 0, bounds.width(), bounds.height() - 44), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableView_->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    root->addSubview(tableView_);
    // Picks passed in by the caller enable Done right away, before any tap.
    updateDoneButton();
}

void QXModuleContactListController::viewDidLoad()
{
    QXModuleViewController::viewDidLoad();
    // Overwrites whatever was set before the view loaded; from here on taps tick and untick rows
    // instead of closing the list.
    multiselection_ = true;
    if (isOwnContactVisible_) {
        tableDataSource_ = std::make_shared<TableHeaderViewDataSource>(context());
        const std::weak_ptr<QXModuleContactListController> weak =
            std::dynamic_pointer_cast<QXModuleContactListController>(shared_from_this());
        tableDataSource_->setAction([weak] {
            if (const auto self = weak.lock())
                self->setOwnContactSelectedOrDeselected();
        });
        headerTableView_ = new ui::TableView(QRectF(0, 0, 320, 55), ui::TableViewStyle::Plain);
        headerTableView_->setScrollEnabled(false);
        headerTableView_->setDataSource(tableDataSource_);
        headerTableView_->setDelegate(tableDataSource_);
        tableView_->setTableHeaderView(headerTableView_);
        // Carries an earlier choice into the new data source. It comes after setAction because
        // toggle reports through that action, which copies the state back into the flag and
        // updates Done.
        if (isOwnContactSelected_)
            tableDataSource_->toggle(headerTableView_);
    }
    updateDoneButton();
}

void QXModuleContactListController::setOwnContactSelectedOrDeselected()
{
    isOwnContactSelected_ = tableDataSource_ && tableDataSource_->isOwnContactSelected();
    updateDoneButton();
}

void QXModuleContactListController::readyButtonWasPressed()
{
    if (const auto delegate = delegate_.lock())
        delegate->QXContactsListViewControllerDismissWithSelectedContacts(this, selectedContactsArray());
}

void QXModuleContactListController::cancelButtonWasPressed()
{
    if (const auto delegate = delegate_.lock())
        delegate->QXContactsListViewControllerDismissWithCancel(this);
}

qsizetype QXModuleContactListController::numberOfSectionsInTableView(ui::TableView*)
{
    return qsizetype(sectionsArray_.size());
}

qsizetype QXModuleContactListController::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    return section < qsizetype(sectionsArray_.size()) ? qsizetype(sectionsArray_[std::size_t(section)].size()) : 0;
}

ui::TableViewCell* QXModuleContactListController::tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    auto* cell = dynamic_cast<QXContactsListTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Cell")));
    if (!cell)
        cell = new QXContactsListTableViewCell(ui::TableViewCellStyle::Default, QStringLiteral("Cell"));
    // There is no range check: the index path must match the sections as last reported to the
    // table.
    const Contact& contact = sectionsArray_[std::size_t(indexPath.section())][std::size_t(indexPath.row())];
    cell->setContact(contact);
    // Set on each call, since a reused cell still carries the checkmark of its former contact.
    cell->setAccessoryType(contact->uin() && isPicked(*contact->uin()) ? ui::TableViewCellAccessoryType::Checkmark
                                                                       : ui::TableViewCellAccessoryType::None);
    return cell;
}

QString QXModuleContactListController::tableViewTitleForHeaderInSection(ui::TableView*, qsizetype section)
{
    return collation_ ? collation_->sectionTitles().value(section) : QString();
}

qreal QXModuleContactListController::tableViewHeightForHeaderInSection(ui::TableView*, qsizetype section)
{
    // Empty sections stay in the table to keep the indexes aligned, so their headers are collapsed
    // to height 0.
    return tableViewNumberOfRowsInSection(nullptr, section) > 0 ? 22 : 0;
}

QStringList QXModuleContactListController::sectionIndexTitlesForTableView(ui::TableView*)
{
    return collation_ ? collation_->sectionIndexTitles() : QStringList();
}

qsizetype QXModuleContactListController::tableViewSectionForSectionIndexTitleAtIndex(ui::TableView*, const QString&, qsizetype index)
{
    // The index strip can have other entries than the section titles, so the collation translates
    // a position in the strip into a section.
    return collation_ ? collation_->sectionForSectionIndexTitleAtIndex(index) : index;
}

void QXModuleContactListController::tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath)
{
    const Contact& contact = sectionsArray_[std::size_t(indexPath.section())][std::size_t(indexPath.row())];
    const qint64 uin = contact->uin().value_or(0);
    // Single choice: the first tap adds the number and reports to the delegate at once, without
    // waiting for Done.
    if (!multiselection_) {
        selectedContactsUin_->push_back(uin);
        if (const auto delegate = delegate_.lock())
            delegate->QXContactsListViewControllerDismissWithSelectedContacts(this, selectedContactsArray());
    } else if (ui::TableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath)) {
        // The checkmark on the cell decides the direction, so it must agree with the picked
        // numbers; changing both together here, and deriving it from them when a cell is built,
        // keeps it so.
        if (cell->accessoryType() == ui::TableViewCellAccessoryType::None) {
            cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
            selectedContactsUin_->push_back(uin);
        } else {
            cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
            // Removes every occurrence, so a number the caller passed in twice is fully unpicked
            // by one tap.
            selectedContactsUin_->erase(std::remove(selectedContactsUin_->begin(), selectedContactsUin_->end(), uin),
                                        selectedContactsUin_->end());
        }
    }
    updateDoneButton();
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

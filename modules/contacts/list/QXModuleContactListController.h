/*
 * Declares a contact picker together with the one-row table that sits above its list. The
 * controller is data source and delegate of its own list, while the row has a separate object that
 * reports a tap through a stored function. Picked contacts are kept as numbers in a vector behind
 * a shared pointer, which the creator may hold as well. The outcome goes to a weakly held
 * delegate, either as a list of contacts or as a cancel. The inline setters store their value and
 * do nothing else, so a change made through them redraws nothing by itself.
 */
#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleViewController.h"

#include "platform/foundation/Observable.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Pointers, references and shared pointers to these types are enough below, so their headers are
// left out. Code that calls into them has to include them itself.
class QXContactDataModel;
class QXModuleContactListController;
namespace ui {
class BarButtonItem;
class NavigationBar;
class NavigationItem;
class TableView;
}

// Told what the user picked; both optional. The delegate closes the picker.
class QXContactsListViewControllerDelegate {
public:
    virtual ~QXContactsListViewControllerDelegate() = default;
    // The picked contacts in picking order (never the own contact: read isOwnContactSelected).
    virtual void QXContactsListViewControllerDismissWithSelectedContacts(QXModuleContactListController*,
                                                                         const std::vector<std::shared_ptr<QXContactDataModel>>&) {}
    virtual void QXContactsListViewControllerDismissWithCancel(QXModuleContactListController*) {}
};

// The one-row table above the picker's list: the own number ("Ja (<number>)") and its mark.
class TableHeaderViewDataSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit TableHeaderViewDataSource(std::shared_ptr<QXContextMutable> context);
    static constexpr int kMarkTag = 100;

    // One action at a time: a second call replaces the first.
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    bool isOwnContactSelected() const { return isOwnContactSelected_; }
    // Stores the flag and leaves the cell alone, so a row already on screen keeps its old mark;
    // toggle() is the call that changes both.
    void setIsOwnContactSelected(bool selected) { isOwnContactSelected_ = selected; }
    // The tap on the row: toggles the selection and the mark, then tells the target.
    void toggle(ui::TableView* tableView);

    // With a single row in the table, one bool is enough for the selection and no index path has
    // to be remembered.
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return 1; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    // The same height as the rows of the picker's list, so the own number looks like one more
    // contact.
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return 55; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

private:
    void applyMark(ui::TableViewCell* cell, qreal tableWidth, bool flexible);

    std::shared_ptr<QXContextMutable> context_;
    std::function<void()> action_;
    bool isOwnContactSelected_ = false;
};

// A screen on which the user picks contacts of the list (and maybe the own number) in
// alphabetical sections with an index, and confirms or cancels. A base for pickers: it never
// registers itself, only the classes derived from it.
class QXModuleContactListController : public QXModuleViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
    QX_CLASS_NAME("QXModuleContactListController")
public:
    using Contact = std::shared_ptr<QXContactDataModel>;

    explicit QXModuleContactListController(std::shared_ptr<QXContextMutable> context);
    // The selection is shared with the creator: those numbers start marked.
    QXModuleContactListController(std::shared_ptr<QXContextMutable> context, std::shared_ptr<std::vector<qint64>> contactArray);
    // Pass the number vector as a shared_ptr, not as a raw pointer: a raw pointer would silently
    // convert to bool and end up in this overload.
    QXModuleContactListController(std::shared_ptr<QXContextMutable> context, bool ownContactVisible);
    ~QXModuleContactListController() override;
    static void registerModuleViewControllerReceiver(const QXModuleViewControllerClass& receiver);

    // Returned by value, so the caller may change the result without touching the picker, unlike
    // with selectedContactsUin().
    std::vector<Contact> selectedContactsArray() const;
    // The const covers the pointer and not the numbers behind it: a caller can change the vector
    // the picker works with.
    const std::shared_ptr<std::vector<qint64>>& selectedContactsUin() const { return selectedContactsUin_; }
    const std::vector<Contact>& contactsArray() const { return contactsArray_; }
    const std::vector<std::vector<Contact>>& sectionsArray() const { return sectionsArray_; }
    bool multiselection() const { return multiselection_; }
    // Turning this off does not thin out a selection that already holds several numbers.
    void setMultiselection(bool multiselection) { multiselection_ = multiselection; }
    bool isOwnContactVisible() const { return isOwnContactVisible_; }
    void setIsOwnContactVisible(bool visible) { isOwnContactVisible_ = visible; }
    // Before the view loads: the wanted start; afterwards the row's state.
    bool isOwnContactSelected() const;
    // Writes the controller's own flag, not the one in TableHeaderViewDataSource, so it does not
    // reach a row that already exists.
    void setIsOwnContactSelected(bool selected) { isOwnContactSelected_ = selected; }
    const QVariantMap& userInfo() const { return userInfo_; }
    void setUserInfo(const QVariantMap& info) { userInfo_ = info; }
    // Held weakly: the owner has to keep the delegate alive until the picker is finished, or
    // nobody hears of the choice.
    void setDelegate(std::weak_ptr<QXContactsListViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Starts out empty, so test it before reading the value.
    const std::optional<ui::IndexedCollation>& collation() const { return collation_; }

    // The table and bar pointers start as nullptr; a caller that may come before the view is built
    // has to test them.
    ui::TableView* tableView() const { return tableView_; }
    ui::TableView* headerTableView() const { return headerTableView_; }
    ui::NavigationBar* navBar() const { return navBar_; }
    const std::shared_ptr<ui::BarButtonItem>& doneButton() const { return doneItem_; }
    void readyButtonWasPressed();
    void cancelButtonWasPressed();
    void setOwnContactSelectedOrDeselected();

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
    void loadView() override;
    void viewDidLoad() override;

    qsizetype numberOfSectionsInTableView(ui::TableView*) override;
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    QString tableViewTitleForHeaderInSection(ui::TableView*, qsizetype section) override;
    qreal tableViewHeightForHeaderInSection(ui::TableView*, qsizetype section) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return 55; }
    QStringList sectionIndexTitlesForTableView(ui::TableView*) override;
    qsizetype tableViewSectionForSectionIndexTitleAtIndex(ui::TableView*, const QString& title, qsizetype index) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

private:
    void loadContacts();
    void buildSections();
    void contactsChanged(const fnd::KeyValueChange& change);
    void updateDoneButton();
    bool isPicked(qint64 uin) const;

    std::vector<Contact> contactsArray_;
    std::vector<std::vector<Contact>> sectionsArray_;
    std::optional<ui::IndexedCollation> collation_;
    // Change the contents and not the pointer: assigning a new vector here would leave the creator
    // with the old one and end the sharing.
    std::shared_ptr<std::vector<qint64>> selectedContactsUin_;
    bool multiselection_ = false;
    bool isOwnContactVisible_ = false;
    bool isOwnContactSelected_ = false;
    QVariantMap userInfo_;
    std::weak_ptr<QXContactsListViewControllerDelegate> delegate_;
    ui::TableView* tableView_ = nullptr;
    ui::TableView* headerTableView_ = nullptr;
    std::shared_ptr<TableHeaderViewDataSource> tableDataSource_;
    ui::NavigationBar* navBar_ = nullptr;
    std::shared_ptr<ui::NavigationItem> navItem_;
    std::shared_ptr<ui::BarButtonItem> doneItem_;
    // Members are destroyed in reverse order, so as the last one this goes before the arrays and
    // pointers above. Keep it last.
    fnd::Observation contactsObservation_;
};

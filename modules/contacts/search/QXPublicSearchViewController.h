/*
 * Declares the controller that stands between two ways of asking the directory and one list of
 * answers. Searches go out through a shared fetcher, whose replies return by the fetcher delegate
 * methods, and the rows are served from the stored result list to whichever of the two tables
 * asks. Taps on rows and add buttons lead to a contact card or an add form, and both report back
 * through their own delegate interfaces. A set of flags records the mode and the state of a
 * search, so a change to one callback usually has to be weighed against the others.
 */
#pragma once

#include "modules/contacts/add/QXAddContactDetailsViewControllerDelegate.h"
#include "modules/contacts/card/QXContactCardViewControllerDelegate.h"
#include "modules/contacts/directory/QXPubDirAPIContact.h"
#include "modules/contacts/directory/QXPubDirFetcherDelegate.h"
#include "modules/contacts/search/QXAdvancedSearchCriteriaViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class QXAdvancedSearchCriteriaView;
class QXContextMutable;
class QXImageFetcherInterface;
class QXPubDirFetcher;
namespace ui {
class ActivityIndicatorView;
class Control;
class Event;
class Label;
class NavigationBar;
class NavigationItem;
class SearchBar;
class TableView;
} // namespace ui

// "Katalog publiczny": the modal screen on which the user finds people of the public directory
// and adds them as contacts. Two modes share one result list: the simple search (one field,
// searched as the user types) and the criteria form (searched with its button). A last row
// fetches the next page; each person's add button opens the add-contact form.
class QXPublicSearchViewController : public ui::ViewController,
                                     public QXPubDirFetcherDelegate,
                                     public QXAdvancedSearchCriteriaViewDelegate,
                                     public QXAddContactDetailsViewControllerDelegate,
                                     public QXContactCardViewControllerDelegate,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::SearchBarDelegate {
public:
    // Two identifiers keep the reuse pools apart: with one shared id, a cell laid out for the last
    // row could come back for a person's row.
    static inline const QString kResultCellId = QStringLiteral("RESULT_CELL_ID");
    static inline const QString kFetchMoreResultsCellId = QStringLiteral("FETCH_MORE_RESULTS_CELL_ID");
    static constexpr qreal kRowHeight = 47;
    static constexpr qreal kCriteriaViewHeight = 420;
    static constexpr qreal kHintHeaderHeight = 20;

    // The constructor is private, so this is the way in from outside, and a controller made
    // through it is held by a shared_ptr, which self() depends on.
    static std::shared_ptr<QXPublicSearchViewController> initWithContext(std::shared_ptr<QXContextMutable> context);
    ~QXPublicSearchViewController() override;

    // The text put into the search field when the screen is shown (and searched then).
    void prepopulateSearchQueryWithString(const QString& text) { prepopulateString_ = text; }
    const QString& prepopulateString() const { return prepopulateString_; }

    // These hand out references to the live members, not snapshots. A caller that needs the
    // fetcher or the list as it stood must take its own copy before the next search changes them.
    const std::shared_ptr<QXPubDirFetcher>& pubDirFetcher() const { return pubDirFetcher_; }
    const QList<QXPubDirAPIContact>& publicDirectoryResultsArray() const { return publicDirectoryResultsArray_; }
    bool advancedSearchActive() const { return advancedSearchActive_; }
    bool shouldAppendResults() const { return shouldAppendResults_; }

    // The view getters return null until the views have been made, as the members start out null,
    // so a caller has to test them.
    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    ui::TableView* simpleSearchTableView() const { return simpleSearchTableView_; }
    ui::TableView* advancedSearchTableView() const { return advancedSearchTableView_; }
    ui::SearchBar* simpleSearchBar() const { return simpleSearchBar_; }
    ui::ActivityIndicatorView* simpleViewSearchIndicator() const { return simpleViewSearchIndicator_; }
    ui::Label* simpleNoResultsLabel() const { return simpleNoResultsLabel_; }
    QXAdvancedSearchCriteriaView* advancedCriteriaView() const { return advancedCriteriaView_; }
    ui::Label* hintSectionHeaderViewDescriptionLabel() const { return hintSectionHeaderViewDescriptionLabel_; }
    ui::View* hintSectionHeaderView();
    ui::TableView* currentlyVisibleTableView() const;
    // The mode-switch bar button's title.
    QString modeSwitchTitle() const;

    // Actions.
    void cancelButtonPressed();
    void modeSwitchButtonPressed();
    // Nothing in the signature names a row, so the person meant has to be worked out from the
    // sender or the event.
    void addContactButtonPressedEvent(ui::Control* sender, ui::Event* event);

    // Duplicates of a batch removed (the first stays); the person of the number moved to the top.
    static QList<QXPubDirAPIContact> arrayByRemovinDuplicateContactsInArray(const QList<QXPubDirAPIContact>& persons);
    // Both list helpers are static and take the list by const reference: the argument stays as it
    // was, and only the returned list carries the change.
    static QList<QXPubDirAPIContact> arrayByMovingContactWithUinToTopOfArray(qint64 uin,
                                                                            const QList<QXPubDirAPIContact>& persons);

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // The users are lent for the length of the call. Keeping them means copying the list, which is
    // cheap because QList shares its data until one copy is changed.
    void pubDirFetcherDidFetchUsersWithMoreResultsPossible(QXPubDirFetcher& fetcher, const QList<QXPubDirAPIContact>& users,
                                                          bool more) override;
    void pubDirFetcherDidFailWithError(QXPubDirFetcher& fetcher, qint64 status) override;

    void advancedSearchCriteriaViewWillBeginEditingInTextField(QXAdvancedSearchCriteriaView*,
                                                               QXAdvancedSearchFieldLabelView*) override;
    void advancedSearchCriteriaViewDidBeginEditingInTextField(QXAdvancedSearchCriteriaView*,
                                                              QXAdvancedSearchFieldLabelView*) override;
    // The criteria form's button arrives here, while the search bar reports through
    // searchBarTextDidChange and searchBarSearchButtonClicked. A change to how a search starts has
    // to consider all three.
    void searchButtonPressed() override;

    void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* controller) override;
    void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* controller) override;

    void contactCardViewControllerDidFinish(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDeleteContact(QXContactCardViewController* card) override;

    // The answer is the same for both tables. What a section holds may differ between them, which
    // is why the row count and header methods receive the table as well.
    qsizetype numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    // Person rows and the row that fetches more share one height, as neither the table nor the
    // path is looked at.
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    qreal tableViewHeightForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    ui::View* tableViewViewForHeaderInSection(ui::TableView* tableView, qsizetype section) override;
    // The optional allows an answer without a path, which in the UIKit contract followed here
    // means that the tap selects nothing.
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    // Called again and again during one scroll, so the work done here has to stay light.
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;

    void searchBarTextDidChange(ui::SearchBar*, const QString& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar*) override;

private:
    explicit QXPublicSearchViewController(std::shared_ptr<QXContextMutable> context);
    // Gives the owning pointer in this class's own type. No owner exists yet while the constructor
    // runs, so setup that needs it has to wait until initWithContext holds the object.
    std::shared_ptr<QXPublicSearchViewController> self();
    void displaySearchInterfaceAnimated(bool animated);
    void resetSimpleSearchView();
    void resetAdvancedSearchView();
    void setSearchIndicatorVisible(bool visible);
    void setSearchText(const QString& text);
    void setModeSwitchTitle(const QString& title);
    // Takes the base type, the same that scrollViewDidScroll receives, so that argument fits
    // without a cast.
    void updateHintHeader(ui::ScrollView* tableView);
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    void reloadVisibleTable();
    QUrl avatarURLForUin(qint64 uin) const;
    // A person of the results: the card of a contact the user already has, else the form that
    // adds the person.
    void showPersonAtRow(qsizetype row);

    // A strong reference: the context lives at least as long as this screen.
    std::shared_ptr<QXContextMutable> context_;
    std::shared_ptr<QXPubDirFetcher> pubDirFetcher_;
    std::shared_ptr<QXImageFetcherInterface> imageFetcher_;
    // The rows are drawn from this list, so a change to it has to be followed by a table reload
    // before a row is asked for that no longer exists.
    QList<QXPubDirAPIContact> publicDirectoryResultsArray_;
    bool advancedSearchActive_ = false;
    bool shouldAppendResults_ = false;
    bool settingSearchText_ = false;
    QString prepopulateString_;
    // Whether the screen counts as a user of the application's network-activity indicator.
    bool networkIndicatorHeld_ = false;

    // Plain pointers do not turn null when the view tree is destroyed, so they have to be cleared
    // along with it.
    ui::NavigationBar* navigationBar_ = nullptr;
    std::shared_ptr<ui::NavigationItem> navigationBarItem_;
    ui::View* contentView_ = nullptr;
    ui::TableView* simpleSearchTableView_ = nullptr;
    ui::TableView* advancedSearchTableView_ = nullptr;
    ui::SearchBar* simpleSearchBar_ = nullptr;
    ui::ActivityIndicatorView* simpleViewSearchIndicator_ = nullptr;
    ui::Label* simpleNoResultsLabel_ = nullptr;
    QXAdvancedSearchCriteriaView* advancedCriteriaView_ = nullptr;
    // Handed to the advanced table, which owns it.
    QPointer<ui::View> hintSectionHeaderView_;
    // A QPointer reads as null once the label has been destroyed, so it can be tested even after
    // the table has let its header go.
    QPointer<ui::Label> hintSectionHeaderViewDescriptionLabel_;
    // Members are destroyed in reverse order of declaration, so the observations from here on go
    // before the views and data declared above them.
    ui::KeyboardObservation keyboardObservation_;
    fnd::ObserverRegistration avatarFetchedObservation_;
    fnd::ObserverRegistration imageDownloadedObservation_;
};

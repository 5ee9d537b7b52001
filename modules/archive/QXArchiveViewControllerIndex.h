#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "shell/QXModuleTableViewController.h"
#include "shell/QXRootViewControllerMenuScreens.h"

#include <QCalendar>
#include <QJsonValue>
#include <QLocale>
#include <QPointer>
#include <QVariantList>

#include <memory>
#include <optional>

class QXArchiveAPI;
class QXRootViewControllerModalViewDelegate;

// The online archive's first screen: the interlocutors the archive keeps conversations with.
// Opened modally from other screens, it can be told through its route parameters to open one
// person ("interlocutorID") or one conference ("conferenceID") at once.
class QXArchiveViewControllerIndex : public QXModuleTableViewController,
                                     public QXArchiveAPIDelegate,
                                     public ui::SearchBarDelegate,
                                     public ui::AlertViewDelegate,
                                     public QXArchiveIndexScreen {
public:
    static inline const QString kClassName = QStringLiteral("QXArchiveViewControllerIndex");
    // Alerts whose dismissal closes the archive, and the deletion question.
    static constexpr int kClosingAlertTag = 3;
    static constexpr int kDeletionAlertTag = 5;
    // The status row shown instead of an empty list, and the rows' spinner.
    static constexpr int kStatusRowTag = 6;
    static constexpr int kRowSpinnerTag = 4;

    // initWithContext: the screen's archive client, the search bar and the board that dims the
    // table while a search text is edited.
    explicit QXArchiveViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    ~QXArchiveViewControllerIndex() override;
    QString className() const override { return kClassName; }

    std::shared_ptr<QXRootViewControllerModalViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setModalViewDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) override
    {
        setDelegate(std::move(delegate));
    }
    // "interlocutorID" and "conferenceID", each a number or a decimal text.
    void performActionWithParameters(const QVariantMap& parameters) override;
    // In a navigation controller of its own with the black bar, presented modally, animated.
    void presentModallyOn(ui::ViewController* controller) override;
    // Asks the delegate to close the screen.
    void closeButtonPressed();

    void loadView() override;
    void updateTheme() override;
    // Asks for the list.
    void viewDidLoad() override;
    // The white "Archiwum" title and the "Zamknij" button that closes the screen, unless the
    // route parameters open an interlocutor at once.
    void viewWillAppear(bool animated) override;

    // Type 1 the person's name, type 2 the other participants' names, else the bare identifier.
    QString titleForRow(qsizetype row) const;
    // The hits while searching, else the full list.
    const QVariantList& source() const { return isSearchEnabled_ ? interlocutorsFiltered_ : interlocutors_; }
    const QVariantList& interlocutors() const { return interlocutors_; }
    // Drops the hits whose interlocutor left the full list.
    void updateInterlocutorsFiltered();
    // The route parameters' person or conference opened once the list is there; with `alert`,
    // an alert that closes the archive when it is not in the list.
    bool checkForInterlocutorFromContext(bool alert);
    bool checkForConferenceFromContext(bool alert);
    std::optional<ui::IndexPath> spinnerIndexPath() const { return spinnerIndexPath_; }
    QString cachedSearchPattern() const { return cachedSearchPattern_; }

    void searchBoardTouched();
    void searchBarTextDidBeginEditing(ui::SearchBar* bar) override;
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override;
    // Leaves the search: the full list again, the keyboard and the board gone.
    void searchBarCancelButtonClicked(ui::SearchBar* bar) override;

    void AOLDataReceived() override;
    void AOLDataNotReceived() override;
    void AOLDataDeleted() override;
    void AOLDataNotDeleted() override;
    void searchInAOLFinishedWithData(const QJsonValue& data) override;
    void searchInAOLFailed() override;

    void alertViewDidDismissWithButtonIndex(ui::AlertView* alert, qsizetype index) override;

    qsizetype tableViewNumberOfRowsInSection(ui::TableView* table, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* table, ui::TableViewCell* cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    QString tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView* table, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

    const std::shared_ptr<QXArchiveAPI>& aolAPI() const { return aolAPI_; }
    std::optional<qint64> interlocutorFromContext() const { return interlocutorFromContext_; }
    std::optional<qint64> conferenceFromContext() const { return conferenceFromContext_; }
    ui::SearchBar* searchBar() const { return searchBar_; }
    ui::View* searchBoard() const { return searchBoard_; }
    bool isSearchEnabled() const { return isSearchEnabled_; }
    bool isDataLoaded() const { return dataLoaded_; }
    bool isFilteredDataLoaded() const { return filteredDataLoaded_; }

    // A 64-bit number from a number or a decimal text; none for anything else.
    static std::optional<qint64> int64FromParameter(const QVariant& value);

private:
    // The conversations screen of the entry, with the search's pattern and answer while searching.
    void openEntry(const QVariantMap& entry, const QString& title, bool animated, bool backButtonVisible);
    void showAlert(const QString& title, const QString& message, int tag, const QStringList& buttons = {});
    void setNetworkActivityIndicatorVisible(bool visible);
    // "Usuń" answered: the remembered row turns its spinner while the service deletes it.
    void startDeletion();

    std::shared_ptr<QXArchiveAPI> aolAPI_;
    QVariantList interlocutors_;
    QVariantList interlocutorsFiltered_;
    QString cachedSearchPattern_;
    QJsonValue cachedSearchData_;
    std::optional<ui::IndexPath> spinnerIndexPath_;
    bool indicatorShown_ = false;
    std::optional<QCalendar> currentCalendar_;
    std::optional<QLocale> dateFormatter_;
    std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate_;
    std::optional<qint64> interlocutorFromContext_;
    std::optional<qint64> conferenceFromContext_;
    QPointer<ui::SearchBar> searchBar_;
    QPointer<ui::View> searchBoard_;
    bool isSearchEnabled_ = false;
    bool dataLoaded_ = false;
    bool refreshing_ = false; // the list shown is being read again
    bool filteredDataLoaded_ = true;
};

#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/SearchBarDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleTableViewController.h"

#include <QCalendar>
#include <QJsonValue>
#include <QLocale>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QXArchiveAPI;
class QXRootViewControllerModalViewDelegate;
namespace ui {
class SearchBar;
class View;
}

// The archive's second screen: the archived conversations of one interlocutor (a person or a
// conference), searched within that interlocutor, deleted one by one, and opened in the
// messages screen. Opened from the index's search it shows that search's hits, without a
// search bar of its own.
class QXArchiveViewControllerConversations : public QXModuleTableViewController,
                                             public QXArchiveAPIDelegate,
                                             public ui::SearchBarDelegate,
                                             public ui::AlertViewDelegate {
    QX_CLASS_NAME("QXArchiveViewControllerConversations")
public:
    static constexpr int kStatusRowTag = 5;
    static constexpr int kRowSpinnerTag = 3;
    static constexpr int kDeletionAlertTag = 5;

    // The messages screen of one conversation, made by the module that shows chat messages
    // (initWithContext:andConversationID:andTitle:andSearchPattern:).
    using MessagesScreenMaker = std::function<std::shared_ptr<ui::ViewController>(
        const std::shared_ptr<QXContextMutable>& context, const QString& conversationId, const QString& title,
        const std::optional<QString>& searchPattern, std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate)>;
    static void setMessagesScreenMaker(MessagesScreenMaker maker);

    // The screen as the module makes it from a URL: the route parameters "interlocutorID",
    // "interlocutorType" and "title" name the interlocutor, as the screen's own URL carries them.
    explicit QXArchiveViewControllerConversations(std::shared_ptr<QXContextMutable> context);
    QXArchiveViewControllerConversations(std::shared_ptr<QXContextMutable> context, QString interlocutorId,
                                         int interlocutorType, QString title, std::optional<QString> searchPattern,
                                         std::optional<QJsonValue> searchData);
    ~QXArchiveViewControllerConversations() override;
    static std::shared_ptr<QXArchiveViewControllerConversations>
    initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitleAndSearchPatternAndSearchData(
        const std::shared_ptr<QXContextMutable>& context, const QString& interlocutorId, int interlocutorType,
        const QString& title, const std::optional<QString>& searchPattern, const std::optional<QJsonValue>& searchData);
    static std::shared_ptr<QXArchiveViewControllerConversations> initWithContextAndInterlocutorIDAndInterlocutorTypeAndTitle(
        const std::shared_ptr<QXContextMutable>& context, const QString& interlocutorId, int interlocutorType,
        const QString& title);

    bool backButtonVisible() const { return backButtonVisible_; }
    void setBackButtonVisible(bool visible) { backButtonVisible_ = visible; }
    std::shared_ptr<QXRootViewControllerModalViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void closeButtonPressed();
    void backButtonPressed();

    QString interlocutorId() const { return interlocutorId_; }
    int interlocutorType() const { return interlocutorType_; }
    QString navTitle() const { return navTitle_; }
    const std::shared_ptr<QXArchiveAPI>& aolAPI() const { return aolAPI_; }
    // The hits while searching, else the list in the service's order.
    const QVariantList& source() const { return isSearchEnabled_ ? conversationsFiltered_ : conversations_; }
    bool isSearchEnabled() const { return isSearchEnabled_; }
    bool isDataLoaded() const { return dataLoaded_; }
    // The list could not be fetched.
    bool hasLoadFailed() const { return loadFailed_; }
    bool isFilteredDataLoaded() const { return filteredDataLoaded_; }
    QString cachedSearchPattern() const { return cachedSearchPattern_; }
    std::optional<ui::IndexPath> spinnerIndexPath() const { return spinnerIndexPath_; }
    // Out of line: the bar's class is only declared here.
    ui::SearchBar* searchBar() const;
    ui::View* searchBoard() const { return searchBoard_; }

    void loadView() override;
    void updateTheme() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setupNavigationItem() override;
    void performActionWithParameters(const QVariantMap& parameters) override;

    void AOLDataReceived() override;
    void AOLDataNotReceived() override;
    void AOLDataDeleted() override;
    void AOLDataNotDeleted() override;
    void searchInAOLFinishedWithData(const QJsonValue& data) override;
    void searchInAOLFailed() override;

    void searchBoardTouched();
    void searchBarTextDidBeginEditing(ui::SearchBar* bar) override;
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar* bar) override;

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

private:
    static MessagesScreenMaker& messagesScreenMaker();
    void showAlert(const QString& title, const QString& message, int tag, const QStringList& buttons = {});
    void setNetworkActivityIndicatorVisible(bool visible);
    void startDeletion();
    // The interlocutor as route parameters, so that the module's URL names it.
    void setRouteParameters();
    std::shared_ptr<QXArchiveAPI> archiveAPI();
    // The search bar and its dimming board, made unattached; installSearchBar puts them on the
    // loaded table.
    void makeSearchBar();
    void installSearchBar();
    // Back to a screen just made for the interlocutor now named: nothing loaded, no search.
    void forgetShownInterlocutor();

    QString interlocutorId_;
    int interlocutorType_ = 1;
    QString navTitle_;
    std::shared_ptr<QXArchiveAPI> aolAPI_;
    QVariantList conversations_;
    QVariantList conversationsFiltered_;
    bool dataLoaded_ = false;
    bool loadFailed_ = false;
    bool filteredDataLoaded_ = true;
    bool isSearchEnabled_ = false;
    std::optional<QJsonValue> forcedSearchData_;
    bool forcedSearch_ = false;
    QString cachedSearchPattern_;
    std::optional<ui::IndexPath> spinnerIndexPath_;
    bool indicatorShown_ = false;
    QPointer<ui::SearchBar> searchBar_;
    QPointer<ui::View> searchBoard_;
    std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate_;
    bool backButtonVisible_ = true;
    std::optional<QCalendar> currentCalendar_;
    std::optional<QLocale> dateFormatter_;
};

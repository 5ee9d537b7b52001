#pragma once

#include "accounts/login/QXLoginProfileTableViewCellDelegate.h"
#include "accounts/login/QXLoginViewControllerDelegate.h"
#include "accounts/login/QXSignInAttempt.h"

#include "platform/foundation/Error.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "protocol/QXClientDelegate.h"

#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXProfile;
class QXProfileManager;
class QXShadowView;

namespace ui {
class Button;
class ImageView;
class SwipeGestureRecognizer;
class TableView;
class View;
} // namespace ui

// The full-screen list of saved accounts from which the user signs in: a row signs its account
// in with the start status of the preferences, "Dodaj" opens the add-profile screen, "Edytuj"
// switches the list into edit mode where rows are deleted. The screen owns no data: accounts
// come from the profile manager, the profile signs in through its context's client, and the
// application delegate switches profiles and deletes accounts.
class QXLoginViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public QXClientDelegate,
                              public QXLoginProfileTableViewCellDelegate,
                              public ui::AlertViewDelegate,
                              public ui::GestureRecognizerDelegate {
public:
    static constexpr int kWrongPasswordAlertTag = 15;
    static constexpr int kDeleteAccountAlertTag = 16;
    // What a row shows: the name, and the number that tells apart accounts of one name.
    static QString rowTextForProfile(const QXProfile& profile);
    static constexpr qreal kRowHeight = 54;
    static constexpr qreal kLogoHeaderHeight = 160;
    static inline const QString kCellIdentifier = QStringLiteral("Cell");

    // Takes as its context the application's context of the manager's active profile.
    static std::shared_ptr<QXLoginViewController> initWithProfileManager(std::shared_ptr<QXProfileManager> profileManager);
    ~QXLoginViewController() override;

    const std::shared_ptr<QXProfileManager>& profileManager() const { return profileManager_; }
    const std::shared_ptr<QXContextMutable>& context() const { return context_; }
    std::weak_ptr<QXLoginViewControllerDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Kept for the delegate (the module URL whose opening needed the login); never read here.
    const QVariant& modalState() const { return modalState_; }
    void setModalState(QVariant state) { modalState_ = std::move(state); }
    const ui::IndexPath& selectedIndexPath() const { return selectedIndexPath_; }

    // The saved accounts: the manager's profiles that are not being added, by identifier.
    std::vector<std::shared_ptr<QXProfile>> notEditableProfiles() const;

    // The outcomes of a sign-in (also reported here by the add-profile screen).
    void didFinishLoginWithProfile(const std::shared_ptr<QXProfile>& profile);
    void didFailLoginWithProfileError(const std::shared_ptr<QXProfile>& profile, const std::optional<fnd::Error>& error);
    void signInActionWithIndex(qsizetype index);
    // A row was chosen and its sign-in has not ended: the row spins, the other rows and "Dodaj"
    // wait, and the left bar button reads "Anuluj".
    bool isSigningIn() const { return signingIn_; }
    // The user stops waiting: the attempt's connection is closed (a login on its way lands on
    // nothing, and no attempt follows) and the screen is free at once.
    void cancelSignIn();

    void presentAddProfileViewControllerAnimatedWithCancelButtonVisibleAndKeyboardPresentedAutomatically(
        bool animated, bool cancelButtonVisible, bool keyboardPresentedAutomatically);
    void presentAddProfileViewControllerAnimatedWithContext(const std::shared_ptr<QXContextMutable>& context);

    void editButtonPressed();
    void addButtonPressed();
    void horizontalSwipe();
    void deleteProfileAtIndexPath(const ui::IndexPath& indexPath);
    // Deleting removes the account's data from the device: the user confirms it first.
    void confirmDeletionAtIndexPath(const ui::IndexPath& indexPath, bool endEditing);
    void deletionAnswered(bool confirmed);
    void hideAllSpinnersAnimated(bool animated);

    // Views.
    ui::ImageView* backgroundImageView() const { return backgroundImageView_; }
    ui::View* navigationBar() const { return navigationBar_; }
    ui::Button* editButton() const { return editButton_; }
    ui::Button* addButton() const { return addButton_; }
    ui::View* contentView() const { return contentView_; }
    ui::TableView* tableView() const { return tableView_; }
    ui::View* logoHeaderView() const { return logoHeaderView_; }

    // ViewController
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;

    // Table
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* tableView, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return false; }
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* tableView,
                                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillBeginEditingRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidEndEditingRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

    // Client
    void clientDidLoginWithQXNumber(QXClient& client, qint32 qxNumber) override;
    void clientDidNotLogin(QXClient& client) override;
    void clientDidNotConnectWithError(QXClient& client, const QString& error) override;
    // A connection that failed after it was opened, with no attempt to follow: no connection
    // could be made either.
    void clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>& error) override;
    // The first failed attempt ends the sign-in: the user hears at once that the server does
    // not answer rather than after every attempt of the client.
    void clientReconnectAttemptFailureOutOf(QXClient& client, qint32 attempt, qint32 maxCount) override;

    // Rows
    QXLoginProfileTableViewCell* selectedCell() override;
    void setSelectedCell(QXLoginProfileTableViewCell* cell) override;
    void shouldRemoveCellAtIndexPathAndEndEditing(const ui::IndexPath& indexPath, bool endEditing) override;

    // Alerts and the swipe
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer* recognizer) override;

private:
    std::weak_ptr<QXProfile> accountToDelete_;
    bool deletionEndsEditing_ = false;
    explicit QXLoginViewController(std::shared_ptr<QXProfileManager> profileManager);
    std::shared_ptr<QXLoginViewController> self();
    std::shared_ptr<QXContextMutable> contextWithProfile(const std::shared_ptr<QXProfile>& profile) const;
    // Ends observing the client of a sign-in: indicator off, touches back.
    void endSignIn();
    void setSigningIn(bool signingIn);
    void setEditButtonEditingLook(bool editing);
    void leaveEditModeAnimated();
    ui::Button* makeBarButton(const QString& title, const QRectF& frame);

    std::shared_ptr<QXProfileManager> profileManager_;
    std::shared_ptr<QXContextMutable> context_;
    std::weak_ptr<QXLoginViewControllerDelegate> delegate_;
    QVariant modalState_;
    ui::IndexPath selectedIndexPath_;
    ui::InterfaceOrientation previousOrientation_ = ui::InterfaceOrientation::Portrait;
    qreal offset_ = 0;
    QXSignInAttempt signIn_;
    bool signingIn_ = false;

    ui::ImageView* backgroundImageView_ = nullptr;
    ui::View* navigationBar_ = nullptr;
    ui::Button* editButton_ = nullptr;
    ui::Button* addButton_ = nullptr;
    QXShadowView* shadowView_ = nullptr;
    ui::View* contentView_ = nullptr;
    ui::TableView* tableView_ = nullptr;
    ui::View* logoHeaderView_ = nullptr;
    ui::ImageView* logoImageView_ = nullptr;
    std::shared_ptr<ui::SwipeGestureRecognizer> horizontalSwipe_;
};

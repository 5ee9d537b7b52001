/*
 * Declares the screen controller for one event, which serves as its own table data source, table
 * delegate, text field delegate and receiver of manager replies. The feed creates it, hands it the
 * event, sets the keyboard wish if needed and only then pushes it, so state can be set before
 * there are views. Manager callbacks name their event by id. View pointers are plain and start as
 * null, while the manager is held by shared ownership.
 */
#pragma once

#include "modules/life/QXLifeComment.h"
#include "modules/life/QXLifeManagerDelegate.h"
#include "modules/life/QXLifeTableViewCellDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleViewController.h"

#include <memory>
#include <vector>

namespace ui {
// The header uses these types only through pointers, so declaring them is enough; code that calls
// into them must include their own headers.
class ActivityIndicatorView;
class Control;
class TextField;
}
class QXLifeCommentsButton;
class QXLifeContactHeaderView;
class QXLifeManager;
class QXLifeTableViewCell;
class QXLoadingView;
class QXShadowView;
class QXSpinnerView;

// One event ("qx-life:/index/event?event_id=…", or pushed from the feed): a top bar with the
// sender and "Dobre!", the post itself, its comments newest first, and an input bar to comment
// ("Wyślij") that stays above the keyboard.
class QXLifeViewControllerEvent : public QXModuleViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QXLifeManagerDelegate,
                                  public QXLifeTableViewCellDelegate,
                                  public ui::TextFieldDelegate {
    QX_CLASS_NAME("QXLifeViewControllerEvent")
public:
    static constexpr qreal kHeaderHeight = 60;
    static constexpr qreal kInputHeight = 45;
    static constexpr qreal kSenderAvatarSide = 40;
    static constexpr qreal kCommentAvatarSide = 30;
    static constexpr double kPostDelay = 0.25;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr qint32 kLikeType = 6;
    // Up to this many new comments are inserted row by row; more reload the table.
    static constexpr qsizetype kMaxInsertedComments = 20;

    explicit QXLifeViewControllerEvent(std::shared_ptr<QXContextMutable> context);
    ~QXLifeViewControllerEvent() override;

    void loadView() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void updateTheme() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void performActionWithParameters(const QVariantMap& parameters) override;
    void performActionWithParametersAnimated(const QVariantMap& parameters, bool animated);

    // Returns a reference to the member, so it changes when another event is set and dies with the
    // controller; copy the pointer to hold on to the event.
    const QXLifeEventPtr& event() const { return event_; }
    // The feed calls this straight after creating the controller and before the push, so it has to
    // work while the view pointers are still null.
    void setEvent(const QXLifeEventPtr& event);
    bool shouldShowKeyboardForCommentInputOnAppear() const { return shouldShowKeyboardForCommentInputOnAppear_; }
    // Only stores the wish and does not touch the keyboard. The feed sets it before the push when
    // the user picks "Skomentuj" in the action sheet, and leaves it false when the comments button
    // was pressed.
    void setShouldShowKeyboardForCommentInputOnAppear(bool show) { shouldShowKeyboardForCommentInputOnAppear_ = show; }
    bool isViewVisible() const { return viewVisible_; }

    // ---- What the screen shows ----
    const std::shared_ptr<QXLifeManager>& lifeManager() const { return lifeManager_; }
    // The view accessors hand out the stored pointers as they are. They start as null, so a caller
    // has to check them before use.
    ui::View* headerView() const { return headerView_; }
    ui::TableView* commentsTableView() const { return commentsTableView_; }
    QXLifeContactHeaderView* contactView() const { return contactView_; }
    ui::View* commentInputView() const { return commentInputView_; }
    ui::TextField* commentInputTextField() const { return commentInputTextField_; }
    QXLifeCommentsButton* commentPostButton() const { return commentPostButton_; }
    ui::ActivityIndicatorView* commentSpinner() const { return commentSpinner_; }
    QXLifeCommentsButton* likeButton() const { return likeButton_; }
    QXSpinnerView* waitingPanel() const { return waitingPanel_; }
    QXLoadingView* loadingCommentsView() const { return loadingCommentsView_; }
    // Gives a modifiable reference, not a copy: a change made through it alters the list behind
    // it, and the reference must not outlive the controller.
    QList<QXLifeComment>& visibleComments();
    QXLifeTableViewCell* visiblePostCell() const;

    // ---- Table ----
    qsizetype numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    // The section count is fixed at two, so section is 0 or 1, and a section stays in the table
    // even when it has no rows.
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;

    // ---- Life manager ----
    void managerDidReceiveEventForEventId(QXLifeManager&, const QXLifeEventPtr& event, const QString& eventId) override;
    // The comment and like notices carry an id but no new data, so the receiver compares the id
    // with its own event and reads the comments or counts elsewhere.
    void managerDidReceiveCommentsUpdateForEventId(QXLifeManager&, const QString& eventId) override;
    void managerDidReceiveLikesUpdateForEventId(QXLifeManager&, const QString& eventId) override;
    // An absent response is a different case from a JSON object that reports a refusal; both have
    // to be expected here and in the comment reply below.
    void managerDidReceivePostLikeResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                     const QString& eventId) override;
    void managerDidReceivePostCommentResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                        const QString& eventId) override;

    void previewPressedInTableViewCell(QXLifeTableViewCell* cell) override;
    bool textFieldShouldReturn(ui::TextField* field) override;

    void likeButtonPressed(ui::Control* sender);
    void postButtonPressed(ui::Control* sender);
    void setSpinnerVisibleAnimated(bool visible, bool animated);
    void setHeaderViewVisibleAnimated(bool visible, bool animated);
    ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) const;

    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);

private:
    std::shared_ptr<QXLifeViewControllerEvent> self();
    void observeServices();
    void setupViewFromEvent();
    // "Dobre!" takes taps while the event offers a like.
    void updateLikeButton();
    void showKeyboardIfAsked();
    void configureCellForEvent(QXLifeTableViewCell* cell, const QXLifeEvent& event);
    void configureCommentCell(ui::TableViewCell* cell, const QXLifeComment& comment);
    void showLoadingFooter();
    void removeWaitingPanel();
    void themeButton(QXLifeCommentsButton* button);
    void imageDownloaded(const fnd::Notification& notification);
    void avatarNotice(const fnd::Notification& notification, bool removed);

    std::shared_ptr<QXLifeManager> lifeManager_;
    // The null initialisers hold before any constructor body runs, so code that comes before
    // loadView can test these pointers.
    ui::View* headerView_ = nullptr;
    ui::TableView* commentsTableView_ = nullptr;
    QXLifeContactHeaderView* contactView_ = nullptr;
    QXShadowView* headerViewShadow_ = nullptr;
    ui::View* commentInputView_ = nullptr;
    ui::TextField* commentInputTextField_ = nullptr;
    QXLifeCommentsButton* commentPostButton_ = nullptr;
    ui::ActivityIndicatorView* commentSpinner_ = nullptr;
    bool registeredForKeyboardNotifications_ = false;
    bool shouldShowKeyboardForCommentInputOnAppear_ = false;
    bool viewVisible_ = false;
    QXSpinnerView* waitingPanel_ = nullptr;
    // Empty until setEvent is called, so code that can run earlier must allow for a null event.
    QXLifeEventPtr event_;
    // The optional separates "no list taken yet" from "a list with no comments", two states that a
    // plain empty list could not tell apart.
    std::optional<QList<QXLifeComment>> visibleComments_;
    QXLoadingView* loadingCommentsView_ = nullptr;
    QXLifeCommentsButton* likeButton_ = nullptr;
    ui::KeyboardObservation keyboard_;
    // Members are destroyed in reverse order of declaration, so the registrations go first, while
    // the event, manager and comment list above still exist. Keep state that observers use above
    // this line.
    std::vector<fnd::ObserverRegistration> registrations_;
};

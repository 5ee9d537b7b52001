#pragma once

#include "modules/life/QXLifeManagerDelegate.h"
#include "modules/life/QXLifeTableViewCellDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleViewController.h"

#include <memory>
#include <vector>

namespace ui {
class Button;
class TextField;
}
class QXDragLoadingView;
class QXLifeManager;
class QXLifeModuleController;
class QXLifeTableViewCell;
class QXLoadingView;

// The life feed ("qx-life:/index"): a bar to share a status and, below it, one row per event
// the life manager holds, newest first. Pulling the table down past 60 points refreshes it,
// scrolling into its footer loads the next older page, a row's comments button opens the event
// and its accessory button offers to comment on or like it.
class QXLifeViewControllerIndex : public QXModuleViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public QXLifeManagerDelegate,
                                  public QXLifeTableViewCellDelegate,
                                  public ui::ActionSheetDelegate,
                                  public ui::TextFieldDelegate {
    QX_CLASS_NAME("QXLifeViewControllerIndex")
public:
    static inline const QString kCellIdentifier = QStringLiteral("kQXLifeTableViewCellID");
    static constexpr qint32 kPageSize = 20;
    static constexpr qreal kBarHeight = 50;
    static constexpr qreal kPullDistance = 60;
    static constexpr qreal kAvatarSide = 40;
    static constexpr qint32 kLikeType = 6;

    explicit QXLifeViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    ~QXLifeViewControllerIndex() override;

    void loadView() override;
    void viewDidUnload() override;
    void updateTheme() override;

    // ---- What the screen shows ----
    const std::shared_ptr<QXLifeManager>& lifeManager() const { return lifeManager_; }
    QList<QXLifeEventPtr> lifeEvents() const;
    ui::TableView* tableView() const { return tableView_; }
    ui::View* topBar() const { return topBar_; }
    ui::TextField* postTextField() const { return postTextField_; }
    ui::Button* sendButton() const { return sendButton_; }
    QXDragLoadingView* topDragLoadingView() const { return topDragLoadingView_; }
    QXLoadingView* topLoadingView() const { return topLoadingView_; }
    QXLoadingView* bottomLoadingView() const { return bottomLoadingView_; }
    QXLoadingView* loadingSpinnerView() const { return loadingSpinnerView_; }
    bool isFetching() const { return fetching_; }
    // The visible row of the event; null when it is not on screen.
    QXLifeTableViewCell* visibleCellForEventId(const QString& eventId) const;

    // ---- Table ----
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView*, ui::TableViewCell* cell, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView*) override;
    void scrollViewDidScroll(ui::ScrollView*) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView*, bool) override;

    // ---- Life manager ----
    void managerDidReceiveEvents(QXLifeManager&, const QList<QXLifeEventPtr>& events) override;
    void managerDidReceiveEventsFromUIN(QXLifeManager&, const QList<QXLifeEventPtr>& events, const QString& lastId) override;
    void managerDidReceiveLikesUpdateForEventId(QXLifeManager&, const QString& eventId) override;
    void managerDidReceiveCommentsUpdateForEventId(QXLifeManager&, const QString& eventId) override;
    // A status taken heads the feed at once (it is asked for again); a refused or lost one says
    // so and gives its text back.
    void managerDidReceivePostEventResponseForEventId(QXLifeManager&, const std::optional<QJsonObject>& response,
                                                      const QString& eventId) override;

    // ---- Rows, sheet and field ----
    void accessoryButtonPressedInTableViewCell(QXLifeTableViewCell* cell) override;
    void previewPressedInTableViewCell(QXLifeTableViewCell* cell) override;
    void commentsButtonPressedInTableViewCell(QXLifeTableViewCell* cell) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    bool textFieldShouldReturn(ui::TextField* field) override;

    void postStatus();
    // The first page asked for again under the top loading view, as a pull does.
    void refresh();
    void presentActionScheetForEventActions(const QXLifeEventPtr& event);
    void pushEventViewControllerForEvent(const QXLifeEventPtr& event);
    void pushEventViewControllerForEventWithKeyboardDisplayed(const QXLifeEventPtr& event, bool keyboard);
    void updateLikesCountAndCommentsCountForCellWithEventId(const QString& eventId);
    ui::Image avatarForUinSize(const QString& uin, const QSizeF& size) const;
    void displayBottomLoadingViewIfNeeded();
    void setLoadingSpinnerVisible(bool visible);
    void undimButtonControlsInCell(QXLifeTableViewCell* cell);
    QXLifeEventPtr eventWithEventId(const QString& eventId) const;

private:
    std::shared_ptr<QXLifeViewControllerIndex> self();
    QXLifeModuleController* lifeModule() const;
    QString ownNumber() const;
    void observeServices();
    void configureCell(QXLifeTableViewCell* cell, const QXLifeEvent& event);
    void themeLoadingView(QXLoadingView* view);
    void removeFooterAnimated();
    QXLifeEventPtr eventOfCell(QXLifeTableViewCell* cell) const;
    void imageDownloaded(const fnd::Notification& notification);
    void avatarNotice(const fnd::Notification& notification, bool removed);

    std::shared_ptr<QXLifeManager> lifeManager_;
    QXLoadingView* loadingSpinnerView_ = nullptr;
    QXDragLoadingView* topDragLoadingView_ = nullptr;
    QXLoadingView* topLoadingView_ = nullptr;
    QXLoadingView* bottomLoadingView_ = nullptr;
    QXLifeEventPtr actionSheetEvent_;
    bool fetching_ = false;
    ui::TableView* tableView_ = nullptr;
    ui::View* topBar_ = nullptr;
    ui::TextField* postTextField_ = nullptr;
    QString postedStatus_;
    ui::Button* sendButton_ = nullptr;
    std::vector<fnd::ObserverRegistration> registrations_;
};

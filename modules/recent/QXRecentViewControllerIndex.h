#pragma once

#include "modules/recent/QXCellSwipeDelegate.h"
#include "modules/recent/QXChatsListTableViewCell.h"
#include "modules/recent/QXCloseButtonDelegate.h"
#include "modules/recent/QXConversationsAPIDelegate.h"

#include "modules/archive/QXArchiveAPIDelegate.h"
#include "modules/archive/QXArchiveChatReading.h"
#include "modules/chats/QXChatsScreenAnswers.h"
#include "modules/chats/servernotifications/QXServerNotification.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/store/ObjectID.h"
#include "platform/ui/AlertViewDelegate.h"
#include "protocol/QXClientDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleTableViewController.h"
#include "shell/QXRootViewControllerHeaderLayoutDelegate.h"

#include <QCalendar>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class QXArchiveAPI;
class QXChatsChat;
class QXChatsMessage;
class QXChatsNotificationLinkActions;
class QXConversationsAPI;
class QXModuleHost;

// The recent list: section 0 the profile's server notifications, section 1 its conversations,
// the active stored chats merged with the server's list of last conversations (a conversation
// that only the server knows stands as a placeholder chat). An incoming message moves its chat
// to the top and highlights it for 2.0 s of the list being on screen; one timer on the shared
// clock serves the highlights of both sections. Rows are removed only through their own close
// buttons. Main thread only.
class QXRecentViewControllerIndex : public QXModuleTableViewController,
                                    public QXCloseButtonDelegate,
                                    public QXCellSwipeDelegate,
                                    public QXConversationsAPIDelegate,
                                    public QXArchiveAPIDelegate,
                                    public QXClientDelegate,
                                    public QXChatsScreenAnswers,
                                    public QXRootViewControllerHeaderLayoutDelegate,
                                    public ui::AlertViewDelegate {
    QX_CLASS_NAME("QXRecentViewControllerIndex")
public:
    using Chat = std::shared_ptr<QXArchiveChatReading>;
    static constexpr qreal kRowHeight = 40;
    static constexpr qreal kHeaderHeight = 20;
    static constexpr fnd::Duration kHighlightDuration = std::chrono::seconds(2);
    static constexpr fnd::Duration kConferenceRemovalDelay = std::chrono::milliseconds(100);
    // How much older than the server's last message a stored one may be and still be the
    // same message: the error of the measured offset between the device's clock and the
    // server's.
    static constexpr fnd::Duration kClockOffsetAllowance = std::chrono::seconds(5);
    static constexpr double kNoRecentFadeInDuration = 0.5;
    static constexpr int kDeleteQuestionTag = 1719;
    static constexpr int kHeaderLabelTag = 1000;
    static inline const QString kNotificationsTitle = QStringLiteral("Powiadomienia");
    static inline const QString kConversationsTitle = QStringLiteral("Rozmowy");
    static inline const QString kLoadingText = QStringLiteral("Trwa ładowanie rozmów...");
    static inline const QString kOwnNumberText = QStringLiteral("Nie możesz rozmawiać ze sobą ;-)");

    // initWithContext: the merge of the active stored chats, the observers and the archive client.
    explicit QXRecentViewControllerIndex(std::shared_ptr<QXContextMutable> context);
    ~QXRecentViewControllerIndex() override;

    // ---- The list ----
    const std::vector<Chat>& latestChats() const { return latestChats_; }
    const QVariantList& latestSource() const { return latestSource_; }
    void setLatestSource(const QVariantList& source) { latestSource_ = source; }
    void reloadChats();
    void sortChats();
    bool hasChats() const;
    Chat chatAtIndexPath(const ui::IndexPath& indexPath) const;
    std::optional<ui::IndexPath> findChat(const Chat& chat) const;
    std::optional<ui::IndexPath> findChat(const QXArchiveChatReading* chat) const;
    void forceFaultChats();
    void handleApplicationSignificantTimeChangeNotification();

    // ---- Highlight ----
    void resetHasNewMessagesTimerForChat(const std::shared_ptr<QXChatsChat>& chat) override;
    void resetHasNewMessagesTimer();
    void resetHasNewMessagesTimerForNotifications();
    void resetHasNewMessages();
    void destroyHasNewMessagesTimer();
    bool hasHighlightTimer() const { return hasNewMessagesTimoutTimer_ != 0; }

    // ---- Fetch and deletion ----
    void loadLastConversations();
    void reloadActiveChat();
    void deleteChatAtIndexPathWithAOL(const ui::IndexPath& indexPath, bool aol);
    void removeChatFromLatestSource(const QXArchiveChatReading& chat);
    void conversationsDataReceived(const QVariantList& conversations) override;
    void conversationsDataNotReceived() override;
    void conversationsDataDeleted() override;
    void conversationsDataNotDeleted() override;
    // The archive's removal of a deletion that asked for it.
    void AOLDataDeleted() override;
    void AOLDataNotDeleted() override;
    // A deletion is being asked or its removals run: no other deletion starts meanwhile.
    bool isDeletionRunning() const { return chatBeingDeleted_ || archiveRemovalRunning_; }

    // ---- Opening a chat ----
    void pushChatViewControllerWithCurrentChatLoadLatest(const Chat& chat, bool loadLatest);
    void pushChatViewControllerWithCurrentInterlocutors(qint64 number);
    void tableViewDidSelectConversationRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath);

    // ---- Rows ----
    void swipedOnCell(QXChatsListTableViewCell* cell) override;
    void closeButtonPressedOnCell(int kind, QXChatsListTableViewCell* cell) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    void clientDidSendContactListNotification(QXClient& client) override;
    void configureCellWithChatAtIndexPath(QXChatsListTableViewCell* cell, const ui::IndexPath& indexPath);
    // The time a conversation's row shows: its last message that counts as activity, else the
    // server's time of the conversation, else the chat's own; the time its partner keeps of
    // activity whose line is gone (QXChatsQXInterlocutor) when that is later.
    QDateTime shownTimeOf(const QXArchiveChatReading& chat) const;
    void showNoChatsView();
    void showLoadingChatsView();
    void showNoChatsViewWithMessage(const QString& text);
    void hideNoChatsView();
    ui::View* noChatsView() const { return noChatsView_; }
    ui::View* tableTopView() const { return tableTopView_; }

    // ---- Server notifications (section 0) ----
    void configureCellWithServerNotification(QXChatsListTableViewCell* cell, const QXServerNotificationPtr& notification);
    void tableViewDidSelectNotificationRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath);
    void tableViewDidSelectGameOrInvitatioNotificationAtIndexPath(ui::TableView* table, const QXServerNotificationPtr& notification,
                                                                 const ui::IndexPath& indexPath);
    void tableViewDidSelectExternalAppNotificationAtIndexPath(ui::TableView* table, const QXServerNotificationPtr& notification,
                                                              const ui::IndexPath& indexPath);
    void tableViewDidSelectLifeNotificationAtIndexPath(ui::TableView* table, const QXServerNotificationPtr& notification,
                                                       const ui::IndexPath& indexPath);
    void tableViewDidSelectEdiscNotificationAtIndexPath(ui::TableView* table, const QXServerNotificationPtr& notification,
                                                        const ui::IndexPath& indexPath);
    void displayNotificationWithMessageAndNotificationIndex(const QString& message, qsizetype index);
    // The invitations' buttons, the acceptances' alerts, the forms and the card opened from
    // the section; made at the first tap.
    QXChatsNotificationLinkActions& notificationActions();

    // ---- State, for the module and tests ----
    bool isVisible() const { return visible_; }
    bool isLoadingDataSource() const { return loadingDataSource_; }
    bool shouldReloadConversations() const { return shouldReloadConversations_; }
    bool ignoreDidSelectRow() const { return ignoreDidSelectRow_; }
    bool lastSetNavigationBarVisibility() const { return lastSetNavigationBarVisibility_; }
    QXChatsListTableViewCell* currentlyEditedCell() const { return currentlyEditedCell_; }
    const Chat& chatBeingDeleted() const { return chatBeingDeleted_; }
    const std::shared_ptr<QXConversationsAPI>& conversationsAPI() const { return conversationsAPI_; }
    const std::shared_ptr<QXArchiveAPI>& archiveAPI() const { return archiveAPI_; }

    // ---- Screen ----
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    // Told by the module at each activation.
    void moduleActivated();
    void updateTheme() override;
    std::optional<bool> shouldIgnoreHeaderTap() override;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;

    // ---- Table ----
    qsizetype numberOfSectionsInTableView(ui::TableView*) override { return 2; }
    qsizetype tableViewNumberOfRowsInSection(ui::TableView* table, qsizetype section) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    QVariant tableViewIdentityForRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath) override;
    QString tableViewTitleForHeaderInSection(ui::TableView* table, qsizetype section) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override { return kRowHeight; }
    qreal tableViewHeightForHeaderInSection(ui::TableView* table, qsizetype section) override;
    ui::View* tableViewViewForHeaderInSection(ui::TableView* table, qsizetype section) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView*, const ui::IndexPath&) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView) override;

private:
    // Algorithms of the chat notifications.
    void activeChatWasCreated(const std::shared_ptr<QXChatsChat>& chat);
    void chatRemovedFromActiveOrLatests(const std::shared_ptr<QXChatsChat>& chat);
    void conferenceChanged(const fnd::Notification& notification);
    void serverNotificationsCountChanged(const fnd::KeyValueChange& change);
    // The chat line that carried a notification about to be removed goes with it.
    void removeChatLineOfNotification(const QXServerNotification& notification);
    // What the forms and the card are presented on: the root screen, else the module.
    ui::ViewController* modalPresenter();
    void finishDeletion();
    void scheduleHighlightTimer(fnd::Duration delay);
    // The order, with the times the merge has read already, one per row of latestChats_ (none:
    // read them all).
    void sortChatsWithTimes(const std::vector<std::optional<QDateTime>>* known);
    // The time of a chat that has no message counting as activity.
    QDateTime timeWithoutMessages(const QXArchiveChatReading& chat) const;
    // The server's time of the chat's conversation, when the last merge read one.
    std::optional<QDateTime> sourceTimeOf(const QXArchiveChatReading& chat) const;
    // shownTimeOf with the server clock's lead `offset` (seconds) read already; the last message
    // read, when `last` is given.
    QDateTime timeOnServerClockOf(const QXArchiveChatReading& chat, double offset,
                                  std::shared_ptr<QXChatsMessage>* last) const;
    // The later of `time` and the time the one-to-one chat's partner keeps, moved by `offset`
    // seconds (the server clock's lead).
    QDateTime withKeptTimeOf(const QXArchiveChatReading& chat, const QDateTime& time, double offset) const;
    // Reads again the time the chat's partner keeps, after the chats changed it.
    void readKeptTimeOf(const QXChatsChat& chat);
    // The conversation is deleted: its partner's kept time goes; whether there was one (and the
    // store has a change to save).
    bool forgetKeptTimeOf(const QXArchiveChatReading& chat);
    void hideRedCloseButtonsExcept(QXChatsListTableViewCell* keep);
    // The row's red close button, titled for the section ("Usuń" for a conversation, "Zamknij"
    // for a notification), shown.
    void showRedCloseButtonOnCellInSection(QXChatsListTableViewCell* cell, qsizetype section, bool animated);
    void setCurrentlyEditedCell(QXChatsListTableViewCell* cell);
    // What a row shows, as a text that stays the same while it shows the same notification or
    // chat; empty for no row.
    QString rowKeyAtIndexPath(const ui::IndexPath& indexPath) const;
    void reloadTable();
    void showOpenedConversation();
    // Loads the active chats again only when the store no longer answers the kept ones.
    void refreshWorkingChats(QXContextMutable& store);
    void showOrHideNoChatsView();
    std::shared_ptr<QXModuleHost> root() const;
    qint64 ownNumber() const;
    QString showNameForNumber(qint64 number) const;
    // The names of the chat's people other than the user, sorted and joined by ", ".
    QString namesOfOthers(const QXArchiveChatReading& chat, bool onlyKnown) const;
    void showAlert(const QString& title, const QString& message);

    std::vector<Chat> latestChats_;
    // The active chats of the last merge, in the store's order, with what the merge reads of
    // each; kept while the store answers the same IDs, so that a merge asks the file for the
    // IDs only instead of loading 1,000 chats with their relationships again.
    struct WorkingChat {
        std::shared_ptr<QXChatsChat> chat;
        QString conferenceId;
        QList<qint64> partners; // one-to-one chats only: their people never change
    };
    std::vector<WorkingChat> working_;
    std::vector<store::ObjectID> workingIds_;
    std::vector<std::pair<qint64, std::size_t>> workingPartners_; // (partner, place in working_), sorted
    QHash<QString, std::size_t> workingConferences_;              // conference id -> first place
    std::unordered_map<const QXArchiveChatReading*, std::size_t> workingPlaces_;
    std::vector<std::shared_ptr<QXChatsMessage>> shownLastMessages_;
    QVariantList latestSource_;
    // The server's time of each conversation of latestSource_, as the last merge read it: a
    // conference's by its id, a person's by the number.
    QHash<QString, QDateTime> sourceConferenceTimes_;
    QHash<qint64, QDateTime> sourcePartnerTimes_;
    // The times people keep of activity whose lines are gone, by number, as the last merge read
    // them and the list changed them since.
    QHash<qint64, QDateTime> keptPartnerTimes_;
    Chat chatBeingDeleted_;
    bool archiveRemovalRunning_ = false;
    QPointer<QXChatsListTableViewCell> currentlyEditedCell_;
    QString currentlyEditedRow_; // what the row of currentlyEditedCell_ showed (rowKeyAtIndexPath)
    bool loadingDataSource_ = false;
    bool shouldReloadConversations_ = true;
    bool visible_ = false;
    bool ignoreDidSelectRow_ = false;
    // The conversation the user opened from the list: wherever it sorts meanwhile, the list shows
    // it again when the user comes back.
    QString openedConversation_;
    bool lastSetNavigationBarVisibility_ = true;
    fnd::Clock::TaskId hasNewMessagesTimoutTimer_ = 0;
    std::recursive_mutex highlightLock_;
    QPointer<ui::View> noChatsView_;
    bool noChatsViewHoldsImage_ = false;
    QPointer<ui::View> tableTopView_;
    QHash<QString, QPointer<ui::View>> sectionHeaderViews_;
    std::optional<QCalendar> currentCalendar_;
    std::optional<QLocale> dateFormatter_;
    std::shared_ptr<QXConversationsAPI> conversationsAPI_;
    std::shared_ptr<QXArchiveAPI> archiveAPI_;
    std::shared_ptr<QXChatsNotificationLinkActions> notificationActions_;

    // Anchors the weak holds of the client and the web clients on this screen.
    std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
    std::vector<fnd::ObserverRegistration> observations_;
    fnd::ObserverRegistration foregroundObservation_;
    fnd::Observation conferencesObservation_;
    fnd::Observation notificationsCountObservation_;
    fnd::Clock::TaskId conferenceRemovalTask_ = 0;
};

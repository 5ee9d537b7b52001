#pragma once

#include "modules/chats/QXChatsScreenAnswers.h"
#include "modules/chats/chat/QXChatsChatMenusDelegates.h"
#include "modules/chats/chat/QXConferenceStatusViewDelegate.h"
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsKeyboardHost.h"
#include "modules/contacts/list/QXStatusViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"
#include "protocol/QXClientDelegate.h"
#include "shell/QXModuleViewController.h"
#include "shell/QXRootViewControllerHeaderLayoutDelegate.h"
#include "shell/toolbox/QXAppDelegateToolboxHost.h"

#include <QHash>
#include <QPointer>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QXBadgeButton;
class QXChatsActiveChatPageControl;
class QXChatsActiveChatTableViewDataSource;
class QXChatsActiveChatView;
class QXChatsChatCustomData;
class QXChatsChatPagesDelegate;
class QXChatsActiveChatsDataSourcesArray;
class QXChatsChatMessageInputView;
class QXChatsEmoticonsKeyboard;
class QXChatsChat;
class QXChatsMessage;
class QXChatsInterlocutorContact;
class QXContactDataModel;
class QXInvitationsAPI;
class QXConferenceStatusView;
class QXEdiscManager;
class QXContactProtocol;
class QXCustomNavigationBar;
class QXStatusView;
namespace fnd {
class Timer;
}
namespace ui {
class IndexPath;
class ScrollView;
class TableView;
class TableViewCell;
class Button;
class Control;
class ImageView;
class Label;
class TextField;
class View;
}

// The chat screen: every active chat of the profile as a page, under its own bar with the
// header of the chat on screen (the partner or the conference, a chat action button and the
// notification badge).
class QXChatsViewControllerChat : public QXModuleViewController,
                                  public QXStatusViewDelegate,
                                  public QXConferenceStatusViewDelegate,
                                  public QXChatsScreenAnswers,
                                  public QXChatsChatMenusDelegates,
                                  public QXExtAppPresenter,
                                  public ui::TextFieldDelegate,
                                  public QXChatsEmoticonsKeyboardHost,
                                  public QXClientDelegate,
                                  public QXRootViewControllerHeaderLayoutDelegate {
public:
    static inline const QString kClassName = QStringLiteral("QXChatsViewControllerChat");

    // Chat actions, which button the header's action area shows.
    enum ChatAction : qint32 { NoAction = 0, AddContact = 1, InviteContact = 2, StartGame = 3, GameInProgress = 4, YourMove = 5 };

    // Under this key of the chats module's context the page model waits for the next screen.
    static inline const QString kQXChatsChatDataSourcesArrayKey = QStringLiteral("kQXChatsChatDataSourcesArrayKey");

    // The profile's chats by state time stamp, on the first page.
    explicit QXChatsViewControllerChat(std::shared_ptr<QXContextMutable> context);
    // Takes the parked page model when there is one, else makes it from the chats.
    QXChatsViewControllerChat(std::shared_ptr<QXContextMutable> context,
                              const std::vector<std::shared_ptr<QXChatsChat>>& activeAndLatestChats, qsizetype current);
    // Parks the page model for the next screen.
    ~QXChatsViewControllerChat() override;
    const std::shared_ptr<QXChatsActiveChatsDataSourcesArray>& dataSrcs() const { return dataSrcs_; }

    // ---- Route (QXChatsViewControllerChat+Route.cpp) ----
    void performActionWithParameters(const QVariantMap& parameters) override;
    void performActionWithParametersAnimated(const QVariantMap& parameters, bool animated);
    // Moves to a page (QXChatsViewControllerChat+Pages.cpp); an index outside the pages is ignored.
    void scrollToChatAtPageAnimated(qsizetype page, bool animated);
    void markChatAsRead(const std::shared_ptr<QXChatsChat>& chat);
    // The chat of the page in front is read while the screen is seen.
    void readShownChat();
    static QUrl notificationURLForChat(const std::shared_ptr<QXChatsChat>& chat);
    void interlocutorDidChange();
    void setCurrentInterlocutorsParameter();
    // The text the route left for the current chat's input.
    QString messageInInput() const { return messageInInput_; }

    // ---- Chats and profile events (QXChatsViewControllerChat+Observers.cpp) ----
    void addObserverToChat(const std::shared_ptr<QXChatsChat>& chat);
    void removeObserverFromChat(const std::shared_ptr<QXChatsChat>& chat);
    // A chat became active: its page is inserted (only while a module hosts the screen).
    void handleActiveChatCreatedNotification(const std::shared_ptr<QXChatsChat>& chat);
    // A chat went to the recent list or was deleted: its page goes.
    void handleActiveChatActiveOrLatestChange(const std::shared_ptr<QXChatsChat>& chat);
    // A chat let go of its archived texts to have them fetched again: shown, it fetches them now.
    void handleArchivedTextsLetGo(const std::shared_ptr<QXChatsChat>& chat);
    // Sign-out: what the chats hold is the user's and stays, pages and store, as after a restart;
    // signed in again, each page merges the archive's latest page into it when shown.
    void keepChatsAtLogout();
    // The conference on screen ends under the user (left on another device, closed): its page
    // stays, saying so, with its input closed and what was typed kept, until the user leaves
    // it; nothing typed reaches another conversation.
    void handleConferenceEnds(const std::shared_ptr<QXChatsChat>& chat, bool left);
    // The chat kept on screen after it ended, and the line that says so; null when none.
    const std::shared_ptr<QXChatsChat>& endedChat() const { return endedChat_; }
    ui::Label* endedLine() const;
    // A new access token: chats with messages fetch their history again, the one on screen at
    // once when it holds a text not known to be delivered.
    void reloadActiveChat();
    // The current page, shown, fetches the archive's latest page when the chat was marked for
    // it, or, without a word on failure, when it holds no text at all (a chat made anew), whose
    // history only the archive has, or when `settling` its texts that wait.
    void fetchArchivePageIfWanted(const QXChatsChat& chat, bool settling = false);
    // The chat on screen asks the archive, without a word on failure, whether the server took
    // the texts it shows waiting: their page settles them as delivered or not.
    std::shared_ptr<QXChatsChat> settleShownChat() override;
    bool showGame() const { return showGame_; }
    QString className() const override { return kClassName; }

    // Builds the header once the screen can be its views' delegate (right after construction).
    void setupNavigationItem() override;
    void viewDidLoad() override;
    // Appearing sets the header for the chat on screen and marks it read; disappearing stops
    // following the partner.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool isViewVisible() const { return viewVisible_; }

    // ---- Header (QXChatsViewControllerChat+Header.cpp) ----
    void loadNavigationBar();
    // Chooses the action for the partner's contact-list entry, or none.
    void chatButtonUpdate(const std::shared_ptr<QXContactProtocol>& contact);
    void setChatButtonStateForAction(qint32 action);
    // Whether files may be sent to the partner; the input bar's left button follows it.
    void chatOptionsButtonUpdate(const std::shared_ptr<QXContactProtocol>& contact);
    static bool fileSendingAllowedForContact(const std::shared_ptr<QXContactProtocol>& contact);
    void layoutStatusBar();
    void parseNotifications();
    // The root screen's action bar: the conference's name or the partner's, and its icon.
    bool isChatScreen() const override { return true; }
    QString actionBarTitle() const override;
    ui::Image actionBarIcon() const override;
    ui::ImageView* animationGameImageView();
    void continueGameSelected();
    void continueGameSelectionCancel();
    void setObservedStatus(const std::shared_ptr<QXChatsInterlocutorContact>& partner);
    // The header shows a one-to-one chat's partner, or a conference (null hides the partner).
    void showInterlocutorHeader(const std::shared_ptr<QXChatsInterlocutorContact>& partner);
    void showConferenceHeader(const QString& conferenceId);

    qint32 currentChatAction() const { return currentChatAction_; }
    qint32 actualGameId() const { return actualGameId_; }
    bool isFileSendingEnabled() const { return fileSendingEnabled_; }
    const std::shared_ptr<QXChatsInterlocutorContact>& observedStatus() const { return observedStatus_; }
    // Out of line: the views' classes are only declared here, and a guarded pointer converts
    // only where its class is complete.
    QXBadgeButton* badgeButton() const;
    ui::View* statusBar() const { return statusBar_; }
    ui::View* viewForChatButton() const { return viewForChatButton_; }
    QXStatusView* interlocutorView() const;
    QXConferenceStatusView* conferenceStatusView() const;
    ui::ImageView* yourMoveButtonBackgroundView() const;
    QXCustomNavigationBar* navigationBar() const;
    ui::View* navigationBarContainerView() const { return navigationBarContainerView_; }
    // The button of an action (1 to 5), whether shown or not.
    ui::Button* buttonForAction(qint32 action) const;

    // Delegates of the header views: a tap on the header shows the conference's members or the
    // partner's card.
    void statusViewTapped(QXStatusView*) override { showConferenceInterlocutors(); }
    void statusViewTapped(QXConferenceStatusView*) override { showConferenceInterlocutors(); }
    // The badge, here or on the conference bar: the recent list.
    void badgeButtonPressed(QXConferenceStatusView*) override { badgeButtonPressed(); }
    void badgeButtonPressed();

    // ---- Pages, scrolling, keyboard and rotation (QXChatsViewControllerChat+Pages.cpp, +Scroll.cpp) ----
    // The page indicator's strip, right above the input bar.
    static constexpr qreal kPageControlHeight = 14.0;
    // The paged view with its three page views and the page indicator, built when the view loads.
    void pagesViewDidLoad();
    void loadHorizScrollView();
    void loadActiveChatViews();
    void loadPageControl();
    // Called once from appearing and disappearing.
    void pagesViewWillAppear();
    void pagesViewDidAppear();
    void pagesViewWillDisappear();
    void pagesViewDidDisappear();
    ui::ScrollView* horizScrollView() const;
    QXChatsActiveChatPageControl* pageControl() const;
    // The page view in each role; none before the views exist.
    QXChatsActiveChatView* prevChatView() const { return chatViewWithTag(prevChatViewTag_); }
    QXChatsActiveChatView* currChatView() const { return chatViewWithTag(currChatViewTag_); }
    QXChatsActiveChatView* nextChatView() const { return chatViewWithTag(nextChatViewTag_); }
    QXChatsActiveChatView* chatViewWithTag(int tag) const;
    qsizetype chatsCount() const;
    QXChatsActiveChatView* chatViewForDataSource(const QXChatsActiveChatTableViewDataSource* dataSource) const;
    void loadChatAtIndexIntoView(qsizetype index, QXChatsActiveChatView* view);
    void clearActiveChatView(QXChatsActiveChatView* view);
    void setPrevCurrNextChatViews();
    void handleHorizontalScrolling();
    void setPageColorForPage(qsizetype page);
    void setCurrentPageColorForPage(qsizetype page);
    // Every dot in the theme's colours, the current chat's marked.
    void setPageColors();
    // A tap on the indicator at x (its own coordinates): the left half goes back one page.
    void handlePageControlTouchUpAt(qreal x);
    bool pageControlIgnoresTouchUp() const { return pageControlIgnoreTouchUp_; }
    // Insertion and removal of pages as chats become active or stop being active.
    void pagesDidInsertChatAtPage(qsizetype page);
    void leaveClosedPageForPage(qsizetype page);
    void pagesDidRemoveChatAtPage(qsizetype page);
    void observeChatMessages(const std::shared_ptr<QXChatsChat>& chat);
    void stopObservingChatMessages(const std::shared_ptr<QXChatsChat>& chat);
    void observeActiveChatMessagesChange(const std::shared_ptr<QXChatsChat>& chat, const fnd::KeyValueChange& change);
    void handleMessageDidEndWaiting(const std::shared_ptr<QXChatsMessage>& message);
    void reloadCurrentChatTable() override;
    // The previous, current and next tables draw again (dates after the day changed).
    void reloadPageTables();
    // Delegate of the paged view and of the page tables.
    void scrollViewDidScroll(ui::ScrollView* scrollView);
    void scrollViewWillBeginDragging(ui::ScrollView* scrollView);
    void scrollViewDidEndDecelerating(ui::ScrollView* scrollView);
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView* scrollView, bool decelerate);
    void scrollViewDidEndScrollingAnimation(ui::ScrollView* scrollView);
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath);
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView* tableView, ui::TableViewCell* cell,
                                                   const ui::IndexPath& indexPath);
    // True while the pages are dragged or glide: a tap on the root header then does nothing.
    std::optional<bool> shouldIgnoreHeaderTap() override;
    // Scroll memory: recorded as the user scrolls a page table (any scroll that reaches the
    // latest text), applied after loads, appends, keyboard and frame changes.
    void handleChatTableViewScrolling(ui::TableView* tableView);
    // `byUser` when the user's own hand left the table there: no other place outlasts the visit.
    void rememberChatTablePlace(ui::TableView* tableView, bool byUser);
    std::shared_ptr<QXChatsChatCustomData> placeMemoryOfTable(ui::TableView* tableView) const;
    void updateScrollInChatView(QXChatsActiveChatView* view);
    // The banner at the top came or went: the pages' first messages get room below it.
    void adViewDidMove() override;
    void registerKeyboardNotifications();
    void unregisterKeyboardNotifications();
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardDidShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    void keyboardDidHide(const fnd::Notification&) {}
    void resizeFramesOnKeyboardShowHide(bool hiding, const fnd::Notification& notification, bool scrollToLatestMessage);
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;
    void centerOnCurrentChat();
    void observeHorizScrollViewFrame(const fnd::KeyValueChange& change);
    // The root screen's header moves by dy and the screen is resized by dh.
    void viewWillMoveVerticallyAndResizeBy(qreal dy, qreal dh) override;
    quint32 lastVisibleRow() const { return lastVisibleRow_; }
    void resetLastVisibleRow() { lastVisibleRow_ = 0; }
    // Internal: runs `change` with the scroll callbacks of `view` ignored.
    void withScrollCallbacksIgnored(ui::View* view, const std::function<void()>& change);
    std::shared_ptr<QXChatsActiveChatTableViewDataSource> currentDataSource() const;
    // Where the input bar's top is, whether or not the bar is built yet.
    qreal inputBarTop();

    // ---- Screen events, invitations, memory and brand-new notifications (+Events.cpp, +BrandNew.cpp) ----
    // A web application opened while the chat is on top comes up over it.
    void showExtAppViewController(const std::shared_ptr<ui::ViewController>& controller) override;
    void closeExtAppViewControllerAndGotoRecent() override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    void updateTheme() override;
    // While the chat is on screen and the application active, a notification for the chats
    // module leaves no record for the chat on screen.
    void observeNotificationForChatModule();
    // Brand-new notifications of the partner (+BrandNew.cpp).
    void launchNotificationsPostponedTimer();
    void launchPostponedNotificationsAndPostponeTimedOut(bool timedOut);
    void notificactionsPostponed(fnd::Timer& timer);
    void removeNotificationsPostponedTimer();
    const std::shared_ptr<fnd::Timer>& notificationPostponeTimoutTimer() const { return notificationPostponeTimoutTimer_; }
    // The screen on top of the active module while the application is active.
    bool isShownInActiveModule() const;
    // As the application delegate says, else as the shared application's state says.
    static bool isApplicationActive();
    // internal: called once from the shared lifecycle
    void startObservingEvents();
    void eventsViewDidLoad();
    void eventsViewDidAppear();
    void eventsViewWillDisappear();
    void eventsWillBeDestroyed();

    // ---- Input, drafts, sending and typing (+Input.cpp, +Typing.cpp) ----
    // The bar at the bottom over its white background, wired to the screen, and the emoticon
    // keyboard laid over the system keyboard.
    void loadInputView();
    QXChatsChatMessageInputView* inputView() const;
    ui::View* inputBgView() const;
    const std::shared_ptr<QXChatsEmoticonsKeyboard>& emoticonsKeyboard() const { return emoticonsKeyboard_; }
    // What the pages leave free at the bottom: the bar and the page indicator's strip above it.
    static qreal inputAreaHeight();
    // The field shows the current chat's unsent text; the field and the left button follow the
    // chat on screen (a conference has no file sending, one left alone in it cannot write).
    void showCurrentChatInput();
    void updateInputState();
    // A route's text joins the current chat's unsent text, whenever it arrives.
    void takeRouteMessageIntoInput();
    // What the user typed stays: a link's text goes after it, a blank between them.
    static QString inputWithRouteText(const QString& draft, const QString& text);
    bool textFieldShouldBeginEditing(ui::TextField* field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& replacement) override;
    bool textFieldShouldReturn(ui::TextField* field) override;
    void textFieldTapped();
    void onSendMessage() override;
    // The left button: a file for the partner.
    void onChatOptions();
    void emoticonsKeyboardDidChangeText(const QString& text) override;
    void sendMessage();
    void preferencesChanged();
    // The page layout hands the keyboard's frames, rotations and dismissals on to the emoticon
    // keyboard.
    void resizeEmoticonsViewToFrame(const QRectF& frame);
    void flipEmoticonsView();
    void shouldHideEmoticonsView();
    // Typing notices: a repeating tick sends the partner the text's length when it changed.
    void scheduleTimer();
    void unscheduleTimer();
    void typing();
    void notifyTypingTimeout(fnd::Timer& timer);
    const std::shared_ptr<fnd::Timer>& typingTimer() const { return typingTimer_; }
    bool typingSinceTimer() const { return typingSinceTimer_; }
    // The partner's notices (or number 0's) show and hide the typing line of the page on screen.
    void clientDidReceiveTypingNotifyByQXNumberCharsCount(QXClient& client, qint32 number, qint32 count) override;
    // Called once from the screen's making, page changes, appearing and disappearing.
    void inputScreenDidInit();
    void inputInterlocutorDidChange();
    void inputViewWillAppear();
    void inputViewWillDisappear();
    void inputViewDidUnload();

    // ---- Menus, contact and conference actions, games (+Menus.cpp, +Games.cpp) ----
    enum MenuTag : qint32 {
        GamesSheetTag = 51,
        InvitationAnswersSheetTag = 52,
        ContactInvitationSheetTag = 53,
        CancelGameInvitationSheetTag = 54,
        LeaveConferenceAlertTag = 55,
        FirefoxSheetTag = 56,
        FirefoxContactSheetTag = 57,
        FirefoxConferenceSheetTag = 58,
    };
    // The bar's drop-down button and the header's action buttons start the menus and actions.
    void menusViewDidLoad();
    // A pinch on a page's messages closes the chat.
    void menusViewWillAppear();
    // The drop-down button of the bar: the sheet of the chat on screen.
    void firefoxButtonPressed();
    // The header's back arrow, and the screen's own leaving when its last chat went: back to the
    // module the chat was opened from.
    void backPressed();
    void firefoxButtonActionSheetClickedButtonAtindex(ui::ActionSheet* sheet, qsizetype index);
    void firefoxContactButtonActionSheetClickedButtonAtindex(ui::ActionSheet* sheet, qsizetype index);
    void firefoxConferenceButtonActionSheetClickedButtonAtindex(ui::ActionSheet* sheet, qsizetype index);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    // The online archive over the chat, filtered to its partner or conference.
    void showArchive();
    void dismissModalViewControllerAnimated(ui::ViewController* controller, bool animated) override;
    using ui::ViewController::dismissModalViewControllerAnimated;
    void showContactCard();
    void addToContacts();
    void sendInvitationToContact();
    void showActionSheetWillInviteContactWithShowName(const QString& showName);
    void contactInvitationActionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index);
    void showConferenceInterlocutors();
    void showAlertViewLeaveConference();
    void leaveConferenceClicked(QXConferenceStatusView*) override { showAlertViewLeaveConference(); }
    void leaveConference();
    void clearChatContent();
    void closeChat();
    void contactCardViewControllerDidFinish(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDeleteContact(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController* card) override;
    void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* form) override;
    void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* form) override;
    void inviteToContactsFinishedSuccessfully() override;
    void inviteToContactsFinishedWithError(const QString& error) override;
    // Games: proposing, withdrawing, answering and continuing.
    void startGame();
    void showActionSheetWithGames();
    void gamesListActionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index);
    void showActionSheetCancelInvitationIdToGame(const QString& invitationId, const QString& gameName);
    void cancelGameInvitationActionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index);
    void invitationActionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index);
    void continueGame();
    void showGameViewWithContact(const std::shared_ptr<QXContactDataModel>& contact);
    void gamesMainViewControllerDidFinishShowGamesList(QXGamesMainViewController* game, bool showGamesList) override;
    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameFinishedWithError(const QString& error) override;
    void inviteToGameAlreadySend() override;
    void inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& buttons,
                                                      const std::optional<QString>& message) override;
    void inviteStatusChangedSuccessfully() override;
    void inviteStatusChangedWithErrorAndErrorCodeAndResponseCode(const QString& error, const QVariant& code,
                                                                 int responseCode) override;
    QString invitationToCancel() const { return invitationToCancel_; }
    const QStringList& invitationButtons() const { return buttons_; }
    // Internal: the client made on first use, the paged view's motion, the partner's list entry,
    // the text input handed over to a screen shown over the chat.
    std::shared_ptr<QXInvitationsAPI> invitationsAPI();
    bool pagesAreMoving() const;
    std::shared_ptr<QXContactDataModel> partnerListEntry() const;
    void endTextInput();
    ui::ActionSheet* showSheetWithTag(qint32 tag, const QString& title, const QStringList& entries);
    static QString menuText(const char* text);
    static void showMenuAlert(const QString& message);
    // Whether the profile is signed in, so that a text or a file can go; if not, says why it
    // cannot: `reconnecting` while the client comes back to the server by itself, `signIn`
    // otherwise.
    bool canSendElseAlert(const char* signIn, const char* reconnecting);
    void presentOverChat(const std::shared_ptr<ui::ViewController>& screen);
    void dismissPresentedOverChat(ui::ViewController* screen);

    // ---- Sending files (+Files.cpp) ----
    // Asks for a picture or a video for the chat partner (signed in only): the screen's picker
    // with a preview, smaller pictures over a cellular connection.
    void sendFile();
    // The picked item goes through the e-disc to the partner of the chat on screen, when the
    // partner's contact-list status is available.
    void picturePickerPickedImage(QXPicturePicker* picker, const ui::Image& image) override;
    void picturePickerPickedVideo(QXPicturePicker* picker, const QByteArray& video) override;
    void picturePickerPickedVideoWithUrl(QXPicturePicker* picker, const QUrl& url) override;
    // JPEG quality of a sent picture: lower while the network is reached over cellular only.
    static qreal sentPictureQuality();
    // Transfers through the e-disc show in the chats as messages that are never sent.
    static void installEdiscChatMessages();
    // (internal) The partner's number when a picked item may go now; otherwise the alert
    // says why (none without pages or a chat).
    std::optional<qint64> recipientForPickedItem();
    // (internal) The profile's e-disc, its transfers shown in the chats.
    std::shared_ptr<QXEdiscManager> ediscManagerForSending() const;

private:
    // The screen as its views, timers and clients hold it (weakly, mostly).
    std::shared_ptr<QXChatsViewControllerChat> sharedSelf()
    {
        return std::static_pointer_cast<QXChatsViewControllerChat>(shared_from_this());
    }
    void buildHeader();
    // Drops route words the module state must not keep from the module's current URL.
    void removeRouteParametersFromModuleURL(const QStringList& names);
    void sendForcedMessageInChat(const QString& text, const std::shared_ptr<QXChatsChat>& chat);
    void observePartnerKey(const QString& key);
    void destroyDetachedHeaderViews();
    void startObserving();
    // The partner of the chat on screen when it is one-to-one with a number.
    std::shared_ptr<QXChatsInterlocutorContact> currentPartner() const;
    // The number of a one-to-one chat's partner; none for a conference or a number that is 0.
    static std::optional<qint64> partnerNumberOfChat(const std::shared_ptr<QXChatsChat>& chat);

    QPointer<QXStatusView> interlocutorView_;
    QPointer<QXConferenceStatusView> conferenceStatusView_;
    QPointer<ui::View> statusBar_;
    // Component 2 of the bar: holds the one-to-one header or the conference bar.
    QPointer<ui::View> headerSlot_;
    QPointer<ui::View> viewForChatButton_;
    QPointer<ui::Button> addContactButton_;
    QPointer<ui::Button> inviteContactButton_;
    QPointer<ui::Button> startGameButton_;
    QPointer<ui::Button> gameInProgressGameButton_;
    QPointer<ui::Button> yourMoveButton_;
    QPointer<ui::ImageView> animationGameView_;
    QPointer<ui::ImageView> yourMoveButtonBackgroundView_;
    QPointer<QXBadgeButton> badgeButton_;
    QPointer<QXCustomNavigationBar> navigationBar_;
    QPointer<ui::View> navigationBarContainerView_;
    std::shared_ptr<QXChatsInterlocutorContact> observedStatus_;
    std::vector<fnd::Observation> partnerObservations_;
    fnd::Observation notificationsObservation_;
    std::shared_ptr<QXChatsActiveChatsDataSourcesArray> dataSrcs_;
    std::vector<fnd::ObserverRegistration> centerObservations_;
    std::map<const QXChatsChat*, std::vector<fnd::ObserverRegistration>> chatObservations_;
    bool forcePagesReload_ = false;
    // A page was shown before the session's token came: the token's arrival asks the archive.
    bool archiveWaitsForToken_ = false;
    std::shared_ptr<QXChatsChat> endedChat_;
    QPointer<ui::Label> endedLine_;
    // The ended chat's page goes now (the user left it).
    void dropEndedChat();
    QString messageInInput_;
    bool showGame_ = false;
    bool viewVisible_ = false;
    qint32 actualGameId_ = 0;
    qint32 currentChatAction_ = NoAction;
    bool fileSendingEnabled_ = false;

    // Pages, scrolling, keyboard and rotation:
    QPointer<ui::ScrollView> horizScrollView_;
    fnd::Observation horizScrollViewFrameObservation_;
    QPointer<QXChatsActiveChatView> chatViews_[3];
    int prevChatViewTag_ = -1;
    int currChatViewTag_ = -1;
    int nextChatViewTag_ = -1;
    QPointer<QXChatsActiveChatPageControl> pageControl_;
    bool pageControlIgnoreTouchUp_ = false;
    QPointer<ui::View> ignoreScrollForView_;
    // A page's table the user's own hand (a drag, the wheel) left away from its latest message:
    // the user reads there, and new messages do not take it down while the field keeps the focus.
    QPointer<ui::TableView> readingAbove_;
    quint32 lastVisibleRow_ = 0;
    std::shared_ptr<QXChatsChatPagesDelegate> pagesDelegate_;
    std::map<const QXChatsChat*, fnd::Observation> chatMessagesObservations_;
    std::vector<fnd::ObserverRegistration> keyboardObservations_;
    std::vector<fnd::ObserverRegistration> pagesObservations_;

    // Screen events, invitations, memory and brand-new notifications:
    std::shared_ptr<fnd::Timer> notificationPostponeTimoutTimer_;
    fnd::Observation chatsModuleNotificationsObservation_;
    fnd::Observation serverNotificationsCountObservation_;

    // Input, drafts, sending and typing:
    QPointer<QXChatsChatMessageInputView> inputView_;
    QPointer<ui::View> inputBgView_;
    std::shared_ptr<QXChatsEmoticonsKeyboard> emoticonsKeyboard_;
    std::shared_ptr<fnd::Timer> typingTimer_;
    bool typingSinceTimer_ = false;
    // The screen's own lock: its timers are started, stopped and replaced under it.
    std::recursive_mutex screenLock_;
    std::vector<fnd::ObserverRegistration> inputObservations_;

    // Menus, contact and conference actions, games:
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    QString invitationToCancel_;
    QStringList buttons_;

    // Sending files:
};

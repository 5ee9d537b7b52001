#pragma once

#include "modules/contacts/add/QXAddContactDetailsViewControllerDelegate.h"
#include "modules/contacts/card/QXContactCardViewControllerDelegate.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "modules/chats/servernotifications/QXServerNotification.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QXChatsModuleController;
class QXContextMutable;
class QXInvitationsAPI;
class QXServerNotificationsController;
namespace ui {
class View;
class ViewController;
}

// What a tap on a server notification does, in a message list (its "qx-notification" link) or
// in the recent list (its row): opens the screen or chat the notification is about, answers an
// invitation with one of the buttons the invitations service offers, or offers to open or add
// the contact, and marks the notification consumed. One per list; the state of the action
// under way is overwritten by the next tap. Main thread only.
//
// The two lists differ in a few points, chosen by `Caller`:
// - the message list asks for the buttons of one invitation at a time; the recent list ignores
//   only a second tap on the notification whose buttons are on their way;
// - the recent list tells the user of a notification it has no action for (its text in an
//   alert, then consumed); the message list leaves such a notification alone;
// - the recent list accepts a game through the sheet only for a game invitation naming its
//   sender; its sheet is opaque and its one-way acceptance offers "Dodaj do kontaktów".
class QXChatsNotificationLinkActions : public QXInvitationsAPIDelegate,
                                       public ui::ActionSheetDelegate,
                                       public ui::AlertViewDelegate,
                                       public QXAPIDataRequestDelegate,
                                       public QXAddContactDetailsViewControllerDelegate,
                                       public QXContactCardViewControllerDelegate,
                                       public std::enable_shared_from_this<QXChatsNotificationLinkActions> {
public:
    enum class Caller { MessageList, RecentList };
    static constexpr int kButtonsSheetTag = 1;
    static constexpr int kProfileAlertTag = 52;
    static constexpr int kAddContactAlertTag = 53;
    static inline const QString kCancelTitle = QStringLiteral("Anuluj");
    static inline const QString kContactExistsTitle = QStringLiteral("Kontakt istnieje");
    static inline const QString kContactExistsMessage =
        QStringLiteral("Kontakt o numerze %1 znajduje się już na Twojej liście kontaktów.");

    static inline const QString kAddContactTitle = QStringLiteral("Dodaj kontakt");
    static inline const QString kAddToContactsTitle = QStringLiteral("Dodaj do kontaktów");
    static inline const QString kProfileTitle = QStringLiteral("Profil kontaktu");

    // Where the dialogs go: the view the buttons sheet and the e-disc's questions are shown in,
    // and the screen the add-contact form and the contact card are presented on (either may be
    // null when its screen has gone).
    using ViewSource = std::function<ui::View*()>;
    using PresenterSource = std::function<ui::ViewController*()>;

    static std::shared_ptr<QXChatsNotificationLinkActions>
    initWithContextAndModuleController(const std::shared_ptr<QXContextMutable>& context,
                                       std::weak_ptr<QXChatsModuleController> moduleController);
    static std::shared_ptr<QXChatsNotificationLinkActions>
    initWithContextCallerViewAndPresenter(const std::shared_ptr<QXContextMutable>& context, Caller caller,
                                          ViewSource view, PresenterSource presenter);
    ~QXChatsNotificationLinkActions() override;

    // A tapped "qx-notification" link (its whole text).
    void notificationLinkTapped(const QString& link);

    // ---- By kind; `index` is the notification's place in the controller's list ----
    // Invitations to games and to contacts, game moves and acceptances.
    void gameOrInvitationTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    void gameInvitationAcceptedTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    void gameMoveTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    void acceptanceTapped(const std::shared_ptr<QXServerNotification>& notification, bool bilateral);
    void externalAppTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    void lifeTapped(const std::shared_ptr<QXServerNotification>& notification);
    void ediscTapped(const std::shared_ptr<QXServerNotification>& notification);

    void displayNotificationWithMessageAndNotificationId(const QString& message, const QString& notificationId);
    void displayNotificationWithMessageAndNotificationIndex(const QString& message, qsizetype index);

    Caller caller() const { return caller_; }
    const QString& invitationID() const { return invitationID_; }
    const QString& lastSelectedNotificationId() const { return lastSelectedNotificationId_; }
    const QStringList& buttons() const { return buttons_; }
    // The notification whose buttons are on their way.
    const std::optional<QXServerNotification>& pendingNotification() const { return pendingNotification_; }
    bool invitationButtonsBeingDownloaded() const { return pendingNotification_.has_value(); }
    const std::shared_ptr<QXInvitationsAPI>& invitationsAPI();

    void inviteButtonsReceivedSuccessfullyWithMessage(const std::optional<QStringList>& buttons,
                                                      const std::optional<QString>& message) override;
    void inviteButtonsReceivedWithError(const QString& error) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet* sheet, qsizetype index) override;
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;
    void addContactDetailsViewControllerDidAddContact(QXAddContactDetailsViewController* controller) override;
    void addContactDetailsViewControllerDidCancel(QXAddContactDetailsViewController* controller) override;
    void contactCardViewControllerDidFinish(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDeleteContact(QXContactCardViewController* card) override;
    void contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController* card) override;

private:
    QXChatsNotificationLinkActions(const std::shared_ptr<QXContextMutable>& context, Caller caller, ViewSource view,
                                   PresenterSource presenter);
    std::shared_ptr<QXServerNotificationsController> serverNotifications() const;
    void otherNotificationTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    bool recent() const { return caller_ == Caller::RecentList; }
    void askPublicDirectoryForSender(const QString& sender);
    void removeInvitation(const QString& invitationId);
    void removeGameInvitationOfUser(const QString& sender);
    void openGameChat(const QString& sender, const QString& gameId);
    void dismissModal(ui::ViewController* shown);

    std::weak_ptr<QXContextMutable> context_;
    Caller caller_;
    ViewSource view_;
    PresenterSource presenter_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    QString invitationID_;
    QString lastSelectedNotificationId_;
    QStringList buttons_;
    std::optional<QXServerNotification> pendingNotification_;
};

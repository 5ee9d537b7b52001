#pragma once

#include "modules/contacts/add/QXAddContactDetailsViewControllerDelegate.h"
#include "modules/contacts/card/QXContactCardViewControllerDelegate.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QXChatsModuleController;
class QXContextMutable;
class QXInvitationsAPI;
class QXServerNotification;
class QXServerNotificationsController;
namespace ui {
class ViewController;
}

// What a tap on a server notification's link in a message list does: opens the screen or
// chat the notification is about, answers an invitation with one of the buttons the
// invitations service offers (one buttons request at a time), or offers to open or add the
// contact, and marks the notification consumed. One per message list; the state of the action
// under way is overwritten by the next tap. Main thread only.
class QXChatsNotificationLinkActions : public QXInvitationsAPIDelegate,
                                       public ui::ActionSheetDelegate,
                                       public ui::AlertViewDelegate,
                                       public QXAPIDataRequestDelegate,
                                       public QXAddContactDetailsViewControllerDelegate,
                                       public QXContactCardViewControllerDelegate,
                                       public std::enable_shared_from_this<QXChatsNotificationLinkActions> {
public:
    static constexpr int kButtonsSheetTag = 1;
    static constexpr int kProfileAlertTag = 52;
    static constexpr int kAddContactAlertTag = 53;
    static inline const QString kCancelTitle = QStringLiteral("Anuluj");
    static inline const QString kContactExistsTitle = QStringLiteral("Kontakt istnieje");
    static inline const QString kContactExistsMessage =
        QStringLiteral("Kontakt o numerze %1 znajduje się już na Twojej liście kontaktów.");

    static std::shared_ptr<QXChatsNotificationLinkActions>
    initWithContextAndModuleController(const std::shared_ptr<QXContextMutable>& context,
                                       std::weak_ptr<QXChatsModuleController> moduleController);
    ~QXChatsNotificationLinkActions() override;

    // A tapped "qx-notification" link (its whole text).
    void notificationLinkTapped(const QString& link);
    void displayNotificationWithMessageAndNotificationId(const QString& message, const QString& notificationId);

    const QString& invitationID() const { return invitationID_; }
    const QString& lastSelectedNotificationId() const { return lastSelectedNotificationId_; }
    bool invitationButtonsBeingDownloaded() const { return invitationButtonsBeingDownloaded_; }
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
    QXChatsNotificationLinkActions(const std::shared_ptr<QXContextMutable>& context,
                                   std::weak_ptr<QXChatsModuleController> moduleController);
    std::shared_ptr<QXServerNotificationsController> serverNotifications() const;
    void invitationTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    void otherNotificationTapped(const std::shared_ptr<QXServerNotification>& notification, qsizetype index);
    void askPublicDirectoryForSender(const QString& sender);
    void removeInvitation(const QString& invitationId);
    void removeGameInvitationOfUser(const QString& sender);
    void openGameChat(const QString& sender, const QString& gameId);
    void dismissModal(ui::ViewController* shown);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXChatsModuleController> moduleController_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    QString invitationID_;
    QString lastSelectedNotificationId_;
    QStringList buttons_;
    bool invitationButtonsBeingDownloaded_ = false;
};

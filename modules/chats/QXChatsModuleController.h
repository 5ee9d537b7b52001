#pragma once

#include "modules/chats/QXChatsArchiveSettler.h"
#include "modules/chats/QXChatsDataModel.h"
#include "modules/chats/QXChatsUnsettledTexts.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "protocol/QXClientDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

class QXChatsChat;
class QXChatsInterlocutor;
class QXChatsMessage;
class QXChatsModuleApplication;
class QXChatsScreenAnswers;
class QXRootViewController;
class QXShadowViewWithState;

// Posted on the default centre with the acknowledged message as object (and payload).
inline const QString kQXChatsMessageDidEndWaiting = QStringLiteral("kQXChatsMessageDidEndWaiting");
// Posted by the e-disc service with "temporaryTicketId" and "ticketId" once a file sent under a
// temporary ticket id has its real one.
inline const QString kQXEdiscReceivedTicketNotification = QStringLiteral("kQXEdiscReceivedTicketNotification");

// The chats module ("qx-chats", kept alive once made): the navigation controller of the chat
// screen and the sender of typed texts. A sent text is stored at once, waiting, and kept by its
// sequence number until the server acknowledges it with its ids and attachments; meanwhile the
// application holds a background task so the connection is not closed under it. As the client's
// observer after the messages controller it hears every incoming text once it is stored.
// Main thread only.
class QXChatsModuleController : public QXModuleController, public QXClientDelegate {
    QX_CLASS_NAME("QXChatsModuleController")
public:
    static inline const QString kTemporaryTicketIdKey = QStringLiteral("temporaryTicketId");
    static inline const QString kTicketIdKey = QStringLiteral("ticketId");

    // initWithContext:delegate:
    explicit QXChatsModuleController(std::shared_ptr<QXContextMutable> context);
    ~QXChatsModuleController() override;

    static bool shouldStayAlive() { return true; }
    static std::optional<QXModuleDataModel> coreDataModel() { return QXChatsDataModel::dataModel(); }
    // The module, its URLs' caller and the chat store's model; once at start-up.
    static void registerModule();
    static void setApplication(std::weak_ptr<QXChatsModuleApplication> application);

    // ---- Sending ----
    // A text that would show as an empty bubble: nothing but white space of any kind (tabs,
    // line breaks, no-break and ideographic spaces…), control and format characters (zero-width
    // spaces and joiners, word joiners and the like), fillers and blanks that fonts draw as
    // nothing, and lone variation selectors. Such a text is not sent, whoever asks.
    static bool isEmptyText(const QString& text);
    // Stores the text as the own interlocutor's waiting message of the chat, sends it and
    // keeps it until its acknowledgement; an empty text is refused (null).
    std::shared_ptr<QXChatsMessage> sendInChatPlainTextMessageFrom(const std::shared_ptr<QXChatsChat>& chat,
                                                                   const QString& text,
                                                                   const std::shared_ptr<QXChatsInterlocutor>& from);
    static std::uint64_t longlongWithConferenceIdStr(const QString& conferenceId);
    // The messages waiting for their acknowledgement, by sequence number.
    const QHash<qint32, std::shared_ptr<QXChatsMessage>>& waitingMessages() const { return waitingMessages_; }
    // Whether this module waits for the text's acknowledgement; a text stored as waiting that it
    // does not wait for was left by an earlier module and is not known yet.
    bool isAwaitingAcknowledgement(const QXChatsMessage& message) const;
    // Whether the archive's page of the text's chat may still settle it: it is not known yet, or
    // its wait ended without a word (the bound ran out, the link went) and the server may have
    // taken it all the same.
    bool mayBeSettledByArchive(const QXChatsMessage& message) const;
    ui::BackgroundTaskIdentifier backgroundTaskAcks() const { return backgroundTaskAcks_; }
    void enableBackgroundTask();
    void disableBackgroundTask();

    // ---- Client events ----
    void clientDidReceiveTextMessageAckWithSeqNumberMessageIdConversationIdAttachmentsSendOnTime(
        QXClient& client, qint32 seqNumber, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, const QDateTime& sendOnTime) override;
    // The server refused a text (a conference it no longer knows, say): its wait ends.
    void clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXClient& client, qint32 error, qint32 messageSeq, qint32 messageType, const QList<qint32>& users,
        const QByteArray& additionalData, qint32 sequenceNumber) override;
    // A text's wait outlives an outage the client comes back from by itself: a server that was
    // slow may yet acknowledge it on the session after. What that session leaves unanswered for
    // QXClient::kAnswerTimeout is not known yet: the archive's page of its chat tells (without
    // the archive it was not delivered). What a session that ends for good leaves waiting was not
    // delivered after a refusal or attempts that stop; after an end of this side's or the
    // server's it is not known yet, as the carried-over waits. A text not known yet has the
    // archive asked again while the session lasts, and is not delivered once
    // QXChatsUnsettledTexts::kBound passes without an answer that settles it, counted from its
    // sending over its whole wait (every session and run it waited through); one whose bound has
    // (nearly) run out when the session takes it in (an earlier run's) is judged by the
    // archive's answer for its chat first.
    void clientDidLoginWithQXNumber(QXClient& client, qint32 qxNumber) override;
    void clientDidDisconnect(QXClient& client) override;
    void clientDidReceiveDisconnect(QXClient& client) override;
    void clientDidNotConnectWithError(QXClient& client, const QString& error) override;
    void clientDidNotLogin(QXClient& client) override;
    void clientNetworkReachabilityChanged(QXClient& client, qint32 status) override;
    void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 fromQXNumber,
        const QDateTime&, qint32, bool, bool) override;
    void
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 toQXNumber,
        const QDateTime&, qint32, bool, bool) override;
    void
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        qint32, const QDateTime&, qint32, bool, bool) override;
    void
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        const QDateTime&, qint32, bool, bool) override;

    // ---- E-disc tickets ----
    void ediscTicketReceived(const fnd::Notification& notification);

    // Removes the chats module's notifications that no active chat can show.
    void deleteUnhandableNotifications();
    // The records under `scheme` that name a chat no active chat can show (a conference not
    // active, a partner set without an unread chat) are removed: the recent list keeps its own.
    static void deleteUnhandableNotificationsWithScheme(const std::shared_ptr<QXContextMutable>& context,
                                                        const QString& scheme);

    // ---- Root screen ----
    QString moduleURL() const override { return QStringLiteral("qx-chats://"); }
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override;
    std::optional<bool> shouldToggleStatusBar() override { return true; }
    std::optional<bool> shouldShowNavigationBarOnKeyboardHide() override;
    void setRootViewController(const std::shared_ptr<QXRootViewController>& root) override;
    void moduleActivated() override;
    void moduleDeactivated() override;
    void back() override;
    // The module's back button: the application removes this modal module.
    void backPressed();
    void headerWillExpand() override;
    std::optional<bool> shouldIgnoreHeaderTap() override;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void viewWillMoveVerticallyAndResizeBy(qreal dy, qreal dh) override;
    // Shows `view` in the module's grey status strip (44 points high, as wide as the view), or
    // removes the strip.
    void setStatusBarVisibleWithView(bool visible, ui::View* view);
    ui::View* statusStrip() const;
    void navigationControllerDidShowViewControllerAnimated(ui::NavigationController* navigation, ui::ViewController* shown,
                                                           bool animated) override;

private:
    QXChatsScreenAnswers* topAnswers() const;
    bool chatScreenOnTop() const;
    void incomingInChat(const std::shared_ptr<QXChatsChat>& chat);
    void forgetWaitingMessages();
    // The session ended and the client does not come back by itself: no acknowledgement can
    // reach the waiting texts any more.
    void endWaitsUnlessComingBack(const QXClient& client);
    void endWaitsCarriedOver(fnd::Timer& timer);
    void stopCarriedOverWaits();
    // The bound holds for a text awaiting its acknowledgement too, whatever the server does
    // meanwhile (answers, fails, says nothing, or the link keeps coming back): once
    // QXChatsUnsettledTexts::kBound has passed since it was sent, it is not delivered (a late
    // acknowledgement or the archive's page still makes it delivered).
    void scheduleWaitBound();
    void stopWaitBound();
    void endWaitsPastBound(fnd::Timer& timer);
    // The messages taken out of waitingMessages_ end their wait without an acknowledgement:
    // stored as not delivered, so none claims a wait that nothing can end; a late
    // acknowledgement of one still makes it delivered.
    void endWaitsUndelivered(const QHash<qint32, std::shared_ptr<QXChatsMessage>>& messages);
    // The texts are stored as not delivered and told so.
    void markUndelivered(const std::vector<std::shared_ptr<QXChatsMessage>>& messages);
    // The texts still stored as waiting that no wait of this module holds, nor the settling of
    // this session: left by an earlier session or run.
    void settleWaitsOfEarlierSessions();
    // The chat on screen asks through its page, which shows what the archive gives; every other
    // chat of the texts is asked once here.
    void askArchiveAgain(const QXChatsUnsettledTexts::Texts& texts);
    void tellSettledByArchive(const QXChatsUnsettledTexts::Texts& texts);
    // Texts whose wait ended without a word from the server, which may have taken them: their
    // chats are marked for the archive's page to settle them, the chat on screen at once.
    void endWaitsNotKnownYet(const QHash<qint32, std::shared_ptr<QXChatsMessage>>& messages);
    void keepForLateAcknowledgement(qint32 sequence, const std::shared_ptr<QXChatsMessage>& message);
    // Whether the server keeps the account's texts in its archive, which can tell later whether
    // it took a text.
    static bool archiveKeepsTexts();
    void takeWaitsOfEarlierRun(QXContextMutable& profileContext);
    // The session ends (a sign-out, the server's end of it, the module's end): its waits end
    // without a word to the texts the sign-out let go.
    void endWaitsOfSession();
    void markUnsettled(const std::shared_ptr<QXChatsChat>& chat);
    void saveStore() const;

    QHash<qint32, std::shared_ptr<QXChatsMessage>> waitingMessages_;
    QHash<qint32, std::shared_ptr<QXChatsMessage>> endedWaits_;
    // The chats holding texts an earlier module left waiting, kept in memory with their mark to
    // fetch the archive's page when shown.
    std::vector<std::shared_ptr<QXChatsChat>> unsettledChats_;
    // The texts that waited when the session came back, and the bound on their answer.
    QList<qint32> carriedOverWaits_;
    std::shared_ptr<fnd::Timer> carriedOverTimer_;
    std::shared_ptr<fnd::Timer> waitBoundTimer_;
    ui::BackgroundTaskIdentifier backgroundTaskAcks_ = ui::BackgroundTaskInvalid;
    // Anchors the client's weak hold on this module as its observer.
    std::shared_ptr<int> observerAnchor_ = std::make_shared<int>(0);
    // The texts not known yet of this session, bound to it (cleared as it ends).
    QXChatsUnsettledTexts unsettledTexts_{
        observerAnchor_, [this](const QXChatsUnsettledTexts::Texts& texts) { askArchiveAgain(texts); },
        [this](const QXChatsUnsettledTexts::Texts& texts) { markUndelivered(texts); }};
    // Settles the texts not known yet of the chats not on screen, bound to the session as they are.
    std::shared_ptr<QXChatsArchiveSettler> archiveSettler_;
    fnd::ObserverRegistration ticketObservation_;
    fnd::ObserverRegistration logoutObservation_;
    std::weak_ptr<QXRootViewController> rootScreen_;
    // The strip stays the module's while the root screen shows it; the view it carries is
    // handed back to its owner when the strip goes.
    std::unique_ptr<QXShadowViewWithState> statusStrip_;
    QPointer<ui::View> statusStripContent_;
    void dropStatusStrip();
};

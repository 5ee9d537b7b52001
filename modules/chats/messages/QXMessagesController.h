#pragma once

#include "accounts/QXContextMemberMakers.h"
#include "platform/foundation/Observable.h"
#include "protocol/QXClientDelegate.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class QFile;
class QXArchiveAPI;
class QXChatsChat;
class QXChatsMessage;
class QXConference;
class QXContextMutable;
class QXEmbeddedImageAssembler;
class QXInvitationsAPI;
class QXNotificationModel;
class QXServerNotificationsController;

// The profile's receiver of the session's events: it turns a text from another user into a
// message of the active chat with that user, saves, and hands the notification centre a
// notification with or without sound and vibration; it files the user's own texts sent from
// another instance (read, silent) and withdraws the notification of a message read elsewhere.
//
// Made by the context (registerMemberMaker) as the client's first observer, so a message is
// stored before the notification centre, the module controllers and the screens hear of the
// same event. Main thread only.
class QXMessagesController : public QXClientDelegate,
                             public fnd::Observable,
                             public std::enable_shared_from_this<QXMessagesController> {
public:
    static inline const QString kConferencesKey = QStringLiteral("conferences");
    static inline const QString kChatsScheme = QStringLiteral("qx-chats");
    static inline const QString kMessageSoundFile = QStringLiteral("msg_snd.wav");
    // Localised (key and Polish rendering given in the string table): sender's name, text.
    static inline const QString kNotificationFormat = QStringLiteral("%@: %@");

    // initWithContext:
    explicit QXMessagesController(const std::shared_ptr<QXContextMutable>& context);
    ~QXMessagesController() override;
    QXMessagesController(const QXMessagesController&) = delete;
    QXMessagesController& operator=(const QXMessagesController&) = delete;

    // Puts the controller's maker into the context's member makers.
    static void registerMemberMaker(QXContextMemberMakers& makers);
    // A 64-bit wire id as the stored unsigned decimal text (0 gives "0").
    static QString conferencesKeyForId(std::uint64_t id);

    std::shared_ptr<QXContextMutable> context() const { return context_.lock(); }

    // ---- Fields ----
    const std::shared_ptr<QXServerNotificationsController>& serverNotifications() const { return serverNotifications_; }
    const QHash<QString, std::shared_ptr<QXConference>>& conferences() const { return conferences_; }
    QVariantMap& createdConferences() { return createdConferences_; }
    QHash<QString, std::shared_ptr<QFile>>& receivedFiles() { return receivedFiles_; }
    const std::shared_ptr<QXInvitationsAPI>& invitationsAPI() const { return invitationsAPI_; }
    QSet<qint64>& unknownInterlocutorsBeingListened() { return unknownInterlocutorsBeingListened_; }
    const std::shared_ptr<QXArchiveAPI>& archiveExportAPI() const { return archiveExportAPI_; }
    QVariantList& exportedChats() { return exportedChats_; }
    QString exportTicket() const { return exportTicket_; }
    quint32 exportedChatsStart() const { return exportedChatsStart_; }
    quint32 exportedChatsEnd() const { return exportedChatsEnd_; }
    bool fullInfoDumpCompleted() const { return fullInfoDumpCompleted_; }
    void setFullInfoDumpCompleted(bool completed) { fullInfoDumpCompleted_ = completed; }
    // The assembler of embedded images received in pieces (cache folder Library "embedImg").
    QXEmbeddedImageAssembler& imageAssembler();

    // ---- Conferences (the conference events fill the table) ----
    std::shared_ptr<QXConference> conferenceForIdString(const QString& conferenceId) const;
    // Adds or replaces a conference in the table, announcing "conferences".
    void setConference(const std::shared_ptr<QXConference>& conference);
    // Leaves the chat's conference: the server is told and the conference leaves the table.
    void leaveConferenceForChat(const std::shared_ptr<QXChatsChat>& chat);

    // ---- Message creation ----
    // A new message in the store, not yet in any chat; only the arguments the stored message
    // has are used (body, author, ids, time, attachments, kind).
    std::shared_ptr<QXChatsMessage>
    createMessagePlainTextHtmlTextFromToMessageIdConversationIdOutgoingSendTimeSeqNumberIsQueuedShouldAppearInNewWindowGiftSignatureGiftImageURLGiftSecretAttachmentsTergetMessagesSetSms(
        const QString& plainText, const QString& htmlText, qint64 from, qint64 to, std::uint64_t messageId,
        std::uint64_t conversationId, bool outgoing, const QDateTime& sendTime, qint32 seqNumber, bool isQueued,
        bool shouldAppearInNewWindow, const QString& giftSignature, const QString& giftImageURL, bool giftSecret,
        const QList<Attachment>& attachments, qsizetype targetMessagesCount, bool sms);
    // The stored form of the wire attachments: {"content", "id"} in order.
    static QVariantList storedAttachments(const QList<Attachment>& attachments);

    // ---- Client events ----
    void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient& client, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow) override;
    void
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient& client, const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow) override;
    void clientDidReceiveForwardedMessageReadOfType(QXClient& client, qint64 messageId, qint32 type) override;

    // The user's own text sent elsewhere, stored read and silently (also the bot auto-message).
    void storeForwardedMessage(const QString& text, quint64 messageId, quint64 conversationId, const QString& html,
                               const QList<Attachment>& attachments, qint64 toQXNumber, const QDateTime& sendOnTime);

    // ---- Notifications ----
    // Whether a new text from `sender`, just appended to `chat`, is announced with sound and
    // vibration: only the first of several unread ones is, unless every message should be.
    bool shouldSoundAndVibrateForMessageInChat(const QXChatsMessage& message, const std::shared_ptr<QXChatsChat>& chat,
                                               qint64 sender);
    void createNotificationWithMessageSoundAndVibrate(const std::shared_ptr<QXChatsMessage>& message, bool soundAndVibrate);
    void createNotificationFromDescriptionSoundAndVibrate(qint64 from, const QString& description, bool soundAndVibrate);
    void createNotificationFromConferenceDescriptionSoundAndVibrate(const QString& conferenceId,
                                                                    const QString& description, bool soundAndVibrate);
    // The URL under which the chat's pending notification is counted.
    static QUrl notificationURLForChat(const QXChatsChat& chat);

    QVariant valueForKey(const QString& key) const override;

private:
    qint64 ownNumber() const;
    QString showNameForNumber(qint64 number) const;
    void addChatNotification(const QUrl& url, const QString& description, bool soundAndVibrate);
    void saveStore() const;

    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXServerNotificationsController> serverNotifications_;
    QHash<QString, std::shared_ptr<QXConference>> conferences_;
    QVariantMap createdConferences_;
    QHash<QString, std::shared_ptr<QFile>> receivedFiles_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    QSet<qint64> unknownInterlocutorsBeingListened_;
    std::shared_ptr<QXArchiveAPI> archiveExportAPI_;
    QVariantList exportedChats_;
    QString exportTicket_;
    quint32 exportedChatsStart_ = 0;
    quint32 exportedChatsEnd_ = 0;
    bool fullInfoDumpCompleted_ = false;
    std::unique_ptr<QXEmbeddedImageAssembler> imageAssembler_;
    // The chats texts arrived in lately, kept loaded (with their in-memory marks) so the next
    // text of a conversation finds them in memory; the oldest goes first.
    std::vector<std::shared_ptr<QXChatsChat>> recentChats_;
    void keepRecentChat(const std::shared_ptr<QXChatsChat>& chat);
    // The chats' notification records, kept loaded: each new text looks its record up by URL
    // among them.
    std::vector<std::shared_ptr<QXNotificationModel>> chatRecords_;
};

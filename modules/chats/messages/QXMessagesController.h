#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"

#include "accounts/QXContextMemberMakers.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertViewDelegate.h"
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
#include <map>
#include <memory>
#include <vector>

class QFile;
class QXArchiveAPI;
class QXArchiveChatsChat;
class QXChatsChat;
class QXChatsMessage;
class QXChatsQXInterlocutor;
class QXConference;
class QXMessageModel;
class QXContextMutable;
class QXEmbeddedImageAssembler;
class QXInvitationsAPI;
class QXServerNotification;
class QXServerNotificationsController;

// Posted with the chat ("chat") when a message leaves it, for the chat pages that show it.
inline const QString kQXMessageWasRemovedNotification = QStringLiteral("notificationMessageWasRemoved");

// The profile's receiver of the session's events: it turns a text from another user into a
// message of the active chat with that user, saves, and hands the notification centre a
// notification with or without sound and vibration; it files the user's own texts sent from
// another instance (read, silent) and withdraws the notification of a message read elsewhere.
//
// Made by the context (registerMemberMaker) as the client's first observer, so a message is
// stored before the notification centre, the module controllers and the screens hear of the
// same event. Main thread only.
class QXMessagesController : public QXClientDelegate,
                             public QXArchiveAPIDelegate,
                             public QXInvitationsAPIDelegate,
                             public ui::AlertViewDelegate,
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
    // The controller's invitations client (itself the delegate), made on first use.
    const std::shared_ptr<QXInvitationsAPI>& invitationsAPI();
    QSet<qint64>& unknownInterlocutorsBeingListened() { return unknownInterlocutorsBeingListened_; }
    bool fullInfoDumpCompleted() const { return fullInfoDumpCompleted_; }
    // The assembler of embedded images received in pieces (cache folder Library "embedImg").
    QXEmbeddedImageAssembler& imageAssembler();

    // ---- Conferences (the conference events fill the table) ----
    // The C library's unsigned reading with base 0 ("0x10" is 16, "010" is 8, "abc" is 0).
    static std::uint64_t conferenceIdForStr(const QString& text);
    std::shared_ptr<QXConference> conferenceForId(std::uint64_t id) const;
    std::shared_ptr<QXConference> conferenceForIdString(const QString& conferenceId) const;
    // What a conference chat is called: its conference's name while the server knows the
    // conference; else the name made from the members the chat keeps, never an empty title.
    QString nameOfConferenceChat(const QXChatsChat& chat) const;
    // Stores a conference under the id text; announced as a change of "conferences" unless
    // `announced` is false.
    void setConferenceForIdString(const std::shared_ptr<QXConference>& conference, const QString& conferenceId,
                                  bool announced = true);
    void removeConferenceForIdString(const QString& conferenceId);
    // Tells a screen showing the chat that the server's word is about to take it away.
    static void postConferenceEnds(const std::shared_ptr<QXChatsChat>& chat, bool left);
    // Gives members of the conference these privileges here, before the server tells, and
    // announces it as a change of "conferences" (its title names them at once).
    void updateConferenceUsersWithPermission(const QString& conferenceId, const QList<qint64>& users, qint32 privileges);
    // Creation requests: the members, or those of a chat whose conference has ended (stored or
    // archived); the chat opens when the server reports the conference created.
    void createConferenceWithInterlocutors(const QList<qint64>& numbers);
    void createConferenceBasedOnConference(const std::shared_ptr<QXChatsChat>& chat);
    void createConferenceBasedOnConference(const QXArchiveChatsChat& chat);
    // Sends the server an invitation of these people (number text to privileges) into the
    // conference; one it refuses is said, and the people it named no longer count as invited.
    void inviteUsersToConferenceWithPrivileges(std::uint64_t conference, const QVariantMap& users);
    // Asks the server to leave the chat's conference; the client hands back the left event.
    void leaveConferenceForChat(const std::shared_ptr<QXChatsChat>& chat);
    // The system lines of a conference chat.
    void addConferenceMembershipChangedFromToForUserAtTime(std::uint64_t conference, qint32 oldPrivileges,
                                                           qint32 newPrivileges, qint64 user, const QDateTime& time);
    static QString urlForNoInterlocutorsInConference(std::uint64_t conference);
    void addConferenceNoInterlocutors(std::uint64_t conference);
    void removeConferenceNoInterlocutors(std::uint64_t conference);
    static void postConferenceChangedNotificationForId(const std::shared_ptr<QXConference>& conference,
                                                       const QString& conferenceId);

    void
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient& client, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, qint32 fromQXNumber, const QDateTime& sendOnTime,
        qint32 sequenceNumber, bool isQueued, bool shouldAppearInNewWindow) override;
    void
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient& client, quint64 conference, const QString& text, quint64 messageId, quint64 conversationId,
        const QString& html, const QList<Attachment>& attachments, const QDateTime& sendOnTime, qint32 sequenceNumber,
        bool isQueued, bool shouldAppearInNewWindow) override;
    void clientDidReceiveConferenceClosed(QXClient& client, quint64 conference) override;
    void clientDidReceiveConferencePropertiesChanged(QXClient& client, quint64 conference,
                                                     const QVariantMap& properties) override;
    void clientDidReceiveConferenceKickUserByUserForReasonFromInfoVersionToInfoVersion(
        QXClient& client, quint64 conference, quint32 kickedUser, quint32 byUser, const QString& reason,
        quint32 fromInfoVersion, quint32 toInfoVersion) override;
    void clientDidReceiveConferenceForwardedLeftForNumber(QXClient& client, quint64 conference, quint32 number) override;
    void clientDidReceiveConferenceUserChangedMembershipOfGivingPrivilegesAtTime(QXClient& client, quint64 conference,
                                                                                qint32 user, qint32 changedMembershipOf,
                                                                                qint32 privileges,
                                                                                const QDateTime& time) override;
    void clientDidReceiveConferenceRejectedBy(QXClient& client, quint64 conference, quint32 user) override;
    void clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXClient& client, quint64 conference, const QVariantMap& properties, const QVariantMap& users,
        quint32 infoVersion, quint32 number) override;
    void clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(QXClient& client, quint64 conference,
                                                                                    quint32 invitedBy,
                                                                                    const QVariantMap& properties,
                                                                                    const QVariantMap& users,
                                                                                    quint32 infoVersion) override;
    void clientDidReceiveConferenceCreatedForNumber(QXClient& client, quint64 conference, quint32 number) override;
    // A creation the server refused: the user is told, and the same people are one tap from
    // another try.
    void clientDidReceiveConferenceCreationFailedForNumber(QXClient& client, quint32 number) override;
    void clientDidReceiveConferenceErrorForNumber(QXClient& client, quint64 conference, qint32 error,
                                                  quint32 number) override;
    // A creation or an invitation that never went out (its session ended first) is as good as
    // refused: the user is told so, unless the sign-out that ended it was theirs.
    void clientDidDropRequestWithSequenceNumber(QXClient& client, qint32 sequenceNumber) override;
    // A creation whose answer the link took with it waits for the service's word: the list of
    // the account's conferences at the next sign-in.
    void clientDidLoseAnswerWithSequenceNumber(QXClient& client, qint32 sequenceNumber) override;

    // ---- Queued, artificial and phone messages, delivery errors ----
    // Moves the root store's waiting records of the profile into its chats (run once, when the
    // controller is made).
    void handleChangeInMessagesQueue();
    // A new stored message made from a queued record, by `author`.
    std::shared_ptr<QXChatsMessage> chatMessageWithMessageInterlocutor(const QXMessageModel& record,
                                                                      const std::shared_ptr<QXChatsQXInterlocutor>& author);
    // The line stored (saved when the store can be written), or null when none was made.
    std::shared_ptr<QXChatsMessage> addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberInChatWithSendOnTime(
        const QString& text, const QList<Attachment>& attachments, qint32 author, qint32 partner, const QDateTime& time);
    std::shared_ptr<QXChatsMessage> addArtificialMessageAsPlainTextWithAttachmentsFromQXNumberSendOnTime(
        const QString& text, const QList<Attachment>& attachments, qint32 author, const QDateTime& time);
    void addConferenceArtificialMessageAsPlainTextWithAttachmentsFromQXNumberWithConferenceIdSendOnTime(
        const QString& text, const QList<Attachment>& attachments, qint32 author, std::uint64_t conference,
        const QDateTime& time);
    void clientDidReceiveSmsWithTextWithIdCoversationIdAttachmentsFromQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient& client, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 fromQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber) override;
    void
    clientDidReceiveForwardedSmsWithTextWithIdCoversationIdAttachmentsToQXNumberPhoneNumberSendOnTimeWithSequenceNumber(
        QXClient& client, const QString& text, quint64 messageId, quint64 conversationId,
        const QList<Attachment>& attachments, qint32 toQXNumber, const QString& phoneNumber,
        const QDateTime& sendOnTime, qint32 sequenceNumber) override;
    void clientDidReceiveErrorForMessageOfTypeWithUsersAdditionalDataAndSequenceNumber(
        QXClient& client, qint32 error, qint32 messageSeq, qint32 messageType, const QList<qint32>& users,
        const QByteArray& additionalData, qint32 sequenceNumber) override;
    // The alerts of this controller: tag 4 the invitation offer, tag 3 the export question, tag 5
    // a refused conference's retry.
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    // The invitations client's answers to the offered invitation.
    void inviteToContactsFinishedWithError(const QString& error) override;
    void inviteToContactsFinishedSuccessfully() override;
    static constexpr qint64 kExportQuestionTag = 3;
    static constexpr qint64 kInvitationOfferTag = 4;
    static constexpr qint64 kCreationRetryTag = 5;

    // ---- Embedded images ----
    static QString imageCacheKeyForSizeCrc32(std::uint32_t size, std::uint32_t crc32);
    // The finished image of the key, or none; a file still being received is never given.
    QString imageCachePathForKey(const QString& key) const;
    QString cachedImageNameWithSizeCrc32(std::uint32_t size, std::uint32_t crc32) const;
    // The cached image's path; without one, asks the sender (again only after
    // kImageRequestRetryInterval) and gives a null text.
    QString getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(std::uint32_t size, std::uint32_t crc32,
                                                                           qint32 sender);
    static constexpr fnd::Duration kImageRequestRetryInterval = std::chrono::seconds(30);
    void clientDidReceiveImageBeginWithSizeCrc32Data(QXClient& client, const QString& fileName, quint32 size,
                                                     quint32 crc32, const QByteArray& data) override;
    void clientDidReceiveImageContinuationWithSizeCrc32Data(QXClient& client, quint32 size, quint32 crc32,
                                                            const QByteArray& data) override;

    // ---- Export of old chats to the online archive ----
    static constexpr qsizetype kExportBatchSize = 5;
    void exportToAOLForceExport(bool force);
    // The document of the chats' messages; `exported` gets the messages it holds.
    static QByteArray exportDocumentForChats(const std::vector<std::shared_ptr<QXChatsChat>>& chats,
                                             std::vector<std::shared_ptr<QXChatsMessage>>* exported = nullptr);
    const std::shared_ptr<QXArchiveAPI>& archiveExportAPI() const { return archiveExportAPI_; }
    const std::vector<std::shared_ptr<QXChatsChat>>& exportedChats() const { return exportedChats_; }
    QString exportTicket() const { return exportTicket_; }
    void exportToAOLStartedSuccessfullyWithTicket(const QString& ticket) override;
    void exportToAOLDataReceivedSuccessfully() override;
    void exportToAOLFinnishedSuccessfully() override;
    void exportToAOLFailed() override;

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
    // An empty text, a lone no-break space or an inline picture: nothing to keep as a chat line.
    static bool isBlankIncomingText(const QString& text, const QString& html);
    // A text of this server message id from this number is stored already: the server hands a
    // text on again until it has the client's acknowledgement, and one lost on the way (a
    // dropped connection, a killed client) brings the stored text a second time. The client
    // acknowledges the repeat all the same; it is neither stored nor announced again.
    bool isStoredTextFrom(quint64 messageId, qint64 number) const;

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

    // ---- Generic events, gifts and unknown partners ----
    static constexpr qint32 kUnknownInterlocutorContactType = 8;
    // Localised (the keys are the Polish texts).
    static inline const QString kGiftNotLoggedInText =
        QStringLiteral("Nie można akceptować prezentów, kiedy nie jesteś zalogowany.");
    static inline const QString kGiftAcceptanceFailedText = QStringLiteral("Nie udało się zaakceptować prezentu.");
    // Routes a server event to its owner: the e-disc, the server-notification list, the web-apps
    // list; other types are left to the other observers.
    void clientDidReceiveNotificationOfTypeOldFormat(QXClient& client, const QJsonValue& notification,
                                                     const QString& type, bool oldFormat) override;
    // Removes the listed notifications the event reports read or deleted, without reports.
    void processNotificationState(const QVariantMap& data);
    // Tells the shop the gift is accepted (the look-up and request off the main thread); 200
    // consumes the notification, anything else alerts and keeps it.
    void acceptGiftFromNotification(const std::shared_ptr<QXServerNotification>& notification);
    void displayGiftAcceptanceError();
    // A partner who is no contact: followed on the server's list with contact type 8.
    void listenForUnknownInterlocutor(qint64 number);
    void resetListeningForUnknownInterlocutor(qint64 number);
    bool isUnknownInterlocutorStatusChangeListened(qint64 number) const;
    void clearUnknownInterlocutorsListeners();
    void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilitiesForQXNumber(
        QXClient& client, quint32 status, quint32 flags, const QString& description, quint32 capabilities,
        quint32 qxNumber) override;
    void clientDidSendContactListNotification(QXClient& client) override;
    void clientDidDisconnect(QXClient& client) override;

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
    void countUnreadLineOfChat(const QXChatsChat& chat, const QString& body);
    void saveStore() const;

    std::weak_ptr<QXContextMutable> context_;
    std::shared_ptr<QXServerNotificationsController> serverNotifications_;
    QHash<QString, std::shared_ptr<QXConference>> conferences_;
    std::shared_ptr<QXInvitationsAPI> invitationsAPI_;
    QSet<qint64> unknownInterlocutorsBeingListened_;
    bool fullInfoDumpCompleted_ = false;
    // The conference this device is leaving while its leave goes out: the client hands the
    // leave back as if it came from elsewhere, but nobody is told of a leave elsewhere then.
    std::uint64_t leavingHere_ = 0;
    // Conferences whose full state was asked for because an event named one unknown here (made
    // on another device of the account): their members, and so their names, come with it.
    QSet<std::uint64_t> conferencesAsked_;
    void askForUnknownConference(std::uint64_t conference);
    // What a creation request was for, by the request's sequence number.
    struct CreatedConference {
        enum class Kind { Numbers, StoredChat, ArchivedChat };
        Kind kind = Kind::Numbers;
        QList<qint64> numbers;
        std::shared_ptr<QXChatsChat> chat;
    };
    std::map<qint32, CreatedConference> createdConferences_;
    void fileCreationRequest(CreatedConference request);
    // The new conference of a creation of this session: the people invited, its chat opened.
    void openCreatedConference(std::uint64_t conference, const CreatedConference& request);
    // Creations whose answer a link took with it, oldest first. The list of the account's
    // conferences that follows the next sign-in settles them: a conference there of the account
    // alone that nothing here knows of is the one made (the oldest creation takes the first
    // one), and those left when the list ends were not made, which the user is told with the
    // same people one tap from another try. The session's end drops them.
    std::vector<CreatedConference> unsettledCreations_;
    bool settleCreationWithListedConference(std::uint64_t conference, const QVariantMap& users);
    void settleCreationsNotListed(QXClient& client);
    // What this session asked of the server and still waits for: dropped when it ends.
    void endSessionRequests();
    // What a refusal's alert keeps for its retry: the request, and the session that was refused
    // (another session's retry would go out under an account the user did not ask it for).
    struct RefusedCreation {
        CreatedConference request;
        std::weak_ptr<QXClient> client;
    };
    void offerCreationRetry(RefusedCreation refused);
    void retryRefusedCreation(const RefusedCreation& refused);
    // A sign-out ends the offers of retries: their session is gone with it.
    void withdrawCreationRetries();
    // The invitations sent by this session, by their sequence numbers, until the server refuses
    // one (it says nothing of one it takes): the newest kSentInvitationsKept.
    struct SentInvitation {
        std::uint64_t conference = 0;
        QList<qint64> numbers;
    };
    static constexpr std::size_t kSentInvitationsKept = 64;
    std::map<qint32, SentInvitation> sentInvitations_;
    fnd::ObserverRegistration logoutObservation_;
    void conferenceMembershipChanged(std::uint64_t conference, qint64 user, qint32 privileges, const QDateTime& time);
    std::shared_ptr<QXChatsMessage> noInterlocutorsLine(std::uint64_t conference) const;
    void showAlert(const QString& title, const QString& message);
    std::shared_ptr<QXChatsChat> activeChatForPartner(qint64 partner);
    // The user's own line from elsewhere: read, and the chat's new-messages mark kept; saved.
    void appendOwnMessageQuietly(const std::shared_ptr<QXChatsChat>& chat, const std::shared_ptr<QXChatsMessage>& message);
    // Images asked for and when, by key: one request out at a time.
    std::map<QString, fnd::Duration> imageRequests_;
    // The running export: its client, batch, ticket and the messages its document holds.
    std::shared_ptr<QXArchiveAPI> archiveExportAPI_;
    std::vector<std::shared_ptr<QXChatsChat>> exportedChats_;
    std::vector<std::shared_ptr<QXChatsMessage>> exportedMessages_;
    QString exportTicket_;
    quint32 exportedChatsStart_ = 0;
    quint32 exportedChatsEnd_ = 0;
    void endExport();
    void announceDownloadedImage(std::uint32_t size, std::uint32_t crc32);
    std::unique_ptr<QXEmbeddedImageAssembler> imageAssembler_;
    // The chats texts arrived in lately, kept loaded (with their in-memory marks) so the next
    // text of a conversation finds them in memory; the oldest goes first.
    std::vector<std::shared_ptr<QXChatsChat>> recentChats_;
    void keepRecentChat(const std::shared_ptr<QXChatsChat>& chat);
};

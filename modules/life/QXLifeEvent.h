#pragma once

#include "modules/life/QXLifeAction.h"
#include "modules/life/QXLifeAttachment.h"
#include "modules/life/QXLifeComment.h"
#include "modules/life/QXLifeContact.h"
#include "modules/life/QXLifeLike.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QXLifeEvent;
using QXLifeEventPtr = std::shared_ptr<QXLifeEvent>;

// One event of the life feed (a status, photo, video, link or a repost of another event) with
// its sender, comments, likes and the actions the server allows, built from the service's JSON.
// Memory only. Events are equal by `event_id`; there is no hash: containers key by the id text.
class QXLifeEvent {
public:
    enum Family : qint32 { kNoFamily = 0, kStatus = 1, kPhoto = 2, kVideo = 3, kLink = 4, kRepost = 5 };
    using Attachments = QList<std::shared_ptr<QXLifeAttachment>>;

    QXLifeEvent() = default;
    // Anything but a JSON object gives an empty event (family 0).
    explicit QXLifeEvent(const QJsonValue& json);
    static QXLifeEventPtr lifeEventWithJSON(const QJsonValue& json) { return std::make_shared<QXLifeEvent>(json); }

    // The parsers of the event's lists: nothing when the value is missing or not an array.
    static std::optional<Attachments> attachmentsFromJSON(const QJsonValue& value);
    static std::optional<QList<QXLifeAction>> actionsFromJSON(const QJsonValue& value);
    static std::optional<QList<QXLifeComment>> commentsFromJSON(const QJsonValue& value);
    static std::optional<QList<QXLifeLike>> likesFromJSON(const QJsonValue& value);
    static qint32 familyFromString(const QJsonValue& value);

    // Derives the preview fields from the attachments, the later of a kind winning.
    void setupFromAttachments();

    qint32 actionsCount() const { return actions_ ? qint32(actions_->size()) : 0; }
    // Whether the service offers the action (a QXLifeAction::Id) on the event.
    bool offersAction(qint32 actionId) const;
    // The action is taken back: the account liked the event, which it likes once.
    void withdrawAction(qint32 actionId);
    // Entries, not the sum of their values.
    qint32 likesCount() const { return likes_ ? qint32(likes_->size()) : 0; }
    qint32 likesCountForType(qint32 type) const;
    // Updates the count of the like's kind, or appends the like when the event has a list.
    void setLike(const QXLifeLike& like);
    // The same object, or both with the same present `event_id`.
    bool isEqual(const QXLifeEvent& other) const;

    const std::optional<QString>& event_id() const { return event_id_; }
    void setEvent_id(std::optional<QString> value) { event_id_ = std::move(value); }
    const std::optional<QString>& source() const { return source_; }
    void setSource(std::optional<QString> value) { source_ = std::move(value); }
    const std::optional<Attachments>& attachments() const { return attachments_; }
    void setAttachments(std::optional<Attachments> value) { attachments_ = std::move(value); }
    const QXLifeContact& sender() const { return sender_; }
    void setSender(QXLifeContact value) { sender_ = std::move(value); }
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> value) { message_ = std::move(value); }
    const std::optional<QList<QXLifeAction>>& actions() const { return actions_; }
    void setActions(std::optional<QList<QXLifeAction>> value) { actions_ = std::move(value); }
    qint32 commentsCount() const { return commentsCount_; }
    void setCommentsCount(qint32 value) { commentsCount_ = value; }
    const std::optional<QList<QXLifeComment>>& comments() const { return comments_; }
    void setComments(std::optional<QList<QXLifeComment>> value) { comments_ = std::move(value); }
    qint32 family() const { return family_; }
    void setFamily(qint32 value) { family_ = value; }
    const std::optional<QList<QXLifeLike>>& likes() const { return likes_; }
    void setLikes(std::optional<QList<QXLifeLike>> value) { likes_ = std::move(value); }
    const std::optional<QString>& familyDescription() const { return familyDescription_; }
    void setFamilyDescription(std::optional<QString> value) { familyDescription_ = std::move(value); }
    const QXLifeEventPtr& origEvent() const { return origEvent_; }
    void setOrigEvent(QXLifeEventPtr value) { origEvent_ = std::move(value); }
    const std::optional<QUrl>& linkURL() const { return linkURL_; }
    void setLinkURL(std::optional<QUrl> value) { linkURL_ = std::move(value); }
    const std::optional<QUrl>& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(std::optional<QUrl> value) { thumbnailURL_ = std::move(value); }
    const std::optional<QUrl>& retinaThumbnailURL() const { return retinaThumbnailURL_; }
    void setRetinaThumbnailURL(std::optional<QUrl> value) { retinaThumbnailURL_ = std::move(value); }
    const std::optional<QString>& previewBody() const { return previewBody_; }
    void setPreviewBody(std::optional<QString> value) { previewBody_ = std::move(value); }
    const std::optional<QString>& previewTitle() const { return previewTitle_; }
    void setPreviewTitle(std::optional<QString> value) { previewTitle_ = std::move(value); }
    // The server's text, not parsed.
    const std::optional<QString>& createdTime() const { return createdTime_; }
    void setCreatedTime(std::optional<QString> value) { createdTime_ = std::move(value); }

private:
    std::optional<QString> event_id_;
    std::optional<QString> source_;
    std::optional<Attachments> attachments_;
    QXLifeContact sender_;
    std::optional<QString> message_;
    std::optional<QList<QXLifeAction>> actions_;
    qint32 commentsCount_ = 0;
    std::optional<QList<QXLifeComment>> comments_;
    qint32 family_ = kNoFamily;
    std::optional<QList<QXLifeLike>> likes_;
    std::optional<QString> familyDescription_;
    QXLifeEventPtr origEvent_;
    std::optional<QUrl> linkURL_;
    std::optional<QUrl> thumbnailURL_;
    std::optional<QUrl> retinaThumbnailURL_;
    std::optional<QString> previewBody_;
    std::optional<QString> previewTitle_;
    std::optional<QString> createdTime_;
};

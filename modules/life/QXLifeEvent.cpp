/*
 * Builds a feed event from the service's JSON and answers questions about its likes and actions.
 * The constructor hands over to a recursive builder, which fills the plain fields, parses the
 * lists, builds the origin of a repost and finally derives the preview fields from the
 * attachments. Lists stay unset when the JSON has no array for them, and the methods that read or
 * change them allow for that.
 */
#include "modules/life/QXLifeEvent.h"

#include "modules/life/QXLifeImageAttachment.h"
#include "modules/life/QXLifeJSON.h"
#include "modules/life/QXLifeTextAttachment.h"

#include <algorithm>

using namespace qx_life;

namespace {

// Origin events nest (a repost of a repost…); a hostile answer must not exhaust the stack.
constexpr int kMaxRepostDepth = 16;

// Missing, empty or malformed text all give no URL, so callers need to test only for presence.
std::optional<QUrl> urlOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    return url.isValid() && !url.isEmpty() ? std::optional<QUrl>(url) : std::nullopt;
}

// Makes each entry with the constructor of Entry that takes a JSON value. An empty array gives an
// empty list, which stays distinct from the unset result for a value that is no array.
template <class Entry>
std::optional<QList<Entry>> entriesFromJSON(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Entry> entries;
    forEachEntry(value.toArray(), [&](const QJsonValue& entry) { entries.append(Entry(entry)); });
    return entries;
}

void build(QXLifeEvent& event, const QJsonValue& json, int depth);

} // namespace

QXLifeEvent::QXLifeEvent(const QJsonValue& json)
{
    build(*this, json, 0);
}

namespace {

// Fills the event in place and calls itself for the origin of a repost, with depth counting the
// levels above. A value that is no object leaves the event as it was.
void build(QXLifeEvent& event, const QJsonValue& json, int depth)
{
    if (!json.isObject())
        return;
    const QJsonObject object = json.toObject();
    event.setEvent_id(stringOf(object.value(QStringLiteral("id"))));
    event.setSource(stringOf(object.value(QStringLiteral("source"))));
    event.setSender(QXLifeContact::lifeContactWithJSON(object.value(QStringLiteral("sender"))));
    event.setMessage(stringOf(object.value(QStringLiteral("message"))));
    event.setCommentsCount(integerOf(object.value(QStringLiteral("commentsCount"))));
    event.setFamily(QXLifeEvent::familyFromString(object.value(QStringLiteral("family"))));
    event.setFamilyDescription(stringOf(object.value(QStringLiteral("header"))));
    event.setAttachments(QXLifeEvent::attachmentsFromJSON(object.value(QStringLiteral("attachments"))));
    event.setActions(QXLifeEvent::actionsFromJSON(object.value(QStringLiteral("actions"))));
    event.setComments(QXLifeEvent::commentsFromJSON(object.value(QStringLiteral("comments"))));
    event.setLikes(QXLifeEvent::likesFromJSON(object.value(QStringLiteral("likes"))));

    // A missing "params" turns into an empty object here, so the origin simply comes out
    // undefined.
    const QJsonValue origin = object.value(QStringLiteral("params")).toObject().value(QStringLiteral("@originEvent"));
    // The outermost event has depth 0, so origins are built for depths 0 to 15, at most 16 below
    // it. A repost at depth 16 gets no origin and keeps its own attachments.
    if (event.family() == QXLifeEvent::kRepost && !origin.isUndefined() && depth < kMaxRepostDepth) {
        auto originEvent = std::make_shared<QXLifeEvent>();
        build(*originEvent, origin, depth + 1);
        // The attachments listed on the repost are handed to the origin, replacing those from its
        // own JSON. Its previews were already derived inside the nested build, so they are derived
        // again from the new list.
        originEvent->setAttachments(event.attachments());
        originEvent->setupFromAttachments();
        event.setOrigEvent(std::move(originEvent));
        // Clearing these before the last setupFromAttachments leaves the repost without preview
        // fields; they are found on its origin.
        event.setAttachments(std::nullopt);
    }
    event.setCreatedTime(stringOf(object.value(QStringLiteral("createdTime"))));
    event.setupFromAttachments();
}

} // namespace

std::optional<QXLifeEvent::Attachments> QXLifeEvent::attachmentsFromJSON(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    Attachments attachments;
    const auto add = [&](const QJsonValue& element) {
        if (!element.isObject())
            return;
        if (auto attachment = QXLifeAttachment::attachmentWithJSON(element.toObject()))
            attachments.append(std::move(attachment));
    };
    // Attachments may come grouped in inner arrays, and one level is flattened in order: [a, [b,
    // c]] gives a, b, c. Arrays nested deeper are no objects, so add drops them.
    for (const QJsonValue& element : value.toArray()) {
        if (element.isArray()) {
            for (const QJsonValue& inner : element.toArray())
                add(inner);
        } else {
            add(element);
        }
    }
    return attachments;
}

std::optional<QList<QXLifeAction>> QXLifeEvent::actionsFromJSON(const QJsonValue& value)
{
    return entriesFromJSON<QXLifeAction>(value);
}

std::optional<QList<QXLifeComment>> QXLifeEvent::commentsFromJSON(const QJsonValue& value)
{
    return entriesFromJSON<QXLifeComment>(value);
}

std::optional<QList<QXLifeLike>> QXLifeEvent::likesFromJSON(const QJsonValue& value)
{
    return entriesFromJSON<QXLifeLike>(value);
}

qint32 QXLifeEvent::familyFromString(const QJsonValue& value)
{
    const QString text = value.isString() ? value.toString() : QString();
    if (text == QStringLiteral("status"))
        return kStatus;
    if (text == QStringLiteral("photo"))
        return kPhoto;
    if (text == QStringLiteral("video"))
        return kVideo;
    if (text == QStringLiteral("link"))
        return kLink;
    if (text == QStringLiteral("repost"))
        return kRepost;
    return kNoFamily;
}

void QXLifeEvent::setupFromAttachments()
{
    if (!attachments_)
        return;
    // Each attachment overwrites the fields of its kind whole: a later text without a usable link
    // also clears the link of an earlier one.
    for (const auto& attachment : *attachments_) {
        if (const auto* text = dynamic_cast<const QXLifeTextAttachment*>(attachment.get())) {
            previewTitle_ = text->title();
            previewBody_ = text->body();
            linkURL_ = urlOf(text->link());
        } else if (dynamic_cast<const QXLifeImageAttachment*>(attachment.get())) {
            thumbnailURL_ = urlOf(attachment->sourceURL());
            retinaThumbnailURL_ = urlOf(attachment->retinaSourceURL());
        }
    }
}

qint32 QXLifeEvent::likesCountForType(qint32 type) const
{
    // The first entry of the type decides; values are not added up, and a type without an entry
    // counts 0.
    if (likes_)
        for (const QXLifeLike& like : *likes_)
            if (like.type() == type)
                return like.value();
    return 0;
}

void QXLifeEvent::setLike(const QXLifeLike& like)
{
    if (!likes_)
        return;
    // The new value replaces the stored one, so it must be the full count and not a difference.
    for (QXLifeLike& entry : *likes_)
        if (entry.isEqual(like)) {
            entry.setValue(like.value());
            return;
        }
    likes_->append(like);
}

bool QXLifeEvent::isEqual(const QXLifeEvent& other) const
{
    // Two separate events without an id are never equal, even if all their other fields match.
    return this == &other || (other.event_id_ && event_id_ && *event_id_ == *other.event_id_);
}

bool QXLifeEvent::offersAction(qint32 actionId) const
{
    return actions_ && std::any_of(actions_->cbegin(), actions_->cend(), [actionId](const QXLifeAction& a) { return a.action_id() == actionId; });
}

void QXLifeEvent::withdrawAction(qint32 actionId)
{
    // Every entry with this id goes, so offersAction is false for it afterwards.
    if (actions_)
        actions_->removeIf([actionId](const QXLifeAction& a) { return a.action_id() == actionId; });
}

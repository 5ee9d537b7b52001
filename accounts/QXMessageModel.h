#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

#include <QDateTime>

class QXProfileModel;

// A message queued for a profile in the root store (entity "MessageModel"); the messages
// controller moves the queued records into the profile's chats in `order`.
class QXMessageModel : public QXJSONModel {
public:
    // Every key is taken as it is (a missing key empties its field) except "order", read only
    // when present; "send_time" is seconds since 2001-01-01 00:00:00 UTC.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // Level 1 only (the server form is empty); the conference and gift keys only when set.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;
    // Copies every field but `messageId`, `conversationId` and the profile.
    void setWithMessageModel(const QXMessageModel& other);

    QVariant from() const { return valueForKey(QStringLiteral("from")); }
    QVariant to() const { return valueForKey(QStringLiteral("to")); }
    QDateTime sendTime() const { return dateForKey(QStringLiteral("sendTime")); }
    QVariant seqNumber() const { return valueForKey(QStringLiteral("seqNumber")); }
    QVariant order() const { return valueForKey(QStringLiteral("order")); }
    QString plainText() const { return stringForKey(QStringLiteral("plainText")); }
    std::shared_ptr<QXProfileModel> profile() const;

    // (from, sendTime, seqNumber): how a stored message is matched with a dictionary.
    QVariantList uniqueIdentifier() const;
    // The owning profile's identifier; invalid without a profile.
    QVariant profileId() const;

    // The matching key of a message dictionary, in the form of uniqueIdentifier.
    static QVariantList uniqueIdentifierForDictionary(const QVariantMap& dictionary);
    // Orders two such keys element by element (numbers by value, dates by time).
    static QPartialOrdering compareUniqueIdentifiers(const QVariant& left, const QVariant& right);
    // Seconds since 2001-01-01 00:00:00 UTC and back, at the store's millisecond precision.
    static QDateTime dateFromReferenceSeconds(const QVariant& seconds);
    static QVariant referenceSecondsFromDate(const QDateTime& date);
};

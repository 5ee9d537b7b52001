/*
 * Converts a message record between its JSON dictionary and its keyed fields, and builds the key
 * that matches a stored message with a dictionary. One table of key and field names drives
 * reading, writing and copying, while the send time goes through a pair of converters between
 * dates and seconds. uniqueIdentifier and uniqueIdentifierForDictionary must put sender, time and
 * sequence number in the same order, because compareUniqueIdentifiers compares the two lists by
 * position.
 */
#include "accounts/QXMessageModel.h"

#include "accounts/QXProfileModel.h"

#include "Framework/QXFramework/QXCategories/NSArray+QXCategory.h"

#include <cmath>

namespace {

// (JSON key, field) in the order of the JSON form; "send_time" and "order" are handled apart.
struct MessageField {
    const char* json;
    const char* field;
    // Empty means invalid, null or an empty string; a stored false or 0 is still written.
    bool omittedWhenEmpty;
};

// A row added here is read, written and copied at once, since setWithDictionary,
// proxyForJsonWithDetailLevel and setWithMessageModel all loop over this table.
constexpr MessageField kMessageFields[] = {
    {"from", "from", false},
    {"to", "to", false},
    {"outgoing", "outgoing", false},
    {"html_text", "htmlText", false},
    {"plain_text", "plainText", false},
    {"is_queued", "isQueued", false},
    {"should_appear_in_new_window", "shouldAppearInNewWindow", false},
    {"seq_number", "seqNumber", false},
    {"gift_signature", "giftSignature", true},
    {"gift_image_url", "giftImageURL", true},
    {"gift_secret", "giftSecret", true},
    {"conference_id", "conferenceId", true},
    {"is_conference", "isConference", true},
};

const QDateTime& messageReferenceDate()
{
    // Fixed to UTC, so the local time zone does not shift the converted dates.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

} // namespace

QDateTime QXMessageModel::dateFromReferenceSeconds(const QVariant& seconds)
{
    // Missing, null, non-numeric, non-finite or too large input gives an invalid date, not the
    // reference date.
    if (!seconds.isValid() || seconds.isNull())
        return {};
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    // The bound keeps the product below within 1e16 milliseconds, which fits a qint64; llround has
    // no defined result outside its range.
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e13)
        return {};
    // Rounds because a product can fall just under the whole number: 1.005 * 1000 is slightly
    // below 1005 and would truncate to 1004. For example, 86400.25 becomes 2001-01-02 00:00:00.250
    // UTC.
    return messageReferenceDate().addMSecs(qint64(std::llround(value * 1000.0)));
}

QVariant QXMessageModel::referenceSecondsFromDate(const QDateTime& date)
{
    if (!date.isValid())
        return {};
    // Dividing by 1000.0 keeps the milliseconds as a fraction: 1500 ms gives 1.5.
    return double(messageReferenceDate().msecsTo(date)) / 1000.0;
}

void QXMessageModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    for (const MessageField& f : kMessageFields)
        setValueForKey(dictionary.value(QLatin1String(f.json)), QLatin1String(f.field));
    setValueForKey(dateFromReferenceSeconds(dictionary.value(QStringLiteral("send_time"))),
                   QStringLiteral("sendTime"));
    setValueForKey(dictionary.value(QStringLiteral("attachments")), QStringLiteral("attachments"));
    // Without the key the current order stays, unlike the fields above, which a missing key
    // empties.
    if (dictionary.contains(QStringLiteral("order")))
        setValueForKey(dictionary.value(QStringLiteral("order")), QStringLiteral("order"));
}

QVariantMap QXMessageModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXJSONModel::proxyForJsonWithDetailLevel(level);
    if (level != kLocalDetailLevel)
        return proxy;
    for (const MessageField& f : kMessageFields) {
        const QVariant value = valueForKey(QLatin1String(f.field));
        const bool empty = !value.isValid() || value.isNull()
            || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
        if (f.omittedWhenEmpty && empty)
            continue;
        proxy.insert(QLatin1String(f.json), value);
    }
    proxy.insert(QStringLiteral("send_time"), referenceSecondsFromDate(sendTime()));
    proxy.insert(QStringLiteral("order"), order());
    return proxy;
}

void QXMessageModel::setWithMessageModel(const QXMessageModel& other)
{
    for (const MessageField& f : kMessageFields)
        setValueForKey(other.valueForKey(QLatin1String(f.field)), QLatin1String(f.field));
    // Here order is copied even when the other message has none, unlike in setWithDictionary.
    for (const char* field : {"sendTime", "order", "attachments"})
        setValueForKey(other.valueForKey(QLatin1String(field)), QLatin1String(field));
}

std::shared_ptr<QXProfileModel> QXMessageModel::profile() const
{
    return objectForKeyAs<QXProfileModel>(QStringLiteral("profile"));
}

QVariantList QXMessageModel::uniqueIdentifier() const
{
    // The time goes in as a QDateTime even when invalid, so the comparison takes its date branch
    // for this element.
    return {from(), QVariant(sendTime()), seqNumber()};
}

QVariant QXMessageModel::profileId() const
{
    const auto owner = profile();
    return owner ? owner->identifier() : QVariant();
}

QVariantList QXMessageModel::uniqueIdentifierForDictionary(const QVariantMap& dictionary)
{
    // A server entry names the sender "sender"; the local form writes "from".
    const QVariant sender = dictionary.contains(QStringLiteral("sender")) ? dictionary.value(QStringLiteral("sender"))
                                                                         : dictionary.value(QStringLiteral("from"));
    QVariant sendTime = dictionary.contains(QStringLiteral("sendTime")) ? dictionary.value(QStringLiteral("sendTime"))
                                                                       : dictionary.value(QStringLiteral("send_time"));
    // A value that is already a date is kept; anything else is read as seconds. {"sender": "u1",
    // "send_time": 60, "seq_number": 3} gives ("u1", 2001-01-01 00:01:00 UTC, 3). With no time at
    // all the element is an invalid QDateTime, the same form uniqueIdentifier gives.
    if (sendTime.typeId() != QMetaType::QDateTime)
        sendTime = dateFromReferenceSeconds(sendTime);
    return {sender, sendTime, dictionary.value(QStringLiteral("seq_number"))};
}

QPartialOrdering QXMessageModel::compareUniqueIdentifiers(const QVariant& left, const QVariant& right)
{
    const int order = lexicographicCompareUsingSelector(
        left.toList(), right.toList(), [](const QVariant& a, const QVariant& b) {
            QPartialOrdering element = QPartialOrdering::Equivalent;
            // Two dates are compared as points in time; a date against another type goes to
            // qxCompareJSONKeys.
            if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
                const QDateTime x = a.toDateTime();
                const QDateTime y = b.toDateTime();
                element = x < y ? QPartialOrdering::Less : (y < x ? QPartialOrdering::Greater : QPartialOrdering::Equivalent);
            } else {
                element = qxCompareJSONKeys(a, b);
            }
            // An unordered pair counts as the same here, so the method returns less, greater or
            // equivalent, never unordered.
            return element == QPartialOrdering::Less ? NSOrderedAscending
                : element == QPartialOrdering::Greater ? NSOrderedDescending
                                                       : NSOrderedSame;
        });
    return order < 0 ? QPartialOrdering::Less : (order > 0 ? QPartialOrdering::Greater : QPartialOrdering::Equivalent);
}

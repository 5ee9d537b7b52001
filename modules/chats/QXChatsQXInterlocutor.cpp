/*
 * Keeps chat interlocutors that are identified by a number as records in the profile's store, and
 * turns lists of such numbers into records and back. Reading a list goes from text to pieces, from
 * each piece to a number, and from each number to a record that is fetched or, if none exists,
 * inserted. Writing a list takes the numbers from the records and joins them with "+", the
 * separator the reading side splits on. Each record can also hold a last-activity time, which can
 * be collected from the whole context as a map by number.
 */
#include "modules/chats/QXChatsQXInterlocutor.h"

#include "modules/chats/QXChatsStoreSupport.h"

#include "platform/store/Context.h"

namespace {

const QString kQXNumber = QStringLiteral("qxNumber");

// How a text gives a 64-bit number when a list of numbers is read: white space and a sign, then
// the digits up to the first other character; beyond 64 bits it stops at the limit.
qint64 longLongValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value.toLongLong();
    const QString text = value.toString().trimmed();
    qsizetype i = 0;
    bool negative = false;
    // The index moves past the sign only when there is one, so "-12" starts at the digit 1 and
    // "12" is read from its first character.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    quint64 magnitude = 0;
    // The negative side reaches one further than the positive, so the lowest 64-bit value can be
    // read without being cut.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1 : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const quint64 digit = quint64(text[i].unicode() - '0');
        // The test comes before the multiplication, so the magnitude cannot wrap. With a limit
        // ending in 807, a magnitude of 922337203685477580 still accepts the digit 7, while 8 sets
        // the limit and ends the reading.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // Negating while unsigned also works for the lowest value, whose magnitude does not fit a
    // signed number.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

} // namespace

std::optional<qint64> QXChatsQXInterlocutor::qxNumber() const
{
    const QVariant value = valueForKey(kQXNumber);
    // A missing number stays distinct from a stored 0.
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

void QXChatsQXInterlocutor::setQxNumber(std::optional<qint64> number)
{
    setValueForKey(number ? QVariant(qlonglong(*number)) : QVariant(), kQXNumber);
}

QDateTime QXChatsQXInterlocutor::keptActivityTimestamp() const
{
    return dateForKey(kKeptActivityTimestampKey);
}

void QXChatsQXInterlocutor::setKeptActivityTimestamp(const QDateTime& at)
{
    // An invalid time clears the stored one.
    setValueForKey(at.isValid() ? QVariant(at) : QVariant(), kKeptActivityTimestampKey);
}

void QXChatsQXInterlocutor::keepActivityTimestamp(const QDateTime& at)
{
    const QDateTime kept = keptActivityTimestamp();
    // The kept time only moves forward here: an invalid or older time changes nothing. Setting it
    // directly has no such guard.
    if (at.isValid() && (!kept.isValid() || kept < at))
        setKeptActivityTimestamp(at);
}

QHash<qint64, QDateTime> QXChatsQXInterlocutor::keptActivityTimestampsInContext(QXContextMutable& context)
{
    QHash<qint64, QDateTime> kept;
    auto fetch = qxchats::fetchInContext<QXChatsQXInterlocutor>(context);
    if (!fetch)
        return kept;
    fetch->request.setPredicate(store::key(kKeptActivityTimestampKey) != nullptr);
    for (const auto& person : fetch->objects<QXChatsQXInterlocutor>(QStringLiteral("Fetching the kept activity times failed."))) {
        const auto number = person->qxNumber();
        const QDateTime at = person->keptActivityTimestamp();
        // Records without a number are left out. If two share a number, with times 10:00 and
        // 10:05, the map holds 10:05 whichever comes first.
        if (number && at.isValid() && (!kept.contains(*number) || kept.value(*number) < at))
            kept.insert(*number, at);
    }
    return kept;
}

std::shared_ptr<QXChatsQXInterlocutor> QXChatsQXInterlocutor::interlocutorForQXNumberInContext(qint64 number,
                                                                                               QXContextMutable& context)
{
    auto fetch = qxchats::fetchInContext<QXChatsQXInterlocutor>(context);
    if (!fetch)
        return nullptr;
    fetch->request.setPredicate(store::key(kQXNumber) == qlonglong(number));
    const auto found = fetch->objects<QXChatsQXInterlocutor>(QStringLiteral("Fetching interlocutor for QX number failed."));
    // If several records carry the number, the last one fetched is returned.
    return found.empty() ? nullptr : found.back();
}

std::shared_ptr<QXChatsQXInterlocutor> QXChatsQXInterlocutor::findOrCreateInterlocutorForQXNumberInContext(
    qint64 number, QXContextMutable& context)
{
    if (auto found = interlocutorForQXNumberInContext(number, context))
        return found;
    auto made = insertNewProfileManagedObjectInContext<QXChatsQXInterlocutor>(context);
    // The number is what later lookups search by, so it is set before the new record is handed
    // out; a failed insertion gives null.
    if (made)
        made->setQxNumber(number);
    return made;
}

QXChatsInterlocutorSet QXChatsQXInterlocutor::interlocutorsWithQXNumbersInContext(const QVariantList& numbers,
                                                                                 QXContextMutable& context)
{
    QXChatsInterlocutorSet interlocutors;
    for (const QVariant& element : numbers) {
        const qint64 number = longLongValue(element);
        // Empty text and text without leading digits read as 0, so they are skipped before a
        // record could be created for them.
        if (number == 0)
            continue;
        auto interlocutor = findOrCreateInterlocutorForQXNumberInContext(number, context);
        // A repeated number that resolves to the same record is added once, and the order of first
        // appearance is kept.
        if (interlocutor && std::find(interlocutors.begin(), interlocutors.end(), interlocutor) == interlocutors.end())
            interlocutors.push_back(std::move(interlocutor));
    }
    return interlocutors;
}

QXChatsInterlocutorSet QXChatsQXInterlocutor::interlocutorsWithQXNumbersAsStringInContext(const QString& numbers,
                                                                                         QXContextMutable& context)
{
    QVariantList list;
    // "12++34" gives "12", "" and "34"; the empty piece is dropped when the numbers are read.
    for (const QString& piece : numbers.split(QLatin1Char('+')))
        list.append(piece);
    return interlocutorsWithQXNumbersInContext(list, context);
}

QStringList QXChatsQXInterlocutor::qxNumbersWithInterlocutors(const QXChatsInterlocutorSet& interlocutors)
{
    QStringList numbers;
    for (const auto& interlocutor : interlocutors) {
        const auto qx = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(interlocutor);
        const auto number = qx ? qx->qxNumber() : std::nullopt;
        // An interlocutor of another kind or without a number leaves an empty entry, so positions
        // still match the input.
        numbers << (number ? QString::number(*number) : QString());
    }
    return numbers;
}

QString QXChatsQXInterlocutor::qxNumbersAsStringWithInterlocutors(const QXChatsInterlocutorSet& interlocutors)
{
    return qxNumbersWithInterlocutors(interlocutors).join(QLatin1Char('+'));
}

/*
 * Holds a change to one contact as a list of entries, each a type with an optional value and
 * attribute id, and carries it between its forms: server JSON, stored record, contact and request
 * bodies. An entry without a value stands for an attribute to be removed. Readers take the last
 * entry of a type and setters rewrite that same one, so order in the list matters.
 * noteBaseValuesOfContact has to run before the contact gets the new values;
 * mergeOperationsLocalServer later uses those notes to decide, attribute by attribute, whether the
 * user's or the server's change stands.
 */
#include "modules/contacts/QXContactCUDOperation.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactUpdateOperation.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/status/QXTextValues.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "platform/store/Context.h"

#include <QJsonArray>
#include <QSet>

#include <array>
#include <limits>

namespace {

const QString kEntryType = QStringLiteral("type");
const QString kEntryValue = QStringLiteral("value");
const QString kEntryAid = QStringLiteral("aid");

QString flagText(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

// A null text means no value: the entry then holds the type alone, and the attribute id is dropped
// with the value. An empty text that is not null is kept as a value.
QXContactCUDOperation::Entry entryOf(const QString& type, const QString& value, std::optional<qint64> aid)
{
    QXContactCUDOperation::Entry entry;
    entry.insert(kEntryType, type);
    if (!value.isNull()) {
        entry.insert(kEntryValue, value);
        if (aid)
            entry.insert(kEntryAid, *aid);
    }
    return entry;
}

// Every entry of the server's list carries the three group flags as "0" or "1": thousands of
// contacts share one copy of each such entry instead of holding three small maps apiece.
struct GroupFlag {
    qint64 group;
    QXContactCUDOperation::Entry entries[2]; // the flag's entry when the contact is not / is in the group
};

// Built once, on the first call. In each pair the entry at 0 says "0" and the one at 1 says "1",
// which the constructor from JSON relies on when it picks by membership.
const std::array<GroupFlag, 3>& groupFlags()
{
    static const std::array<GroupFlag, 3> flags = {{
        {kQXContactGroupBlocked,
         {entryOf(kQXContactAttributeTypeFlagBlocked, flagText(false), {}),
          entryOf(kQXContactAttributeTypeFlagBlocked, flagText(true), {})}},
        {kQXContactGroupFavourites,
         {entryOf(kQXContactAttributeTypeFlagFavourite, flagText(false), {}),
          entryOf(kQXContactAttributeTypeFlagFavourite, flagText(true), {})}},
        {kQXContactGroupBots,
         {entryOf(kQXContactAttributeTypeFlagBot, flagText(false), {}), entryOf(kQXContactAttributeTypeFlagBot, flagText(true), {})}},
    }};
    return flags;
}

// The server names a handful of types thousands of times: an entry of a known type, and the
// attribute record made of it, share the one text of that type.
QString sharedTypeText(const QString& type)
{
    static const QString known[] = {kQXContactAttributeTypeQXNumber,   kQXContactAttributeTypeShowName,
                                    kQXContactAttributeTypeFirstName,  kQXContactAttributeTypeLastName,
                                    kQXContactAttributeTypeNickName,   kQXContactAttributeTypeHomePhone,
                                    kQXContactAttributeTypeMobilePhone, kQXContactAttributeTypeEmail,
                                    kQXContactAttributeTypeWwwAddress, kQXContactAttributeTypeFlagFriend,
                                    kQXContactAttributeTypeNoArchive};
    for (const QString& text : known) {
        if (text == type)
            return text;
    }
    return type;
}

bool entryHasValue(const QXContactCUDOperation::Entry& entry)
{
    // The key alone decides: an empty text is still a value.
    return entry.contains(kEntryValue);
}

std::optional<QString> entryValue(const std::optional<QXContactCUDOperation::Entry>& entry)
{
    if (!entry || !entryHasValue(*entry))
        return std::nullopt;
    return entry->value(kEntryValue).toString();
}

// A pending update meeting the server's update of the same contact. The server's update wins
// for the attributes it changed (its value differs from the one the pending change started
// from); every other attribute of the pending change stays pending and keeps showing. Fills
// `perform` (the server's update without the attributes kept pending) and `keep`.
void mergeUpdates(const QXContactCUDOperation& pending, const std::shared_ptr<QXContactCUDOperation>& serverUpdate,
                  std::shared_ptr<QXContactCUDOperation>& perform, std::shared_ptr<QXContactCUDOperation>& keep)
{
    const QXContactCUDOperation& server = *serverUpdate;
    QSet<QString> kept;
    QSet<QString> dropped;
    for (const auto& entry : pending.attributes()) {
        const QString type = entry.value(kEntryType).toString();
        // Only exported types are decided here; notes and previous flags follow their type through
        // belongsTo.
        if (!QXContactAttributeTypeIsExported(type))
            continue;
        // Take a note of "ola" and our "ela". If the server still says "ola", our change stays
        // pending. If it says "ala", or no longer names the type, it has changed the attribute and
        // our entry is dropped. If it already says "ela", nothing is left to send and ours is
        // dropped as well.
        const std::optional<QString> ours = entryValue(entry);
        const std::optional<QString> theirs = entryValue(server.getAttrForType(type));
        // A note without a value says that the contact had none, and still counts as a note.
        const auto base = pending.getAttrForType(QXContactAttributeTypeBaseOf(type));
        // Without a note of the value before the change the server is taken not to have
        // changed the attribute: the user's change is never lost on a guess.
        const bool serverChanged = base && !QXContactAttributeValuesEqual(type, theirs, entryValue(base));
        if (serverChanged || QXContactAttributeValuesEqual(type, theirs, ours))
            dropped.insert(type);
        else
            kept.insert(type);
    }
    // An attribute's own entry, its note of the value before the change and its previous flag.
    const auto belongsTo = [](const QString& type, const QSet<QString>& types) {
        if (types.contains(type))
            return true;
        if (QXContactAttributeTypeIsBase(type))
            return types.contains(type.mid(kQXContactAttributeTypeBasePrefix.size()));
        // "_PrevFlagBot" becomes "_FlagBot" once "_Prev" is cut and the underscore put back.
        const QString previous = QStringLiteral("_Prev");
        return type.startsWith(previous) && types.contains(QLatin1Char('_') + type.mid(previous.size()));
    };

    // Nothing of the pending change survives: the server's update is performed whole and `keep`
    // stays null.
    if (kept.isEmpty()) {
        perform = serverUpdate;
        return;
    }
    // An update of the same contact with the operation's entries that are not of `types`.
    const auto updateWithout = [&belongsTo](const QXContactCUDOperation& operation, const QSet<QString>& types) {
        QList<QXContactCUDOperation::Entry> entries;
        for (const auto& entry : operation.attributes()) {
            if (!belongsTo(entry.value(kEntryType).toString(), types))
                entries.append(entry);
        }
        auto update = std::make_shared<QXContactUpdateOperation>();
        update->setCid(operation.cid());
        update->setContactModelID(operation.contactModelID());
        update->setAttributes(entries);
        return update;
    };
    // Leaving the kept types out of what is performed is what keeps the user's values showing on
    // the contact.
    perform = updateWithout(server, kept);
    keep = updateWithout(pending, dropped);
}

} // namespace

QXContactCUDOperation::QXContactCUDOperation() = default;

QXContactCUDOperation::QXContactCUDOperation(const QXContactDataModel& contact)
    : cid_(contact.cid()), contactModelID_(contact.objectID())
{
}

// Reads back what setAttributesToModel stored. The attribute id is kept even without a value,
// unlike in entryOf, because proxyForJsonDelete sends exactly the ids of such entries.
QXContactCUDOperation::QXContactCUDOperation(const QXContactCUDOperationDataModel& record) : cid_(record.cid())
{
    contactModelID_ = record.contactID();
    for (const auto& attribute : record.attributes()) {
        Entry entry;
        entry.insert(kEntryType, attribute->type());
        if (attribute->hasValue())
            entry.insert(kEntryValue, attribute->value());
        if (const auto aid = attribute->aid())
            entry.insert(kEntryAid, *aid);
        attributes_.append(entry);
    }
}

// Attributes whose type or value is not a JSON string are skipped. An unreadable attribute id only
// leaves that entry without one, and an unreadable cid leaves the operation without one.
QXContactCUDOperation::QXContactCUDOperation(const QJsonObject& serverEntry)
{
    cid_ = idFromJson(serverEntry.value(QStringLiteral("cid")));
    const QJsonArray attributes = serverEntry.value(QStringLiteral("attributes")).toArray();
    attributes_.reserve(attributes.size() + 3);
    for (const QJsonValue& element : attributes) {
        const QJsonObject attribute = element.toObject();
        const QJsonValue type = attribute.value(kEntryType);
        const QJsonValue value = attribute.value(kEntryValue);
        if (!type.isString() || !value.isString())
            continue;
        Entry entry;
        entry.insert(kEntryType, sharedTypeText(type.toString()));
        entry.insert(kEntryValue, value.toString());
        if (const auto aid = idFromJson(attribute.value(kEntryAid)))
            entry.insert(kEntryAid, *aid);
        attributes_.append(entry);
    }
    QList<qint64> gids;
    for (const QJsonValue& gid : serverEntry.value(QStringLiteral("gids")).toArray()) {
        if (const auto id = idFromJson(gid))
            gids.append(*id);
    }
    // Each group flag gets an entry, also for groups the server does not list, so performing the
    // operation can clear a flag. With gids 1 and 4 the entries are "_FlagBlocked" "1",
    // "_FlagFavourite" "0" and "_FlagBot" "1".
    for (const GroupFlag& flag : groupFlags())
        attributes_.append(flag.entries[gids.contains(flag.group) ? 1 : 0]);
}

QXContactCUDOperation::~QXContactCUDOperation() = default;

// ---- Entries ----

void QXContactCUDOperation::setAttributes(const QList<Entry>& attributes)
{
    attributes_ = attributes;
    attributesDidChange();
}

// Searches from the back, so the last of several entries of a type counts; setAttr changes that
// same one.
std::optional<QXContactCUDOperation::Entry> QXContactCUDOperation::getAttrForType(const QString& type) const
{
    for (auto it = attributes_.crbegin(); it != attributes_.crend(); ++it) {
        if (it->value(kEntryType).toString() == type)
            return *it;
    }
    return std::nullopt;
}

// An existing entry changes only in its value and keeps the attribute id it has. Clearing an entry
// with aid 7 thus leaves the type and the 7 without a value, which is how proxyForJsonDelete
// learns what to remove. A type not yet listed is appended as given.
void QXContactCUDOperation::setAttr(const Entry& entry)
{
    const QString type = entry.value(kEntryType).toString();
    for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it) {
        if (it->value(kEntryType).toString() != type)
            continue;
        if (entryHasValue(entry))
            it->insert(kEntryValue, entry.value(kEntryValue));
        else
            it->remove(kEntryValue);
        attributesDidChange();
        return;
    }
    attributes_.append(entry);
    attributesDidChange();
}

QString QXContactCUDOperation::textOfType(const QString& type) const
{
    const auto entry = getAttrForType(type);
    if (!entry || !entryHasValue(*entry))
        return QString();
    return entry->value(kEntryValue).toString();
}

bool QXContactCUDOperation::flagOfType(const QString& type) const
{
    return qxBoolValue(textOfType(type));
}

void QXContactCUDOperation::setTextOfType(const QString& type, const QString& value, std::optional<qint64> aid)
{
    setAttr(entryOf(type, value, aid));
}

// No flag clears the value, while false is stored as "0", which is a value like any other.
void QXContactCUDOperation::setFlagOfType(const QString& type, std::optional<bool> flag)
{
    setAttr(entryOf(type, flag ? flagText(*flag) : QString(), {}));
}

void QXContactCUDOperation::setShowName(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeShowName, value, std::nullopt);
}

// The id is used only when setAttr appends a new entry.
void QXContactCUDOperation::setShowNameWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeShowName, value, aid);
}

void QXContactCUDOperation::setFirstName(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeFirstName, value, std::nullopt);
}

void QXContactCUDOperation::setFirstNameWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeFirstName, value, aid);
}

void QXContactCUDOperation::setLastName(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeLastName, value, std::nullopt);
}

void QXContactCUDOperation::setLastNameWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeLastName, value, aid);
}

void QXContactCUDOperation::setNickName(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeNickName, value, std::nullopt);
}

void QXContactCUDOperation::setNickNameWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeNickName, value, aid);
}

void QXContactCUDOperation::setHomePhone(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeHomePhone, value, std::nullopt);
}

void QXContactCUDOperation::setHomePhoneWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeHomePhone, value, aid);
}

void QXContactCUDOperation::setMobilePhone(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeMobilePhone, value, std::nullopt);
}

void QXContactCUDOperation::setMobilePhoneWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeMobilePhone, value, aid);
}

void QXContactCUDOperation::setEmail(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeEmail, value, std::nullopt);
}

void QXContactCUDOperation::setEmailWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeEmail, value, aid);
}

void QXContactCUDOperation::setWww(const QString& value)
{
    setTextOfType(kQXContactAttributeTypeWwwAddress, value, std::nullopt);
}

void QXContactCUDOperation::setWwwWithAid(const QString& value, std::optional<qint64> aid)
{
    setTextOfType(kQXContactAttributeTypeWwwAddress, value, aid);
}

void QXContactCUDOperation::setQxNumber(std::optional<quint64> number)
{
    setTextOfType(kQXContactAttributeTypeQXNumber, number ? QString::number(*number) : QString(), {});
}

quint64 QXContactCUDOperation::qxNumber() const
{
    return unsignedLongLongValue(textOfType(kQXContactAttributeTypeQXNumber));
}

void QXContactCUDOperation::setFlagFriend(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypeFlagFriend, flag);
}

bool QXContactCUDOperation::flagFriend() const
{
    return flagOfType(kQXContactAttributeTypeFlagFriend);
}

void QXContactCUDOperation::setFlagNoArchive(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypeNoArchive, flag);
}

bool QXContactCUDOperation::flagNoArchive() const
{
    return flagOfType(kQXContactAttributeTypeNoArchive);
}

void QXContactCUDOperation::setFlagBlocked(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypeFlagBlocked, flag);
}

bool QXContactCUDOperation::flagBlocked() const
{
    return flagOfType(kQXContactAttributeTypeFlagBlocked);
}

void QXContactCUDOperation::setFlagFavourite(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypeFlagFavourite, flag);
}

bool QXContactCUDOperation::flagFavourite() const
{
    return flagOfType(kQXContactAttributeTypeFlagFavourite);
}

// Notes the bot flag as it was, "0" when it had no value, before changing it; the blocked and
// favourite setters leave such a note to their callers. With the flag at "1", setting it to false
// leaves "_PrevFlagBot" "1" and "_FlagBot" "0". A second call moves the note on to the value the
// first one set.
void QXContactCUDOperation::setFlagBot(std::optional<bool> flag)
{
    const auto current = getAttrForType(kQXContactAttributeTypeFlagBot);
    const QString previous = current && entryHasValue(*current) ? current->value(kEntryValue).toString()
                                                                : QStringLiteral("0");
    setAttr(entryOf(kQXContactAttributeTypePrevFlagBot, previous, {}));
    setFlagOfType(kQXContactAttributeTypeFlagBot, flag);
}

bool QXContactCUDOperation::flagBot() const
{
    return flagOfType(kQXContactAttributeTypeFlagBot);
}

void QXContactCUDOperation::setPrevFlagBlocked(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypePrevFlagBlocked, flag);
}

bool QXContactCUDOperation::prevFlagBlocked() const
{
    return flagOfType(kQXContactAttributeTypePrevFlagBlocked);
}

void QXContactCUDOperation::setPrevFlagFavourite(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypePrevFlagFavourite, flag);
}

bool QXContactCUDOperation::prevFlagFavourite() const
{
    return flagOfType(kQXContactAttributeTypePrevFlagFavourite);
}

void QXContactCUDOperation::setPrevFlagBot(std::optional<bool> flag)
{
    setFlagOfType(kQXContactAttributeTypePrevFlagBot, flag);
}

bool QXContactCUDOperation::prevFlagBot() const
{
    return flagOfType(kQXContactAttributeTypePrevFlagBot);
}

void QXContactCUDOperation::setAvatarVersion(std::optional<qint64> version)
{
    setTextOfType(kQXContactAttributeTypeAvatarVersion, version ? QString::number(*version) : QString(), {});
}

qint64 QXContactCUDOperation::avatarVersion() const
{
    return qxIntegerValue(textOfType(kQXContactAttributeTypeAvatarVersion));
}

// ---- Work ----

void QXContactCUDOperation::performOn(QXContactsManagerDataModel&) {}

// Entries are applied in list order, so the last of several of one type has the final word. An
// entry without a value goes on as a null text.
void QXContactCUDOperation::setAttributesToContact(QXContactDataModel& contact) const
{
    for (const Entry& entry : attributes_) {
        if (QXContactAttributeTypeIsBase(entry.value(kEntryType).toString()))
            continue;
        const QVariant aid = entry.value(kEntryAid);
        contact.setAttributeForTypeAid(entryHasValue(entry) ? entry.value(kEntryValue).toString() : QString(),
                                       entry.value(kEntryType).toString(),
                                       aid.isValid() ? std::optional<qint64>(aid.toLongLong()) : std::nullopt);
    }
}

// Adds one new attribute object per entry and removes none, so filling the same record twice would
// store each entry twice. Without a context nothing is written, not even the kind and the cid.
void QXContactCUDOperation::setAttributesToModel(QXContactCUDOperationDataModel& record) const
{
    store::Context* context = record.managedObjectContext();
    if (!context)
        return;
    record.setKind(kind());
    record.setCid(cid_);
    for (const Entry& entry : attributes_) {
        auto attribute = context->insertNewObjectForEntityForNameAs<QXContactAttribute>(QXContactorModel::kAttributeEntity);
        if (!attribute)
            continue;
        attribute->setType(entry.value(kEntryType).toString());
        // Left unset when the entry has none, so the constructor from the record finds the same
        // difference between no value and an empty text.
        if (entryHasValue(entry))
            attribute->setValue(entry.value(kEntryValue).toString());
        if (entry.contains(kEntryAid))
            attribute->setAid(entry.value(kEntryAid).toLongLong());
        // Notes and previous flags are stored too, so an update read back later can still be
        // merged.
        record.addObjectForKey(attribute, QStringLiteral("attributes"));
    }
}

std::shared_ptr<QXContactCUDOperation> QXContactCUDOperation::operationByCombineWith(
    const std::shared_ptr<QXContactCUDOperation>&)
{
    return nullptr;
}

// Used by mergeOperationsLocalServer when one side deleted a contact the other changed: the same
// cid and entries make the contact anew. The object id is not passed on.
std::shared_ptr<QXContactCreateOperation> QXContactCUDOperation::operationToCreateContact() const
{
    auto create = std::make_shared<QXContactCreateOperation>();
    create->setCid(cid_);
    create->setAttributes(attributes_);
    return create;
}

// Not the opposite of isDelete: an operation that sets one exported attribute and clears another
// answers yes to both, and one without exported entries answers no to both.
bool QXContactCUDOperation::isCreateUpdate() const
{
    for (const Entry& entry : attributes_) {
        if (entryHasValue(entry) && QXContactAttributeTypeIsExported(entry.value(kEntryType).toString()))
            return true;
    }
    return false;
}

bool QXContactCUDOperation::isDelete() const
{
    for (const Entry& entry : attributes_) {
        if (!entryHasValue(entry) && QXContactAttributeTypeIsExported(entry.value(kEntryType).toString()))
            return true;
    }
    return false;
}

namespace {

// Only flags that are present and true name their group: "_FlagBlocked" "1" with "_FlagFavourite"
// "0" gives [1].
QJsonArray groupIdsOfFlagEntries(const QList<QXContactCUDOperation::Entry>& entries)
{
    QJsonArray gids;
    for (const auto& entry : entries) {
        const qint64 gid = QXContactAttributeTypeGroupId(entry.value(kEntryType).toString());
        if (gid != 0 && entryHasValue(entry) && qxBoolValue(entry.value(kEntryValue).toString()))
            gids.append(gid);
    }
    return gids;
}

} // namespace

// Entries without a value are left to proxyForJsonDelete, and the group flags, being local, travel
// as gids.
QJsonObject QXContactCUDOperation::proxyForJsonCreateUpdate() const
{
    QJsonArray attributes;
    for (const Entry& entry : attributes_) {
        const QString type = entry.value(kEntryType).toString();
        if (QXContactAttributeTypeIsLocal(type) || !entryHasValue(entry))
            continue;
        const QString value = entry.value(kEntryValue).toString();
        if (value.isEmpty())
            continue;
        QJsonObject attribute;
        // An attribute id stands in place of the type: a "NickName" entry "ola" with aid 7 goes
        // out as the aid and the value, and without an id as the type and the value.
        if (entry.contains(kEntryAid))
            attribute.insert(kEntryAid, entry.value(kEntryAid).toLongLong());
        else
            attribute.insert(kEntryType, type);
        attribute.insert(kEntryValue, value);
        attributes.append(attribute);
    }
    QJsonObject proxy;
    proxy.insert(QStringLiteral("attributes"), attributes);
    proxy.insert(QStringLiteral("gids"), groupIdsOfFlagEntries(attributes_));
    if (cid_)
        proxy.insert(QStringLiteral("cid"), *cid_);
    return proxy;
}

// Names the attributes to remove by id alone, so a cleared entry without an id adds nothing to the
// list.
QJsonObject QXContactCUDOperation::proxyForJsonDelete() const
{
    QJsonArray aids;
    for (const Entry& entry : attributes_) {
        if (QXContactAttributeTypeIsLocal(entry.value(kEntryType).toString()) || entryHasValue(entry)
            || !entry.contains(kEntryAid))
            continue;
        aids.append(entry.value(kEntryAid).toLongLong());
    }
    QJsonObject proxy;
    proxy.insert(QStringLiteral("aids"), aids);
    proxy.insert(QStringLiteral("gids"), groupIdsOfFlagEntries(attributes_));
    if (cid_)
        proxy.insert(QStringLiteral("cid"), *cid_);
    return proxy;
}

// The two parameters change their meaning: on return `local` holds what is to be performed on the
// contact and `server` what stays pending, and either may be null. Callers must not go on treating
// them as what they passed in.
void QXContactCUDOperation::mergeOperationsLocalServer(std::shared_ptr<QXContactCUDOperation>& local,
                                                       std::shared_ptr<QXContactCUDOperation>& server)
{
    const Kind pending = local ? local->kind() : KindNone;
    const Kind asked = server ? server->kind() : KindNone;
    std::shared_ptr<QXContactCUDOperation> perform;
    std::shared_ptr<QXContactCUDOperation> keep;
    if (!local) {
        perform = server;
    } else if (pending == KindUpdate && asked == KindUpdate) {
        mergeUpdates(*local, server, perform, keep);
    } else if (pending == KindUpdate && asked == KindDelete) {
        // The server deleted a contact the user has changed: the deletion is not performed, and
        // what stays pending is a create with the user's entries.
        keep = local->operationToCreateContact();
    } else if (pending == KindDelete && asked == KindUpdate) {
        // The other way round: the user's deletion is dropped and the server's data makes the
        // contact again.
        perform = server->operationToCreateContact();
    } else if (pending == KindDelete && asked == KindDelete) {
        // Both sides deleted the contact: nothing is left to do.
    } else {
        // Nothing asked of the server side keeps the pending change; a pending create never
        // meets the server's operation of its contact (it has no cid yet), and whatever else
        // is pending stays so, beside the server's change.
        perform = server;
        keep = local;
    }
    // Assigned only here, because the branches above still read both operations.
    local = std::move(perform);
    server = std::move(keep);
}

// Must run before the new values reach the contact, or the notes would hold those instead. With
// the contact's "NickName" at "ola" and an entry setting "ela", it adds "_BaseNickName" "ola"; had
// the contact none, the note has no value. A type already noted keeps its note, the value from
// before the first change.
void QXContactCUDOperation::noteBaseValuesOfContact(const QXContactDataModel& contact)
{
    // Collected apart, as appending to attributes_ inside the loop would invalidate its iterators.
    QList<Entry> notes;
    for (const Entry& entry : attributes_) {
        const QString type = entry.value(kEntryType).toString();
        if (!QXContactAttributeTypeIsExported(type) || getAttrForType(QXContactAttributeTypeBaseOf(type)))
            continue;
        const auto attribute = contact.attributeModelForType(type);
        notes.append(entryOf(QXContactAttributeTypeBaseOf(type),
                             attribute && attribute->hasValue() ? attribute->value() : QString(), std::nullopt));
    }
    if (notes.isEmpty())
        return;
    attributes_.append(notes);
    attributesDidChange();
}

// Folds a later change into this one. After "ola" to "ela" here and "ela" to "ala" in the later
// one, the entry reads "ala" but the note stays "ola", the value from before both changes.
void QXContactCUDOperation::takeEntriesOf(const QXContactCUDOperation& later)
{
    for (const Entry& entry : later.attributes()) {
        const QString type = entry.value(kEntryType).toString();
        if (QXContactAttributeTypeIsBase(type) && getAttrForType(type))
            continue;
        setAttr(entry);
    }
}

// Takes a whole number from 0 up, or a text of 1 to 18 digits; all else gives no id.
std::optional<qint64> QXContactCUDOperation::idFromJson(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!(number >= 0) || number > double(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        // A number with a fraction, such as 1.5, gives the default -1 here and is refused below.
        // So does 2^63, which the check above lets through because the limit of qint64 rounds up
        // to it as a double.
        const qint64 whole = value.toInteger(-1);
        if (whole < 0)
            return std::nullopt;
        return whole;
    }
    if (value.isString()) {
        const QString text = value.toString();
        // Eighteen digits reach at most 999999999999999999, below the qint64 limit of about
        // 9.22e18, so the conversion at the end cannot overflow.
        if (text.isEmpty() || text.size() > 18)
            return std::nullopt;
        // Signs, spaces and digits of other scripts are refused; leading zeros pass, so "007" is
        // 7.
        for (const QChar c : text) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        return text.toLongLong();
    }
    return std::nullopt;
}

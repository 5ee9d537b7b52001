/*
 * Joins three sources into one contact: stored fields, attribute records looked up by type, and a
 * live object shared through the manager by number. Names and flags are read from the attributes
 * once and then kept in caches_, which attribute changes refill. Live values are fetched by
 * binding to the externals on first read or first observation; a relay then passes their change
 * notices on to the contact's own observers. The binding depends on uin, so a changed number, a
 * merge or a deletion must go through unbindExternals, which also empties caches_.
 */
#include "modules/contacts/QXContactDataModel.h"

#include "modules/contacts/QXContactAttribute.h"
#include "modules/contacts/QXContactAttributeType.h"
#include "modules/contacts/QXContactorModel.h"
#include "modules/contacts/QXContactsManagerDataModel.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/status/QXContactExternals.h"
#include "modules/status/QXContactGift.h"
#include "modules/status/QXTextValues.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "platform/store/Context.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/Screen.h"
#include "protocol/QXNumber.h"

#include <limits>

#include <atomic>

namespace {

// One counter for all contacts, so it tells that some uin may have changed but not whose.
std::atomic<quint64> contactUinGeneration{0};

} // namespace

QXContactDataModel::QXContactDataModel()
{
    setNotifiesStoredChanges(true);
}

// A caller can keep this number beside something derived from uins and rebuild it when the two
// differ. Relaxed order makes the count itself atomic but orders no other memory, so it must not
// be used to publish data between threads.
quint64 QXContactDataModel::uinGeneration()
{
    return contactUinGeneration.load(std::memory_order_relaxed);
}

void QXContactDataModel::storedValueDidChangeForKey(const QString& key)
{
    if (key == QLatin1String("uin"))
        contactUinGeneration.fetch_add(1, std::memory_order_relaxed);
    Object::storedValueDidChangeForKey(key);
}

// A contact that became a fault may show another uin when its values are loaded again, so this
// counts as a change although no value was set.
void QXContactDataModel::didTurnIntoFault()
{
    contactUinGeneration.fetch_add(1, std::memory_order_relaxed);
    Object::didTurnIntoFault();
}

// The relay added in bindExternals holds a raw pointer to this contact, so it has to be removed
// before the object is gone. unbindExternals works with this and not with shared_from_this, which
// would throw in a destructor.
QXContactDataModel::~QXContactDataModel()
{
    unbindExternals();
}

// ---- Stored ----

std::optional<qint64> QXContactDataModel::cid() const
{
    // The check keeps a missing cid apart from a stored 0, which int64ForKey alone could not
    // express in its result.
    if (!hasValueForKey(QStringLiteral("cid")))
        return std::nullopt;
    return int64ForKey(QStringLiteral("cid"));
}

void QXContactDataModel::setCid(std::optional<qint64> cid)
{
    setValueForKey(cid ? QVariant(*cid) : QVariant(), QStringLiteral("cid"));
}

std::optional<qint64> QXContactDataModel::uin() const
{
    if (!hasValueForKey(QStringLiteral("uin")))
        return std::nullopt;
    return int64ForKey(QStringLiteral("uin"));
}

void QXContactDataModel::setUin(std::optional<qint64> uin)
{
    // An unchanged number returns early, which keeps the live binding and the caches as they are.
    if (uin == this->uin())
        return;
    setValueForKey(uin ? QVariant(*uin) : QVariant(), QStringLiteral("uin"));
    // The state is noted before unbinding, since unbinding erases it. A contact that was bound
    // moves on to the live object of the new number; when the number was removed, bindExternals
    // finds none and the contact stays unbound. The new uin must be stored first, because
    // bindExternals reads it.
    const bool wasBound = isBoundToExternals();
    unbindExternals();
    if (wasBound)
        bindExternals();
}

std::vector<std::shared_ptr<QXContactAttribute>> QXContactDataModel::attributes() const
{
    return objectsForKeyAs<QXContactAttribute>(QStringLiteral("attributes"));
}

std::shared_ptr<QXContactsManagerDataModel> QXContactDataModel::contactsManager() const
{
    return objectForKeyAs<QXContactsManagerDataModel>(QStringLiteral("contactsManager"));
}

// A contact without a context, or one that is in no list, has no manager; callers treat that as
// having no live data.
std::shared_ptr<QXContactsManagerImpl> QXContactDataModel::owningManager() const
{
    if (!managedObjectContext())
        return nullptr;
    const auto list = contactsManager();
    return list ? list->owner() : nullptr;
}

// ---- Attributes ----

std::shared_ptr<QXContactAttribute> QXContactDataModel::attributeModelForType(const QString& type) const
{
    if (!managedObjectContext())
        return nullptr;
    for (const auto& attribute : attributes()) {
        if (attribute->type() == type)
            return attribute;
    }
    return nullptr;
}

// A null string means there is no attribute record of this type, unless a record itself holds a
// null value.
QString QXContactDataModel::attributeForType(const QString& type) const
{
    const auto attribute = attributeModelForType(type);
    return attribute ? attribute->value() : QString();
}

void QXContactDataModel::setAttributeForType(const QString& value, const QString& type)
{
    setAttributeForTypeAid(value, type, std::nullopt);
}

// Null and empty differ here. A null value deletes the attribute record, or creates none; an empty
// string is stored as a value. For the number type both clear uin. The aid is used only for a
// newly inserted record, so an existing one keeps the aid it had.
void QXContactDataModel::setAttributeForTypeAid(const QString& value, const QString& type, std::optional<qint64> aid)
{
    // The number lives twice, as the uin field and as an attribute, and this keeps the two in
    // step. It runs before the context check, so uin is set even where no attribute can be
    // written.
    if (type == kQXContactAttributeTypeQXNumber) {
        if (value.isEmpty()) {
            setUin(std::nullopt);
        } else {
            const std::uint64_t number = unsignedLongLongValue(value);
            // Capped before the cast: 18446744073709551615 becomes 9223372036854775807, where a
            // plain cast would give -1.
            setUin(qint64(std::min<std::uint64_t>(number, std::uint64_t(std::numeric_limits<qint64>::max()))));
        }
    }
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    if (const auto existing = attributeModelForType(type)) {
        if (value.isNull())
            context->deleteObject(existing);
        else
            existing->setValue(value);
        return;
    }
    if (value.isNull())
        return;
    const auto attribute = context->insertNewObjectForEntityForNameAs<QXContactAttribute>(QXContactorModel::kAttributeEntity);
    if (!attribute)
        return;
    // The record is joined to the contact before it is filled, and its value is set last, so that
    // by then the type and the contact it belongs to are known.
    addObjectForKey(attribute, QStringLiteral("attributes"));
    attribute->setType(type);
    if (aid)
        attribute->setAid(aid);
    attribute->setValue(value);
}

QString QXContactDataModel::showName() const
{
    // The optional separates a name not read yet from one read and found missing: a null name is
    // cached too, and the attributes are not searched again for it.
    if (!caches_.showName)
        caches_.showName = attributeForType(kQXContactAttributeTypeShowName);
    return *caches_.showName;
}

void QXContactDataModel::setShowName(const QString& showName)
{
    caches_.showName = showName;
    setAttributeForType(showName, kQXContactAttributeTypeShowName);
}

// Shared by the flag getters. An unset cache means the attribute has not been read yet; false is a
// cached answer like true and does not cause another search.
bool QXContactDataModel::readFlag(std::optional<bool>& cache, const QString& type) const
{
    if (!cache)
        cache = qxBoolValue(attributeForType(type));
    return *cache;
}

// A given flag is stored as "1" or "0". No flag passes a null string, which removes the attribute
// record, and leaves the cache unset so that the next read goes back to the attributes.
void QXContactDataModel::writeFlag(std::optional<bool>& cache, const QString& type, std::optional<bool> flag)
{
    cache = flag;
    setAttributeForType(flag ? (*flag ? QStringLiteral("1") : QStringLiteral("0")) : QString(), type);
}

bool QXContactDataModel::flagFriend() const
{
    return readFlag(caches_.flagFriend, kQXContactAttributeTypeFlagFriend);
}

void QXContactDataModel::setFlagFriend(std::optional<bool> flag)
{
    writeFlag(caches_.flagFriend, kQXContactAttributeTypeFlagFriend, flag);
}

bool QXContactDataModel::flagBlocked() const
{
    return readFlag(caches_.flagBlocked, kQXContactAttributeTypeFlagBlocked);
}

void QXContactDataModel::setFlagBlocked(std::optional<bool> flag)
{
    writeFlag(caches_.flagBlocked, kQXContactAttributeTypeFlagBlocked, flag);
}

bool QXContactDataModel::flagFavourite() const
{
    return readFlag(caches_.flagFavourite, kQXContactAttributeTypeFlagFavourite);
}

void QXContactDataModel::setFlagFavourite(std::optional<bool> flag)
{
    writeFlag(caches_.flagFavourite, kQXContactAttributeTypeFlagFavourite, flag);
}

bool QXContactDataModel::flagBot() const
{
    return readFlag(caches_.flagBot, kQXContactAttributeTypeFlagBot);
}

void QXContactDataModel::setFlagBot(std::optional<bool> flag)
{
    writeFlag(caches_.flagBot, kQXContactAttributeTypeFlagBot, flag);
}

bool QXContactDataModel::flagNoArchive() const
{
    return readFlag(caches_.flagNoArchive, kQXContactAttributeTypeNoArchive);
}

void QXContactDataModel::setFlagNoArchive(std::optional<bool> flag)
{
    writeFlag(caches_.flagNoArchive, kQXContactAttributeTypeNoArchive, flag);
}

// The result is empty both when there is no such attribute and when the attribute has no aid.
std::optional<qint64> QXContactDataModel::aidForType(const QString& type) const
{
    const auto attribute = attributeModelForType(type);
    return attribute ? attribute->aid() : std::nullopt;
}

QString QXContactDataModel::uinString() const
{
    const auto number = uin();
    return number ? QString::number(*number) : QString();
}

// Returns 0 for a contact without a number and also for a number that qxWireNumber does not
// accept, so 0 must be read as no usable number.
qint32 QXContactDataModel::qxNumber() const
{
    const auto number = uin();
    return number ? qxWireNumber(*number).value_or(0) : 0;
}

// A bit set in which 1 is present for each contact and the flags add theirs: a friend with no
// archive gives 1 + 2 + 64 = 67, a blocked contact without other flags 1 + 4 = 5.
qint32 QXContactDataModel::contactType() const
{
    return 1 | (flagFriend() ? 2 : 0) | (flagBlocked() ? 4 : 0) | (flagNoArchive() ? 64 : 0);
}

// ---- Live data ----

const QXContactExternals* QXContactDataModel::boundExternals() const
{
    bindExternals();
    return externals_.get();
}

// The setters that use this drop the value when there is no live object; nothing is kept for a
// later binding.
QXContactExternals* QXContactDataModel::boundExternalsForWriting()
{
    bindExternals();
    return externals_.get();
}

qint32 QXContactDataModel::statusCode() const
{
    const auto* live = boundExternals();
    const qint32 status = live ? live->statusCode() : 0;
    // Zero is returned before the blocked flag is looked at. A live status of 3 on a blocked
    // contact reads as 99, but a live status of 0 stays 0 even when blocked.
    if (status == 0)
        return 0;
    return flagBlocked() ? 99 : status;
}

QString QXContactDataModel::statusDescription() const
{
    const auto* live = boundExternals();
    return live ? live->statusDescription() : QString();
}

bool QXContactDataModel::bilateralAcquaintance() const
{
    const auto* live = boundExternals();
    return live && live->bilateralAcquaintance();
}

bool QXContactDataModel::sipAudio() const
{
    const auto* live = boundExternals();
    return live && live->sipAudio();
}

bool QXContactDataModel::hasBotExtendedStatus() const
{
    const auto* live = boundExternals();
    return live && live->hasBotExtendedStatus();
}

QString QXContactDataModel::botWelcomeMessage() const
{
    const auto* live = boundExternals();
    return live ? live->botWelcomeMessage() : QString();
}

QString QXContactDataModel::botAutoMessage() const
{
    const auto* live = boundExternals();
    return live ? live->botAutoMessage() : QString();
}

std::shared_ptr<QXContactGift> QXContactDataModel::gift() const
{
    const auto* live = boundExternals();
    return live ? live->gift() : nullptr;
}

bool QXContactDataModel::userbarPresent() const
{
    const auto* live = boundExternals();
    return live && live->userbarPresent();
}

QImage QXContactDataModel::userbar() const
{
    const auto* live = boundExternals();
    return live ? live->userbar() : QImage();
}

qint32 QXContactDataModel::gameId() const
{
    const auto* live = boundExternals();
    return live ? live->gameId() : 0;
}

qint32 QXContactDataModel::gameState() const
{
    const auto* live = boundExternals();
    return live ? live->gameState() : 0;
}

bool QXContactDataModel::ediscForFriendsEmpty() const
{
    const auto* live = boundExternals();
    return live && live->ediscForFriendsEmpty();
}

void QXContactDataModel::setEdiscForFriendsEmpty(bool empty)
{
    if (auto* live = boundExternalsForWriting())
        live->setEdiscForFriendsEmpty(empty);
}

QString QXContactDataModel::ediscForFriendsPath() const
{
    const auto* live = boundExternals();
    return live ? live->ediscForFriendsPath() : QString();
}

void QXContactDataModel::setEdiscForFriendsPath(const QString& path)
{
    if (auto* live = boundExternalsForWriting())
        live->setEdiscForFriendsPath(path);
}

QDateTime QXContactDataModel::ediscForFriendsModificationDate() const
{
    const auto* live = boundExternals();
    return live ? live->ediscForFriendsModificationDate() : QDateTime();
}

void QXContactDataModel::setEdiscForFriendsModificationDate(const QDateTime& date)
{
    if (auto* live = boundExternalsForWriting())
        live->setEdiscForFriendsModificationDate(date);
}

QImage QXContactDataModel::avatarWithSize(QSizeF size) const
{
    const auto* live = boundExternals();
    return live ? live->avatarWithSize(size) : QImage();
}

QImage QXContactDataModel::avatar() const
{
    // The size is asked for in pixels: at a scale of 2 the 40 by 40 picture is requested as 80 by
    // 80.
    const qreal scale = ui::Screen::mainScreen().scale();
    return avatarWithSize(QSizeF(40 * scale, 40 * scale));
}

void QXContactDataModel::updateGameState(qint32 state)
{
    if (auto* live = boundExternalsForWriting())
        live->setGameState(state);
}

void QXContactDataModel::updateGameId(qint32 gameId)
{
    if (auto* live = boundExternalsForWriting())
        live->setGameId(gameId);
}

// Asks the manager by number and does not use the cached avatar version attribute; without a
// manager the version is 0.
quint32 QXContactDataModel::avatarVersion() const
{
    const auto manager = owningManager();
    return manager ? manager->avatarVersionForUin(uinString()) : 0;
}

int QXContactDataModel::compare(const QXContactProtocol& other) const
{
    const int order = ui::IndexedCollation::nameCollator().compare(QXContactSortKey(*this), QXContactSortKey(other));
    // A collator promises only the sign of its result, so the value is reduced to -1, 0 or 1.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// ---- Caches and binding ----

void QXContactDataModel::clearAttributesCache()
{
    caches_ = Caches();
}

// Fills the matching cache straight from a record the caller already has, without a search by
// type. Types that have no cache, such as the first name, are ignored.
void QXContactDataModel::bindCachedAttribute(const QXContactAttribute& attribute)
{
    const QString type = attribute.type();
    const QString value = attribute.value();
    if (type == kQXContactAttributeTypeShowName)
        caches_.showName = value;
    else if (type == kQXContactAttributeTypeFlagFriend)
        caches_.flagFriend = qxBoolValue(value);
    else if (type == kQXContactAttributeTypeFlagBlocked)
        caches_.flagBlocked = qxBoolValue(value);
    else if (type == kQXContactAttributeTypeFlagFavourite)
        caches_.flagFavourite = qxBoolValue(value);
    else if (type == kQXContactAttributeTypeFlagBot)
        caches_.flagBot = qxBoolValue(value);
    else if (type == kQXContactAttributeTypeNoArchive)
        caches_.flagNoArchive = qxBoolValue(value);
    else if (type == kQXContactAttributeTypeAvatarVersion)
        caches_.avatarVersion = qxIntegerValue(value);
}

// Safe to repeat: once bound it returns at once, and a failed try leaves nothing behind, so the
// next read tries again. It needs the contact to be owned by a shared_ptr, since shared_from_this
// throws otherwise; it therefore cannot be called from the constructor or the destructor.
void QXContactDataModel::bindExternals() const
{
    if (externals_)
        return;
    const auto number = uin();
    if (!number)
        return;
    const auto manager = owningManager();
    if (!manager)
        return;
    auto live = manager->contactExternalsWithUin(*number);
    if (!live)
        return;
    auto self = std::static_pointer_cast<QXContactDataModel>(
        std::const_pointer_cast<store::Object>(shared_from_this()));
    // Kept before the contact is handed to the live object, so a read that comes back to this
    // contact during the next calls finds the binding and does not start a second one.
    externals_ = live;
    live->setContactDataModel(self);
    auto* mutableSelf = self.get();
    // The lambda holds a plain pointer, which does not keep the contact alive; the relay is
    // registered under this so that unbindExternals can remove it. Notices for a fault or for keys
    // outside externalsKeys are dropped. The others are repeated in pairs: prior announces the
    // change, the second call reports it done.
    live->addRelay(this, [mutableSelf](const QString& key, bool prior) {
        if (mutableSelf->isFault() || !externalsKeys().contains(key))
            return;
        if (prior)
            mutableSelf->willChangeValueForKey(key);
        else
            mutableSelf->didChangeValueForKey(key);
    });
}

// Undoes bindExternals and may be called when nothing is bound. The caches are emptied in either
// case, although they come from the attributes and not from the live object.
void QXContactDataModel::unbindExternals() const
{
    if (externals_)
        externals_->removeRelay(this);
    // Several contacts can meet at one live object, so its back reference is cleared only while it
    // still points at this one; otherwise the binding of another contact would be lost.
    if (externals_ && externals_->isBoundTo(this))
        externals_->setContactDataModel({});
    externals_.reset();
    caches_ = Caches();
}

// Records every cached value as read and empty, so the getters answer without searching the
// attributes. That is right only for a contact without such attributes; otherwise the defaults
// hide them until the caches are refilled or cleared.
void QXContactDataModel::bindEmptyAttributesCache()
{
    caches_.showName = QString();
    caches_.avatarVersion = 0;
    caches_.flagFriend = false;
    caches_.flagBlocked = false;
    caches_.flagFavourite = false;
    caches_.flagBot = false;
    caches_.flagNoArchive = false;
}

// Catches a uin that changed without passing through setUin. The number of the live object shows
// which contact the binding was made for: if it is 100 and uin is now 200, the contact moves to
// the live object of 200. With no number left it stays unbound, and an unbound contact is left
// alone, as its next live read binds anyway.
void QXContactDataModel::refreshAfterMerge()
{
    if (!externals_)
        return;
    const auto number = uin();
    if (!number || *number != externals_->uin()) {
        unbindExternals();
        bindExternals();
    }
}

// Must be paired with didChangeValueForAttribute around the change of the attribute. Types without
// an entry in propertyNameForAttributeType are passed over in both, so no notice is left half open
// for them.
void QXContactDataModel::willChangeValueForAttribute(const QXContactAttribute& attribute)
{
    if (isFault())
        return;
    const QString property = propertyNameForAttributeType().value(attribute.type());
    if (property.isEmpty())
        return;
    willChangeValueForKey(property);
    // statusCode is computed from the blocked flag, so its observers have to hear of this change
    // too.
    if (attribute.type() == kQXContactAttributeTypeFlagBlocked)
        willChangeValueForKey(QStringLiteral("statusCode"));
}

void QXContactDataModel::didChangeValueForAttribute(const QXContactAttribute& attribute)
{
    if (isFault())
        return;
    const QString property = propertyNameForAttributeType().value(attribute.type());
    if (property.isEmpty())
        return;
    // The cache is refilled before the notices go out; observers that read the flag or statusCode
    // in response would otherwise get the old value.
    refillCacheForProperty(property);
    // Closed in the reverse order of the opening, so the notice for statusCode stays nested inside
    // the one for the property.
    if (attribute.type() == kQXContactAttributeTypeFlagBlocked)
        didChangeValueForKey(QStringLiteral("statusCode"));
    didChangeValueForKey(property);
}

// Reads the attribute again instead of taking a value from the caller, so a deleted record leads
// to the value of a missing attribute. Properties without a cache need nothing here, since their
// getters are not served from caches_.
void QXContactDataModel::refillCacheForProperty(const QString& property)
{
    if (property == QLatin1String("showName"))
        caches_.showName = attributeForType(kQXContactAttributeTypeShowName);
    else if (property == QLatin1String("flagFriend"))
        caches_.flagFriend = qxBoolValue(attributeForType(kQXContactAttributeTypeFlagFriend));
    else if (property == QLatin1String("flagBlocked"))
        caches_.flagBlocked = qxBoolValue(attributeForType(kQXContactAttributeTypeFlagBlocked));
    else if (property == QLatin1String("flagFavourite"))
        caches_.flagFavourite = qxBoolValue(attributeForType(kQXContactAttributeTypeFlagFavourite));
    else if (property == QLatin1String("flagBot"))
        caches_.flagBot = qxBoolValue(attributeForType(kQXContactAttributeTypeFlagBot));
    else if (property == QLatin1String("flagNoArchive"))
        caches_.flagNoArchive = qxBoolValue(attributeForType(kQXContactAttributeTypeNoArchive));
    else if (property == QLatin1String("avatarVersion"))
        caches_.avatarVersion = qxIntegerValue(attributeForType(kQXContactAttributeTypeAvatarVersion));
}

// Links attribute types to property keys, which do not follow one pattern: "WwwAddress" becomes
// "www" and "NoArchive" becomes "flagNoArchive". The property names must match those in
// refillCacheForProperty and valueForKey, or a change would be announced under a key that cannot
// be read or whose cache stays old.
const QHash<QString, QString>& QXContactDataModel::propertyNameForAttributeType()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("ShowName"), QStringLiteral("showName")},
        {QStringLiteral("FirstName"), QStringLiteral("firstName")},
        {QStringLiteral("LastName"), QStringLiteral("lastName")},
        {QStringLiteral("NickName"), QStringLiteral("nickName")},
        {QStringLiteral("HomePhone"), QStringLiteral("homePhone")},
        {QStringLiteral("MobilePhone"), QStringLiteral("mobilePhone")},
        {QStringLiteral("Email"), QStringLiteral("email")},
        {QStringLiteral("WwwAddress"), QStringLiteral("www")},
        {QStringLiteral("FlagFriend"), QStringLiteral("flagFriend")},
        {QStringLiteral("_FlagBlocked"), QStringLiteral("flagBlocked")},
        {QStringLiteral("_FlagFavourite"), QStringLiteral("flagFavourite")},
        {QStringLiteral("_FlagBot"), QStringLiteral("flagBot")},
        {QStringLiteral("_AvatarVersion"), QStringLiteral("avatarVersion")},
        {QStringLiteral("NoArchive"), QStringLiteral("flagNoArchive")},
    };
    return names;
}

// Serves two purposes: the relay forwards only these keys, and observing one of them causes a
// binding. A new live property therefore needs an entry here as well as a reader in valueForKey.
const QStringList& QXContactDataModel::externalsKeys()
{
    static const QStringList keys = {
        QStringLiteral("statusCode"),          QStringLiteral("statusDescription"),
        QStringLiteral("avatar"),              QStringLiteral("gift"),
        QStringLiteral("userbar"),             QStringLiteral("userbarPresent"),
        QStringLiteral("ediscForFriendsEmpty"), QStringLiteral("ediscForFriendsPath"),
        QStringLiteral("ediscForFriendsModificationDate"), QStringLiteral("bilateralAcquaintance"),
        QStringLiteral("sipAudio"),            QStringLiteral("hasBotExtendedStatus"),
        QStringLiteral("gameId"),              QStringLiteral("gameState"),
        QStringLiteral("botWelcomeMessage"),   QStringLiteral("botAutoMessage"),
    };
    return keys;
}

QVariant QXContactDataModel::valueForKey(const QString& key) const
{
    using Reader = QVariant (*)(const QXContactDataModel&);
    // Built once and shared by all contacts: the lambdas capture nothing, so they convert to plain
    // function pointers and get the contact as an argument. Going through the getters gives key
    // readers the same caching, binding and defaults as direct callers.
    static const QHash<QString, Reader> readers = {
        {QStringLiteral("showName"), [](const QXContactDataModel& c) { return QVariant(c.showName()); }},
        {QStringLiteral("firstName"), [](const QXContactDataModel& c) { return QVariant(c.firstName()); }},
        {QStringLiteral("lastName"), [](const QXContactDataModel& c) { return QVariant(c.lastName()); }},
        {QStringLiteral("nickName"), [](const QXContactDataModel& c) { return QVariant(c.nickName()); }},
        {QStringLiteral("homePhone"), [](const QXContactDataModel& c) { return QVariant(c.homePhone()); }},
        {QStringLiteral("mobilePhone"), [](const QXContactDataModel& c) { return QVariant(c.mobilePhone()); }},
        {QStringLiteral("email"), [](const QXContactDataModel& c) { return QVariant(c.email()); }},
        {QStringLiteral("www"), [](const QXContactDataModel& c) { return QVariant(c.www()); }},
        {QStringLiteral("flagFriend"), [](const QXContactDataModel& c) { return QVariant(c.flagFriend()); }},
        {QStringLiteral("flagBlocked"), [](const QXContactDataModel& c) { return QVariant(c.flagBlocked()); }},
        {QStringLiteral("flagFavourite"), [](const QXContactDataModel& c) { return QVariant(c.flagFavourite()); }},
        {QStringLiteral("flagBot"), [](const QXContactDataModel& c) { return QVariant(c.flagBot()); }},
        {QStringLiteral("flagNoArchive"), [](const QXContactDataModel& c) { return QVariant(c.flagNoArchive()); }},
        {QStringLiteral("uinString"), [](const QXContactDataModel& c) { return QVariant(c.uinString()); }},
        {QStringLiteral("avatarVersion"), [](const QXContactDataModel& c) { return QVariant(c.avatarVersion()); }},
        {QStringLiteral("statusCode"), [](const QXContactDataModel& c) { return QVariant(c.statusCode()); }},
        {QStringLiteral("statusDescription"), [](const QXContactDataModel& c) { return QVariant(c.statusDescription()); }},
        {QStringLiteral("avatar"), [](const QXContactDataModel& c) { return QVariant(c.avatar()); }},
        {QStringLiteral("gift"),
         [](const QXContactDataModel& c) { const auto g = c.gift(); return g ? fnd::variantFromObject(g) : QVariant(); }},
        {QStringLiteral("userbar"), [](const QXContactDataModel& c) { return QVariant(c.userbar()); }},
        {QStringLiteral("userbarPresent"), [](const QXContactDataModel& c) { return QVariant(c.userbarPresent()); }},
        {QStringLiteral("ediscForFriendsEmpty"), [](const QXContactDataModel& c) { return QVariant(c.ediscForFriendsEmpty()); }},
        {QStringLiteral("ediscForFriendsPath"), [](const QXContactDataModel& c) { return QVariant(c.ediscForFriendsPath()); }},
        {QStringLiteral("ediscForFriendsModificationDate"),
         [](const QXContactDataModel& c) { return QVariant(c.ediscForFriendsModificationDate()); }},
        {QStringLiteral("bilateralAcquaintance"), [](const QXContactDataModel& c) { return QVariant(c.bilateralAcquaintance()); }},
        {QStringLiteral("sipAudio"), [](const QXContactDataModel& c) { return QVariant(c.sipAudio()); }},
        {QStringLiteral("hasBotExtendedStatus"), [](const QXContactDataModel& c) { return QVariant(c.hasBotExtendedStatus()); }},
        {QStringLiteral("gameId"), [](const QXContactDataModel& c) { return QVariant(c.gameId()); }},
        {QStringLiteral("gameState"), [](const QXContactDataModel& c) { return QVariant(c.gameState()); }},
        {QStringLiteral("botWelcomeMessage"), [](const QXContactDataModel& c) { return QVariant(c.botWelcomeMessage()); }},
        {QStringLiteral("botAutoMessage"), [](const QXContactDataModel& c) { return QVariant(c.botAutoMessage()); }},
    };
    const auto reader = readers.constFind(key);
    if (reader != readers.constEnd())
        return (*reader)(*this);
    // Keys outside the table, such as "uin" and "cid", are left to the base class.
    return Object::valueForKey(key);
}

// Unbinds before the base class prepares the deletion, so that live changes are no longer relayed
// to a contact on its way out.
void QXContactDataModel::prepareForDeletion()
{
    unbindExternals();
    Object::prepareForDeletion();
}

void QXContactDataModel::didAddObserverForKey(const QString& key, fnd::ObservingOptions options)
{
    Object::didAddObserverForKey(key, options);
    // Without this, an observer that never reads the value would hear nothing, because the relay
    // exists only after binding. A contact that has no number yet stays unbound here, and a later
    // live read tries again.
    if (externalsKeys().contains(key))
        bindExternals();
}

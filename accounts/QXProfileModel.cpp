/*
 * Keeps a profile record in step with the dictionaries it is read from and written to. Incoming
 * data passes a version test in setWithDictionary and is then written field by field and
 * relationship by relationship in versionedSetWithDictionary. fillFromTemplate uses the same
 * writer but skips the version test, so it first cuts the template down to what the record lacks.
 * Related records are created, deleted and turned into faults through the record's store context,
 * and much of that work is left out when the record has none.
 */
#include "accounts/QXProfileModel.h"

#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "accounts/QXMessageModel.h"
#include "accounts/QXNotificationModel.h"
#include "accounts/QXProfileManagerModel.h"
#include "accounts/catalog/QXToolboxModuleModel.h"

#include "platform/store/Context.h"

#include <algorithm>

namespace {

const QString kProfileVersion = QStringLiteral("ver");
const QString kProfileLocalVersion = QStringLiteral("local_ver");
const QString kProfileAttributes = QStringLiteral("attributes");
const QString kProfileToolboxModules = QStringLiteral("toolboxModules");
const QString kProfileMessages = QStringLiteral("messages");
const QString kProfileNotifications = QStringLiteral("notifications");

// Plain keys read in their place in versionedSetWithDictionary: JSON key → field.
struct ProfileField {
    const char* json;
    const char* field;
};

constexpr ProfileField kProfileHeadFields[] = {
    {"editable", "editable"},
    {"id", "identifier"},
    {"name", "name"},
};
constexpr ProfileField kProfileTailFields[] = {
    {"status_code", "statusCode"},
    {"status_flags", "statusFlags"},
    {"local_ver", "localVersion"},
    {"qx_id", "qxIdentifier"},
    {"qx_pass", "qxPassword"},
    {"authorized", "authorized"},
    {"email", "email"},
    {"status_description", "statusDescription"},
};

// False and 0 count as values here; just an invalid or null variant and an empty string do not. A
// "status_flags" of 0 is therefore written out, while an "email" of "" is left out.
bool profileHasValue(const QVariant& value)
{
    return value.isValid() && !value.isNull() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

} // namespace

// Both tests are strict, so equal versions change nothing. With version 3 and local version 5
// held, a dictionary of "ver" 3 and "local_ver" 6 is applied through the second branch. One of
// "ver" 4 and "local_ver" 1 is applied through the first, and the local version then drops to 1,
// because "local_ver" is among the fields written.
void QXProfileModel::setWithDictionary(const QVariantMap& dictionary)
{
    QXJSONModel::setWithDictionary(dictionary);
    // A version that is no 64-bit number is as good as none.
    const qint64 served = qxCheckedNumber<qint64>(dictionary.value(kProfileVersion)).value_or(0);
    // Falling back to the record's own local version makes the later "less than" test fail, so a
    // dictionary without a usable "local_ver" can get in by its "ver" alone.
    const qint64 servedLocal = qxCheckedNumber<qint64>(dictionary.value(kProfileLocalVersion)).value_or(localVersion());
    if (qxCheckedNumber<qint64>(version()).value_or(0) < served) {
        setVersion(served);
        versionedSetWithDictionary(dictionary);
    } else if (localVersion() < servedLocal) {
        versionedSetWithDictionary(dictionary);
    }
}

// A key that is absent leaves its field alone, but a key that is present with a null value is
// still written. The toolbox is the exception: its entries go in either case. Callers that want to
// protect held data must therefore leave keys out, as fillFromTemplate does.
void QXProfileModel::versionedSetWithDictionary(const QVariantMap& dictionary)
{
    QXVersionedModel::versionedSetWithDictionary(dictionary);
    for (const ProfileField& f : kProfileHeadFields) {
        if (dictionary.contains(QLatin1String(f.json)))
            setValueForKey(dictionary.value(QLatin1String(f.json)), QLatin1String(f.field));
    }

    // The toolbox is the template's: the old entries go even when the dictionary has none.
    store::Context* context = managedObjectContext();
    // The entries are collected before the relationship is emptied, since afterwards the record no
    // longer leads to them. Emptying it alone would detach them but leave their records in the
    // store, hence the deletion that follows.
    const auto oldEntries = objectsForKey(kProfileToolboxModules);
    setObjectsForKey({}, kProfileToolboxModules);
    if (context) {
        for (const auto& entry : oldEntries)
            context->deleteObject(entry);
    }
    if (dictionary.contains(QStringLiteral("toolbox_modules"))) {
        // The relationship is empty at this point, so no earlier toolbox entry can be matched by
        // its "mid".
        mergeModelsWithEntityNameBySelectorWithArrayByKey(
            kProfileToolboxModules, QStringLiteral("ToolboxModuleModel"),
            [](const QXJSONModel& model) {
                return static_cast<const QXToolboxModuleModel&>(model).moduleIdentifier();
            },
            dictionary.value(QStringLiteral("toolbox_modules")).toList(), QStringLiteral("mid"));
    }

    if (dictionary.contains(kProfileAttributes))
        setAttributesWithEntityNameDictionary(kProfileAttributes, QStringLiteral("ProfileAttribute"),
                                              dictionary.value(kProfileAttributes).toMap());

    // These come after the toolbox and attributes. "local_ver" is among them, so applying a
    // dictionary that carries one replaces the local version, even with a lower number.
    for (const ProfileField& f : kProfileTailFields) {
        if (dictionary.contains(QLatin1String(f.json)))
            setValueForKey(dictionary.value(QLatin1String(f.json)), QLatin1String(f.field));
    }

    if (dictionary.contains(kProfileMessages)) {
        QVariantList entries;
        for (const QVariant& entry : dictionary.value(kProfileMessages).toList()) {
            QVariantMap message = entry.toMap();
            // The merge below matches entries to held messages by "uniqueId", so the identifier is
            // worked out here from the entry's own content and replaces any value the entry came
            // with.
            message.insert(QStringLiteral("uniqueId"), QXMessageModel::uniqueIdentifierForDictionary(message));
            entries.append(message);
        }
        mergeModelsWithEntityNameBySelectorWithArrayByKeyUsingCompareSelector(
            kProfileMessages, QStringLiteral("MessageModel"),
            [](const QXJSONModel& model) {
                return QVariant(static_cast<const QXMessageModel&>(model).uniqueIdentifier());
            },
            entries, QStringLiteral("uniqueId"), &QXMessageModel::compareUniqueIdentifiers);
    }

    if (dictionary.contains(QStringLiteral("last_message")) && context) {
        auto last = lastMessage();
        // A held last message is updated in place and a new record is made just for a profile that
        // has none. The new record joins the profile before it is filled.
        if (!last) {
            last = context->insertNewObjectForEntityForNameAs<QXMessageModel>(QStringLiteral("MessageModel"));
            setObjectForKey(last, QStringLiteral("lastMessage"));
        }
        if (last)
            last->setWithDictionary(dictionary.value(QStringLiteral("last_message")).toMap());
    }

    if (dictionary.contains(kProfileNotifications)) {
        mergeModelsWithEntityNameBySelectorWithArrayByKey(
            kProfileNotifications, QStringLiteral("NotificationModel"),
            [](const QXJSONModel& model) { return model.valueForKey(QStringLiteral("url")); },
            dictionary.value(kProfileNotifications).toList(), QStringLiteral("url"));
    }
}

QVariantMap QXProfileModel::proxyForJsonWithDetailLevel(int level) const
{
    QVariantMap proxy = QXVersionedModel::proxyForJsonWithDetailLevel(level);
    proxy.insert(QStringLiteral("editable"), editable());
    proxy.insert(QStringLiteral("id"), identifier());
    proxy.insert(QStringLiteral("name"), name());
    proxy.insert(kProfileAttributes, proxyForJsonWithAttributes(kProfileAttributes));
    // Every level other than the local one ends here, so local state, messages and notifications
    // stay out of those dictionaries.
    if (level != kLocalDetailLevel)
        return proxy;

    proxy.insert(kProfileLocalVersion, localVersion());
    for (const auto& [json, field] : {std::pair{"qx_id", "qxIdentifier"}, {"authorized", "authorized"},
                                      {"email", "email"}, {"status_description", "statusDescription"},
                                      {"status_flags", "statusFlags"}}) {
        const QVariant value = valueForKey(QLatin1String(field));
        if (profileHasValue(value))
            proxy.insert(QLatin1String(json), value);
    }
    // Unlike the fields in the loop above, the status code goes in without the value test, so the
    // key is there even when nothing is stored.
    proxy.insert(QStringLiteral("status_code"), valueForKey(QStringLiteral("statusCode")));

    const auto stored = messages();
    proxy.insert(kProfileMessages, proxyForJsonWithModelsWithDetailLevel(
                                       std::vector<ModelPtr>(stored.begin(), stored.end()), level));
    if (const auto last = lastMessage())
        proxy.insert(QStringLiteral("last_message"), last->proxyForJsonWithDetailLevel(level));
    const auto kept = notifications();
    proxy.insert(kProfileNotifications, proxyForJsonWithModelsWithDetailLevel(
                                            std::vector<ModelPtr>(kept.begin(), kept.end()), level));
    return proxy;
}

std::shared_ptr<QXProfileManagerModel> QXProfileModel::manager() const
{
    return objectForKeyAs<QXProfileManagerModel>(QStringLiteral("manager"));
}

std::vector<std::shared_ptr<QXToolboxModuleModel>> QXProfileModel::toolboxModules() const
{
    return objectsForKeyAs<QXToolboxModuleModel>(kProfileToolboxModules);
}

std::vector<std::shared_ptr<QXMessageModel>> QXProfileModel::messages() const
{
    return objectsForKeyAs<QXMessageModel>(kProfileMessages);
}

std::shared_ptr<QXMessageModel> QXProfileModel::lastMessage() const
{
    return objectForKeyAs<QXMessageModel>(QStringLiteral("lastMessage"));
}

std::vector<std::shared_ptr<QXNotificationModel>> QXProfileModel::notifications() const
{
    return objectsForKeyAs<QXNotificationModel>(kProfileNotifications);
}

QVariant QXProfileModel::attributeValueForName(const QString& name) const
{
    return QXJSONModel::attributeValueForName(kProfileAttributes, name);
}

void QXProfileModel::setAttributeValueForName(const QVariant& value, const QString& name)
{
    setAttributeWithEntityNameValueForName(kProfileAttributes, QStringLiteral("ProfileAttribute"), value, name);
}

void QXProfileModel::removeAttributeValueForName(const QString& name)
{
    QXJSONModel::removeAttributeValueForName(kProfileAttributes, name);
}

bool QXProfileModel::hasChanges() const
{
    // The qualified name matters: a plain hasChanges() would call this method again without end.
    if (store::Object::hasChanges())
        return true;
    // Message and notification records are not looked at, so an edit inside one of them does not
    // by itself make the profile count as changed.
    for (const QString& key : {kProfileAttributes, kProfileToolboxModules, QStringLiteral("activeBundles")}) {
        for (const auto& child : objectsForKey(key)) {
            if (child->hasChanges())
                return true;
        }
    }
    return false;
}

// Raising the number by one, say from 4 to 5, makes a dictionary written earlier with "local_ver"
// 4 too old for the local branch of setWithDictionary.
void QXProfileModel::updateLocalVersion()
{
    setValueForKey(localVersion() + 1, QStringLiteral("localVersion"));
}

void QXProfileModel::forceFault()
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    // The related records are reached through this record's relationships, so they are refreshed
    // first, while the record still holds them; the record itself comes last.
    for (const QString& key : {kProfileToolboxModules, QStringLiteral("activeBundles")}) {
        for (const auto& child : objectsForKey(key))
            context->refreshObjectMergeChanges(child, false);
    }
    context->refreshObjectMergeChanges(shared_from_this(), false);
}

// The map is taken by value, so the keys are removed from a copy and the caller's template keeps
// them.
QVariantMap QXProfileModel::templateWithoutIdentity(QVariantMap profileTemplate)
{
    for (const char* key : {"id", "qx_id", "qx_pass", "authorized"})
        profileTemplate.remove(QLatin1String(key));
    return profileTemplate;
}

// Collects in a second map what the record lacks and hands that to versionedSetWithDictionary,
// going round the version test. Since that method overwrites whatever it is given, each key put in
// the map must first be checked against the held data. "ver" is never copied, so the template's
// version does not reach the map. Messages and notifications are added separately at the end.
void QXProfileModel::fillFromTemplate(const QVariantMap& profileTemplate)
{
    const QVariantMap offered = templateWithoutIdentity(profileTemplate);
    QVariantMap missing;
    const auto offerEmptyFields = [&](const auto& fields) {
        for (const ProfileField& f : fields) {
            const QString json = QLatin1String(f.json);
            // A stored empty text counts as held: the user may have cleared it.
            const QVariant stored = valueForKey(QLatin1String(f.field));
            // The two sides are judged differently. An empty offered text is worth nothing, while
            // an empty stored text is kept: a stored name of "" stays when the template offers
            // "Guest", but a name that was never set becomes "Guest".
            if (profileHasValue(offered.value(json)) && (!stored.isValid() || stored.isNull()))
                missing.insert(json, offered.value(json));
        }
    };
    offerEmptyFields(kProfileHeadFields);
    offerEmptyFields(kProfileTailFields);
    // When the template has no toolbox, the key stays out of the map and
    // versionedSetWithDictionary then leaves the profile with an empty toolbox.
    if (offered.contains(QStringLiteral("toolbox_modules")))
        missing.insert(QStringLiteral("toolbox_modules"), offered.value(QStringLiteral("toolbox_modules")));

    // Attributes: the held ones as they are, with the names the profile lacks added.
    const QVariantMap held = proxyForJsonWithAttributes(kProfileAttributes);
    // With "age" 30 held and "age" 20 and "city" offered, the result is "age" 30 plus the offered
    // "city".
    QVariantMap attributes = held;
    const QVariantMap offeredAttributes = offered.value(kProfileAttributes).toMap();
    for (auto it = offeredAttributes.cbegin(); it != offeredAttributes.cend(); ++it) {
        if (!attributes.contains(it.key()))
            attributes.insert(it.key(), it.value());
    }
    // Names are only ever added to the copy, so a different size is enough to tell that something
    // new came in. With nothing new, the attributes are not written at all.
    if (attributes.size() != held.size())
        missing.insert(kProfileAttributes, attributes);
    // The test for a held message is needed because versionedSetWithDictionary would otherwise
    // update that message from the template.
    if (offered.contains(QStringLiteral("last_message")) && !lastMessage())
        missing.insert(QStringLiteral("last_message"), offered.value(QStringLiteral("last_message")));

    // The map has no messages or notifications, so the two merges in there do not run and the held
    // records are not touched by them.
    versionedSetWithDictionary(missing);

    // Messages and notifications the profile does not hold are added; held ones stay untouched.
    QVariantList newMessages;
    const auto stored = messages();
    for (const QVariant& entry : offered.value(kProfileMessages).toList()) {
        QVariantMap message = entry.toMap();
        const QVariant key = QXMessageModel::uniqueIdentifierForDictionary(message);
        // This uses the same comparison as the merge in versionedSetWithDictionary, so both agree
        // on which messages are the same. Identifiers that cannot be ordered against each other
        // count as different.
        const bool isHeld = std::any_of(stored.begin(), stored.end(), [&key](const auto& record) {
            return QXMessageModel::compareUniqueIdentifiers(record->uniqueIdentifier(), key)
                == QPartialOrdering::Equivalent;
        });
        if (!isHeld) {
            message.insert(QStringLiteral("uniqueId"), key);
            newMessages.append(message);
        }
    }
    addNewModels(kProfileMessages, QStringLiteral("MessageModel"), newMessages);

    QVariantList newNotifications;
    const auto kept = notifications();
    for (const QVariant& entry : offered.value(kProfileNotifications).toList()) {
        const QVariant url = entry.toMap().value(QStringLiteral("url"));
        const bool isHeld = std::any_of(kept.begin(), kept.end(), [&url](const auto& record) {
            return record->valueForKey(QStringLiteral("url")) == url;
        });
        if (!isHeld)
            newNotifications.append(entry);
    }
    addNewModels(kProfileNotifications, QStringLiteral("NotificationModel"), newNotifications);
}

// Does nothing for a record outside a context, as there is nowhere to create the new ones. Callers
// must have dropped the entries already held, since no check for duplicates is made here.
void QXProfileModel::addNewModels(const QString& relationshipKey, const QString& entityName, const QVariantList& entries)
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    for (const QVariant& entry : entries) {
        const auto model = std::dynamic_pointer_cast<QXJSONModel>(context->insertNewObjectForEntityForName(entityName));
        if (!model)
            continue;
        // The new record joins the profile before it is filled, the same order as for the last
        // message.
        addObjectForKey(model, relationshipKey);
        model->setWithDictionary(entry.toMap());
    }
}

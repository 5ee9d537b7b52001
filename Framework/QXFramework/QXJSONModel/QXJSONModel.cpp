/*
 * Moves stored models to and from JSON. Incoming text is parsed to a dictionary and handed to the
 * virtual setWithDictionary(); outgoing text comes from the virtual proxyForJsonWithDetailLevel(),
 * so subclasses decide the contents both ways. Related models are matched by key through
 * QXJSONMerge, while simple name and value entities, used for attributes and localized strings,
 * are matched by bringEntitiesInLine(). Creating entities needs a managed object context; without
 * one the merges return with nothing changed.
 */
#include "Framework/QXFramework/QXJSONModel/QXJSONModel.h"

#include "platform/foundation/Language.h"
#include "platform/foundation/Log.h"
#include "platform/store/Context.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kModelAttributeName = QStringLiteral("name");
const QString kModelAttributeValue = QStringLiteral("value");
const QString kModelLocaleIdentifier = QStringLiteral("localeIdentifier");
const QString kModelLocalizedString = QStringLiteral("string");

QString modelJsonText(const QVariantMap& proxy)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject::fromVariantMap(proxy)).toJson(QJsonDocument::Compact));
}

} // namespace

QString QXJSONModel::platformKey()
{
    return QStringLiteral("iphone");
}

// Text that cannot be parsed, or whose top level is not an object (an array, for instance), is
// logged and leaves the model as it was.
void QXJSONModel::setWithJSON(QByteArrayView json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcQX) << "JSON model: unreadable JSON:" << error.errorString();
        return;
    }
    if (!document.isObject()) {
        qCWarning(lcQX) << "JSON model: the JSON is not an object";
        return;
    }
    setWithDictionary(document.object().toVariantMap());
}

// The base takes nothing from the dictionary, so an override may call it before or after its own
// work.
void QXJSONModel::setWithDictionary(const QVariantMap&)
{
}

// Starts the map that overrides extend: each calls its base first and inserts its own keys into
// the result.
QVariantMap QXJSONModel::proxyForJsonWithDetailLevel(int) const
{
    return {};
}

QString QXJSONModel::serverJson() const
{
    return modelJsonText(proxyForJsonWithDetailLevel(kServerDetailLevel));
}

QString QXJSONModel::localJson() const
{
    return modelJsonText(proxyForJsonWithDetailLevel(kLocalDetailLevel));
}

// Keeps the order of the models. The pointers are followed unchecked, so none may be null.
QVariantList QXJSONModel::proxyForJsonWithModelsWithDetailLevel(const std::vector<ModelPtr>& models,
                                                                int level)
{
    QVariantList proxies;
    proxies.reserve(qsizetype(models.size()));
    for (const ModelPtr& model : models)
        proxies.append(model->proxyForJsonWithDetailLevel(level));
    return proxies;
}

// The general merge behind the shorter forms below. It supplies the three actions for QXJSONMerge:
// insert creates an entity and fills it, update refills the matched model, and remove deletes from
// the context. The lambdas capture arguments and locals by reference, which holds because run()
// finishes before this method returns.
void QXJSONModel::mergeModelsArrayWithEntityNameBySelectorWithArrayByKeyUsingCompareSelectorOnNewTargetSelector(
    const std::vector<ModelPtr>& models, const QString& entityName, const KeyFunction& key,
    const QVariantList& array, const QString& dictionaryKey, const CompareFunction& compare,
    const NewModelFunction& onNew)
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    QXJSONMerge<ModelPtr> merge;
    merge.keyOf = [&](const ModelPtr& model) { return key(*model); };
    merge.dictionaryKey = dictionaryKey;
    // An empty function would throw when called, so a missing comparison falls back to the default
    // order.
    merge.compare = compare ? compare : CompareFunction(qxCompareJSONKeys);
    merge.insert = [&](const QVariantMap& dictionary) {
        store::ObjectPtr inserted = context->insertNewObjectForEntityForName(entityName);
        auto model = std::dynamic_pointer_cast<QXJSONModel>(inserted);
        if (!model) {
            // An entity that cannot take JSON would stay behind empty.
            qCWarning(lcQX) << "JSON merge: entity" << entityName << "is not a JSON model";
            if (inserted)
                context->deleteObject(inserted);
            return;
        }
        // Runs before the dictionary is applied, so a model is already linked to its owner when
        // its setWithDictionary() runs.
        if (onNew)
            onNew(model);
        model->setWithDictionary(dictionary);
    };
    merge.update = [](const ModelPtr& model, const QVariantMap& dictionary) {
        model->setWithDictionary(dictionary);
    };
    merge.remove = [&](const ModelPtr& model) { context->deleteObject(model); };
    // Models 1, 2 and 4 against dictionaries 2 and 3: 4 is removed, 3 inserted, 2 updated and 1
    // removed, which leaves 2 and 3.
    merge.run(models, array);
}

// Passes no callback for new models, so they are created in the context but not added to a
// relationship here.
void QXJSONModel::mergeModelsArrayWithEntityNameBySelectorWithArrayByKey(
    const std::vector<ModelPtr>& models, const QString& entityName, const KeyFunction& key,
    const QVariantList& array, const QString& dictionaryKey)
{
    mergeModelsArrayWithEntityNameBySelectorWithArrayByKeyUsingCompareSelectorOnNewTargetSelector(
        models, entityName, key, array, dictionaryKey, qxCompareJSONKeys, nullptr);
}

void QXJSONModel::mergeModelsWithEntityNameBySelectorWithArrayByKeyUsingCompareSelector(
    const QString& relationshipKey, const QString& entityName, const KeyFunction& key,
    const QVariantList& array, const QString& dictionaryKey, const CompareFunction& compare)
{
    // The models to match are those in the relationship now, and the callback adds each new one to
    // it. An object of the same entity outside the relationship is not considered, so its key can
    // be inserted a second time.
    mergeModelsArrayWithEntityNameBySelectorWithArrayByKeyUsingCompareSelectorOnNewTargetSelector(
        objectsForKeyAs<QXJSONModel>(relationshipKey), entityName, key, array, dictionaryKey,
        compare, [&](const ModelPtr& model) { addObjectForKey(model, relationshipKey); });
}

void QXJSONModel::mergeModelsWithEntityNameBySelectorWithArrayByKey(const QString& relationshipKey,
                                                                    const QString& entityName,
                                                                    const KeyFunction& key,
                                                                    const QVariantList& array,
                                                                    const QString& dictionaryKey)
{
    mergeModelsWithEntityNameBySelectorWithArrayByKeyUsingCompareSelector(
        relationshipKey, entityName, key, array, dictionaryKey, qxCompareJSONKeys);
}

// Makes the related entities mirror the dictionary, one entity for each name. With "en" and "de"
// stored and "en" and "fr" given, "en" gets the new value, "de" is deleted and "fr" is created. An
// empty dictionary therefore deletes them all.
void QXJSONModel::bringEntitiesInLine(const QString& relationshipKey, const QString& entityName,
                                      const QString& nameKey, const QString& valueKey,
                                      const QVariantMap& dictionary)
{
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    // A working copy from which matched names are struck off. What is left at the end has no
    // entity yet, and a second entity with a name already struck off counts as stale.
    QVariantMap remaining = dictionary;
    std::vector<store::ObjectPtr> stale;
    for (const store::ObjectPtr& entity : objectsForKey(relationshipKey)) {
        const QString name = entity->stringForKey(nameKey);
        const auto found = remaining.constFind(name);
        if (found != remaining.constEnd()) {
            // The value must be read before the erase, which invalidates the iterator.
            entity->setValueForKey(*found, valueKey);
            remaining.erase(found);
        } else {
            stale.push_back(entity);
        }
    }
    for (const store::ObjectPtr& entity : stale)
        context->deleteObject(entity);
    for (auto it = remaining.constBegin(); it != remaining.constEnd(); ++it) {
        store::ObjectPtr entity = context->insertNewObjectForEntityForName(entityName);
        // A failed insert skips this name; the remaining ones are still created.
        if (!entity)
            continue;
        entity->setValueForKey(it.key(), nameKey);
        entity->setValueForKey(it.value(), valueKey);
        addObjectForKey(entity, relationshipKey);
    }
}

// The reverse of bringEntitiesInLine(). If two entities share a name, the one visited later
// replaces the earlier value.
QVariantMap QXJSONModel::proxyForEntities(const QString& relationshipKey, const QString& nameKey,
                                          const QString& valueKey) const
{
    QVariantMap proxy;
    for (const store::ObjectPtr& entity : objectsForKey(relationshipKey))
        proxy.insert(entity->stringForKey(nameKey), entity->valueForKey(valueKey));
    return proxy;
}

// Replaces the whole set: an attribute whose name is not in the dictionary is deleted. To change a
// single one, use setAttributeWithEntityNameValueForName().
void QXJSONModel::setAttributesWithEntityNameDictionary(const QString& relationshipKey,
                                                        const QString& entityName,
                                                        const QVariantMap& dictionary)
{
    bringEntitiesInLine(relationshipKey, entityName, kModelAttributeName, kModelAttributeValue,
                        dictionary);
}

QVariantMap QXJSONModel::proxyForJsonWithAttributes(const QString& relationshipKey) const
{
    return proxyForEntities(relationshipKey, kModelAttributeName, kModelAttributeValue);
}

// Returns the value of the first entity with the name, or an invalid QVariant when none has it.
QVariant QXJSONModel::attributeValueForName(const QString& relationshipKey,
                                            const QString& name) const
{
    for (const store::ObjectPtr& entity : objectsForKey(relationshipKey)) {
        if (entity->stringForKey(kModelAttributeName) == name)
            return entity->valueForKey(kModelAttributeValue);
    }
    return {};
}

// Changes the first attribute with the name in place and creates one if none is found. Changing
// does not ask for this model's context, but creating does: without it a new attribute is dropped
// silently.
void QXJSONModel::setAttributeWithEntityNameValueForName(const QString& relationshipKey,
                                                         const QString& entityName,
                                                         const QVariant& value,
                                                         const QString& name)
{
    for (const store::ObjectPtr& entity : objectsForKey(relationshipKey)) {
        if (entity->stringForKey(kModelAttributeName) == name) {
            entity->setValueForKey(value, kModelAttributeValue);
            return;
        }
    }
    store::Context* context = managedObjectContext();
    if (!context)
        return;
    store::ObjectPtr entity = context->insertNewObjectForEntityForName(entityName);
    if (!entity)
        return;
    entity->setValueForKey(name, kModelAttributeName);
    addObjectForKey(entity, relationshipKey);
    entity->setValueForKey(value, kModelAttributeValue);
}

// Goes on after a match, so duplicates of the name are removed as well. An entity that has no
// context is left alone.
void QXJSONModel::removeAttributeValueForName(const QString& relationshipKey, const QString& name)
{
    for (const store::ObjectPtr& entity : objectsForKey(relationshipKey)) {
        if (entity->stringForKey(kModelAttributeName) == name) {
            if (store::Context* context = entity->managedObjectContext())
                context->deleteObject(entity);
        }
    }
}

// Uses the same matching as the attributes, with the locale identifier as the name and the string
// as the value, so locales not in the dictionary are deleted.
void QXJSONModel::setLocalizedStringsWithEntityNameDictionary(const QString& relationshipKey,
                                                              const QString& entityName,
                                                              const QVariantMap& dictionary)
{
    bringEntitiesInLine(relationshipKey, entityName, kModelLocaleIdentifier, kModelLocalizedString,
                        dictionary);
}

QVariantMap QXJSONModel::proxyForJsonWithLocalizedStrings(const QString& relationshipKey) const
{
    return proxyForEntities(relationshipKey, kModelLocaleIdentifier, kModelLocalizedString);
}

// Looks for an exact match of the identifier, so "en" does not find "en_GB". Without a match it
// falls back to the first entity, whatever its locale: with just "de" stored, asking for "fr"
// returns the German string. With no entities the result is a null string.
QString QXJSONModel::localizedStringWithLocaleIdentifier(const QString& relationshipKey,
                                                         const QString& localeIdentifier) const
{
    const std::vector<store::ObjectPtr> entities = objectsForKey(relationshipKey);
    for (const store::ObjectPtr& entity : entities) {
        if (entity->stringForKey(kModelLocaleIdentifier) == localeIdentifier)
            return entity->stringForKey(kModelLocalizedString);
    }
    return entities.empty() ? QString() : entities.front()->stringForKey(kModelLocalizedString);
}

// The language code is asked for on each call, and the fallback to the first stored string applies
// here too.
QString QXJSONModel::localizedStringWithDefaultLocale(const QString& relationshipKey) const
{
    return localizedStringWithLocaleIdentifier(relationshipKey, fnd::applicationLanguageCode());
}

#pragma once

#include "Framework/QXFramework/QXJSONModel/QXJSONMerge.h"
#include "platform/store/Object.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

// The base of the stored objects that are filled from JSON answers and written back as JSON.
// A subclass reads its keys in setWithDictionary (calling the base first) and adds its keys
// in proxyForJsonWithDetailLevel (level 0: the server form, 1: the local form).
//
// Besides the two hooks it merges stored models with a JSON array by key, and keeps named
// attributes and per-language texts as child entities of a to-many relationship of the
// receiver (entities with "name"/"value", or "localeIdentifier"/"string").
class QXJSONModel : public store::Object {
public:
    using ModelPtr = std::shared_ptr<QXJSONModel>;
    using KeyFunction = std::function<QVariant(const QXJSONModel&)>;
    using CompareFunction = std::function<QPartialOrdering(const QVariant&, const QVariant&)>;
    using NewModelFunction = std::function<void(const ModelPtr&)>;

    static constexpr int kServerDetailLevel = 0;
    static constexpr int kLocalDetailLevel = 1;

    // The key under which catalog JSON holds this platform's entries: "iphone".
    static QString platformKey();

    // Parses the text; a text that is not a JSON object changes nothing.
    void setWithJSON(QByteArrayView json);
    virtual void setWithDictionary(const QVariantMap& dictionary);
    virtual QVariantMap proxyForJsonWithDetailLevel(int level) const;
    QString serverJson() const;
    QString localJson() const;
    static QVariantList proxyForJsonWithModelsWithDetailLevel(const std::vector<ModelPtr>& models,
                                                              int level);

    // ---- Merging stored models with JSON dictionaries matched by key ----
    // `models` against `array`: a dictionary whose `dictionaryKey` value no model's `key` has
    // becomes a new entity `entityName` in the receiver's context (handed to `onNew`, then
    // filled by setWithDictionary); a matching model takes the dictionary; a model no
    // dictionary matches is deleted from the context.
    void mergeModelsArrayWithEntityNameBySelectorWithArrayByKeyUsingCompareSelectorOnNewTargetSelector(
        const std::vector<ModelPtr>& models, const QString& entityName, const KeyFunction& key,
        const QVariantList& array, const QString& dictionaryKey, const CompareFunction& compare,
        const NewModelFunction& onNew);
    void mergeModelsArrayWithEntityNameBySelectorWithArrayByKey(
        const std::vector<ModelPtr>& models, const QString& entityName, const KeyFunction& key,
        const QVariantList& array, const QString& dictionaryKey);
    // The same over the receiver's to-many relationship `relationshipKey`: its objects are the
    // models, and every new model joins it.
    void mergeModelsWithEntityNameBySelectorWithArrayByKeyUsingCompareSelector(
        const QString& relationshipKey, const QString& entityName, const KeyFunction& key,
        const QVariantList& array, const QString& dictionaryKey, const CompareFunction& compare);
    void mergeModelsWithEntityNameBySelectorWithArrayByKey(const QString& relationshipKey,
                                                           const QString& entityName,
                                                           const KeyFunction& key,
                                                           const QVariantList& array,
                                                           const QString& dictionaryKey);

    // ---- Named attributes kept in the receiver's to-many relationship `relationshipKey` ----
    // Brings the set in line with `dictionary` (name → value): matching entities take the new
    // value, the others are deleted, the missing names become new `entityName` entities.
    void setAttributesWithEntityNameDictionary(const QString& relationshipKey,
                                               const QString& entityName,
                                               const QVariantMap& dictionary);
    QVariantMap proxyForJsonWithAttributes(const QString& relationshipKey) const;
    // The value of the first entity of that name; invalid when there is none.
    QVariant attributeValueForName(const QString& relationshipKey, const QString& name) const;
    void setAttributeWithEntityNameValueForName(const QString& relationshipKey,
                                                const QString& entityName, const QVariant& value,
                                                const QString& name);
    void removeAttributeValueForName(const QString& relationshipKey, const QString& name);

    // ---- Per-language texts kept in the receiver's to-many relationship `relationshipKey` ----
    void setLocalizedStringsWithEntityNameDictionary(const QString& relationshipKey,
                                                     const QString& entityName,
                                                     const QVariantMap& dictionary);
    QVariantMap proxyForJsonWithLocalizedStrings(const QString& relationshipKey) const;
    // The text for the locale, else the text of any entity; null for an empty set.
    QString localizedStringWithLocaleIdentifier(const QString& relationshipKey,
                                                const QString& localeIdentifier) const;
    // The same in the client's own language (fnd::applicationLanguageCode), whatever the system's.
    QString localizedStringWithDefaultLocale(const QString& relationshipKey) const;

private:
    void bringEntitiesInLine(const QString& relationshipKey, const QString& entityName,
                             const QString& nameKey, const QString& valueKey,
                             const QVariantMap& dictionary);
    QVariantMap proxyForEntities(const QString& relationshipKey, const QString& nameKey,
                                 const QString& valueKey) const;
};

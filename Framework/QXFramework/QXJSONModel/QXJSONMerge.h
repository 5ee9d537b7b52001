#pragma once

#include <QPartialOrdering>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <vector>

// The order the JSON merges use when the caller gives none: numbers by value, texts by their
// characters (case-sensitive), and between kinds null < number < text < anything else, so
// that any two keys compare and sorting stays well defined whatever a server sends.
QPartialOrdering qxCompareJSONKeys(const QVariant& left, const QVariant& right);

// Brings a set of stored models in line with an array of JSON dictionaries matched by key.
// Both sides are sorted by key and walked from the greatest key down:
//   - a dictionary whose key no model has becomes a new model (`insert`),
//   - a model with the dictionary's key takes that dictionary (`update`),
//   - a model whose key no dictionary has is deleted (`remove`).
// Every step consumes at least one model or dictionary. Of two models sharing a key, one is
// updated and the other deleted. An element of `dictionaries` that is not a dictionary is
// taken as an empty one (no key).
template <class Model>
struct QXJSONMerge {
    using KeyOf = std::function<QVariant(const Model&)>;
    using Compare = std::function<QPartialOrdering(const QVariant&, const QVariant&)>;

    KeyOf keyOf;
    QString dictionaryKey;
    Compare compare = qxCompareJSONKeys;
    std::function<void(const QVariantMap&)> insert;
    std::function<void(const Model&, const QVariantMap&)> update;
    std::function<void(const Model&)> remove;

    void run(const std::vector<Model>& models, const QVariantList& dictionaries) const
    {
        struct KeyedModel {
            QVariant key;
            const Model* model;
        };
        struct KeyedDictionary {
            QVariant key;
            QVariantMap dictionary;
        };
        std::vector<KeyedModel> sortedModels;
        sortedModels.reserve(models.size());
        for (const Model& model : models)
            sortedModels.push_back({keyOf(model), &model});
        std::vector<KeyedDictionary> sortedDictionaries;
        sortedDictionaries.reserve(std::size_t(dictionaries.size()));
        for (const QVariant& entry : dictionaries) {
            QVariantMap dictionary = entry.toMap();
            QVariant key = dictionary.value(dictionaryKey);
            sortedDictionaries.push_back({std::move(key), std::move(dictionary)});
        }
        // A stable sort stays within bounds even with a comparison that is not a strict order.
        std::stable_sort(sortedModels.begin(), sortedModels.end(),
                         [&](const KeyedModel& a, const KeyedModel& b) {
                             return compare(a.key, b.key) == QPartialOrdering::Less;
                         });
        std::stable_sort(sortedDictionaries.begin(), sortedDictionaries.end(),
                         [&](const KeyedDictionary& a, const KeyedDictionary& b) {
                             return compare(a.key, b.key) == QPartialOrdering::Less;
                         });

        while (!sortedModels.empty() || !sortedDictionaries.empty()) {
            if (sortedModels.empty()) {
                insert(sortedDictionaries.back().dictionary);
                sortedDictionaries.pop_back();
                continue;
            }
            if (sortedDictionaries.empty()) {
                remove(*sortedModels.back().model);
                sortedModels.pop_back();
                continue;
            }
            const KeyedModel& m = sortedModels.back();
            const KeyedDictionary& d = sortedDictionaries.back();
            const QPartialOrdering c = compare(m.key, d.key);
            if (c == QPartialOrdering::Less) {
                insert(d.dictionary);
                sortedDictionaries.pop_back();
            } else if (c == QPartialOrdering::Equivalent) {
                update(*m.model, d.dictionary);
                sortedModels.pop_back();
                sortedDictionaries.pop_back();
            } else {
                remove(*m.model);
                sortedModels.pop_back();
            }
        }
    }
};

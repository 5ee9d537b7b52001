#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The elements of one search answer ("result" → "conversations", then "result" →
// "attachments"), read once and found by the fields that name them: a list of any length is
// matched against one answer without walking the answer for each of its entries.
class QXArchiveSearchHits {
public:
    // `keyFields`: the fields of an element that name it, in the order of the values asked for.
    QXArchiveSearchHits(const QJsonValue& answer, QStringList keyFields);

    // The first element whose key fields hold the listed values, each the same text, or the
    // same number when the answer writes it as a number; none without one.
    std::optional<QJsonObject> elementFor(const QVariantList& listed) const;

private:
    QStringList keyFields_;
    QList<QJsonObject> elements_;
    // The key text of each element's fields → the first element's position.
    QHash<QString, qsizetype> firstByKey_;
};

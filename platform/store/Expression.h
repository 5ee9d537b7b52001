#pragma once

#include "platform/store/ObjectID.h"
#include "platform/store/TextFolding.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>
#include <vector>

namespace store {

class Object;
class Predicate;

// One side of a comparison in a fetch predicate: a key path of the fetched entity (through
// to-one relationships: "activeOrLatest.active"), a constant (a value, an object, a list of
// values or objects), the evaluated object itself (SELF, or the variable of a subquery), the
// number of members of a to-many relationship ("interlocutors.@count"), the length of a text
// ("conferenceId.length"), or the number of members of a to-many relationship that satisfy a
// predicate (SUBQUERY(interlocutors, $x, …).@count).
class Expression {
public:
    enum class Kind { KeyPath, Constant, EvaluatedObject, Count, Length, SubqueryCount };

    Expression() = default; // nil

    static Expression keyPath(const QString& path);
    // A QVariant holding an object (fnd::variantFromObject) is taken as that object; a QVariantList
    // as a list (of objects when its members are objects).
    static Expression constant(const QVariant& value);
    static Expression object(const std::shared_ptr<Object>& object);
    static Expression object(const ObjectID& id);
    static Expression objects(const std::vector<std::shared_ptr<Object>>& objects);
    static Expression objects(const std::vector<ObjectID>& ids);
    static Expression evaluatedObject();
    // The members of `collectionKeyPath` (a to-many relationship) for which `predicate` holds,
    // counted. Inside `predicate` key paths are the member's, and evaluatedObject() is the member.
    static Expression subqueryCount(const QString& collectionKeyPath, const Predicate& predicate);

    // Any value a comparison may be written with: an Expression, an object, an ObjectID, a
    // vector of either, nullptr (nil), or anything a QVariant is made from.
    template <class V>
    static Expression from(const V& value);

    Expression count() const;  // "<key path>.@count"
    Expression length() const; // "<key path>.length"

    Kind kind() const;
    const QString& keyPathText() const;   // KeyPath; the key path of Count / Length / SubqueryCount
    const QVariant& constantValue() const; // Constant (plain values; objects are in objectIDs)
    bool isObjectConstant() const;          // Constant made of objects
    bool isListConstant() const;            // Constant that is a list (of values or objects)
    const std::vector<ObjectID>& objectIDs() const;
    const Predicate& subpredicate() const; // SubqueryCount
    QString description() const;

private:
    struct Node;
    explicit Expression(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

inline Expression key(const QString& path)
{
    return Expression::keyPath(path);
}

} // namespace store

/*
 * Builds the operands of fetch predicates as handles to shared, read-only nodes. The static
 * builders and count() and length() fill a new Node and hand it over as const, so copies of an
 * Expression can share it without one changing another. A default Expression has no node; the
 * accessors then answer with fixed empty values and the kind Constant, which makes it read as nil.
 * The fetch compiler reads the operands back through kind() and the accessors, and description()
 * writes them out as text.
 */
#include "platform/store/Expression.h"

#include "platform/store/Object.h"
#include "platform/store/Predicate.h"

#include "platform/foundation/KeyValueCoding.h"

namespace store {

// The kind tells which fields count: keyPath for KeyPath, Count, Length and SubqueryCount,
// predicate for SubqueryCount alone. A constant keeps objects in ids and plain values in value.
// isObject tells the two apart, since an empty ids may also be an empty list of objects.
struct Expression::Node {
    Kind kind = Kind::Constant;
    QString keyPath;
    QVariant value;
    bool isObject = false;
    bool isList = false;
    std::vector<ObjectID> ids;
    Predicate predicate;
};

namespace {

// Reduces a variant to an object ID when it holds an Object or an ObjectID. The answer is in
// isObject, because a default ID is returned when the variant holds neither.
ObjectID idFromVariant(const QVariant& v, bool* isObject)
{
    if (auto object = fnd::objectFromVariant<Object>(v)) {
        *isObject = true;
        return object->objectID();
    }
    if (v.metaType() == QMetaType::fromType<ObjectID>()) {
        *isObject = true;
        return v.value<ObjectID>();
    }
    *isObject = false;
    return {};
}

// The accessors return references, so an expression without a node needs lasting objects to refer
// to.
const QVariant kNullVariant;
const std::vector<ObjectID> kNoIDs;
const Predicate kNoPredicate;

} // namespace

Expression Expression::keyPath(const QString& path)
{
    auto node = std::make_shared<Node>();
    // The 7 characters of ".@count" are cut off, so "interlocutors.@count" becomes Kind::Count on
    // "interlocutors". A ".length" ending stays in the path and is resolved by the fetch compiler.
    if (path.endsWith(QLatin1String(".@count"))) {
        node->kind = Kind::Count;
        node->keyPath = path.chopped(7);
    } else {
        node->kind = Kind::KeyPath;
        node->keyPath = path;
    }
    return Expression(std::move(node));
}

Expression Expression::constant(const QVariant& value)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Constant;
    bool isObject = false;
    ObjectID id = idFromVariant(value, &isObject);
    if (isObject) {
        node->isObject = true;
        node->ids.push_back(id);
        return Expression(std::move(node));
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        node->isList = true;
        const QVariantList list = value.toList();
        std::vector<ObjectID> ids;
        // A single member that is no object makes the whole list a list of plain values, and an
        // empty list counts as one too. Both keep their original variants in value.
        bool allObjects = !list.isEmpty();
        for (const QVariant& member : list) {
            bool memberIsObject = false;
            ObjectID memberId = idFromVariant(member, &memberIsObject);
            if (!memberIsObject) {
                allObjects = false;
                break;
            }
            ids.push_back(memberId);
        }
        if (allObjects) {
            node->isObject = true;
            node->ids = std::move(ids);
            return Expression(std::move(node));
        }
        node->value = list;
        return Expression(std::move(node));
    }
    node->value = value;
    return Expression(std::move(node));
}

Expression Expression::object(const std::shared_ptr<Object>& object)
{
    return Expression::object(object ? object->objectID() : ObjectID());
}

Expression Expression::object(const ObjectID& id)
{
    // A null ID becomes nil, so comparing a relationship with it asks whether the relationship is
    // empty.
    if (id.isNull())
        return constant(QVariant());
    auto node = std::make_shared<Node>();
    node->kind = Kind::Constant;
    node->isObject = true;
    node->ids.push_back(id);
    return Expression(std::move(node));
}

Expression Expression::objects(const std::vector<std::shared_ptr<Object>>& objects)
{
    std::vector<ObjectID> ids;
    ids.reserve(objects.size());
    for (const auto& o : objects) {
        // Null pointers are dropped: three pointers of which one is null give two IDs.
        if (o)
            ids.push_back(o->objectID());
    }
    return Expression::objects(ids);
}

Expression Expression::objects(const std::vector<ObjectID>& ids)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Constant;
    // Both flags are set even when ids is empty, so the result is an empty list of objects and not
    // nil.
    node->isObject = true;
    node->isList = true;
    node->ids = ids;
    return Expression(std::move(node));
}

Expression Expression::evaluatedObject()
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::EvaluatedObject;
    return Expression(std::move(node));
}

Expression Expression::subqueryCount(const QString& collectionKeyPath, const Predicate& predicate)
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::SubqueryCount;
    node->keyPath = collectionKeyPath;
    node->predicate = predicate;
    return Expression(std::move(node));
}

// Carries over the key path alone, so it is meant for a key path expression; a constant would give
// an empty path.
Expression Expression::count() const
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Count;
    node->keyPath = keyPathText();
    return Expression(std::move(node));
}

Expression Expression::length() const
{
    auto node = std::make_shared<Node>();
    node->kind = Kind::Length;
    node->keyPath = keyPathText();
    return Expression(std::move(node));
}

Expression::Kind Expression::kind() const
{
    return node_ ? node_->kind : Kind::Constant;
}

const QString& Expression::keyPathText() const
{
    static const QString empty;
    return node_ ? node_->keyPath : empty;
}

const QVariant& Expression::constantValue() const
{
    return node_ ? node_->value : kNullVariant;
}

bool Expression::isObjectConstant() const
{
    return node_ && node_->isObject;
}

bool Expression::isListConstant() const
{
    return node_ && node_->isList;
}

const std::vector<ObjectID>& Expression::objectIDs() const
{
    return node_ ? node_->ids : kNoIDs;
}

const Predicate& Expression::subpredicate() const
{
    return node_ ? node_->predicate : kNoPredicate;
}

QString Expression::description() const
{
    // These cases may read node_ directly: without a node, kind() is Constant, which leaves the
    // switch and meets the null check below.
    switch (kind()) {
    case Kind::KeyPath: return node_->keyPath;
    case Kind::EvaluatedObject: return QStringLiteral("SELF");
    case Kind::Count: return node_->keyPath + QStringLiteral(".@count");
    case Kind::Length: return node_->keyPath + QStringLiteral(".length");
    case Kind::SubqueryCount:
        return QStringLiteral("SUBQUERY(%1, $x, %2).@count").arg(node_->keyPath, node_->predicate.description());
    case Kind::Constant:
        break;
    }
    if (!node_)
        return QStringLiteral("nil");
    if (node_->isObject) {
        QStringList parts;
        for (const ObjectID& id : node_->ids)
            parts << id.URIRepresentation();
        return node_->isList ? QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}")
                             : parts.value(0);
    }
    if (node_->isList) {
        QStringList parts;
        for (const QVariant& v : node_->value.toList())
            parts << v.toString();
        return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    if (!node_->value.isValid() || node_->value.isNull())
        return QStringLiteral("nil");
    if (node_->value.typeId() == QMetaType::QString)
        return QLatin1Char('"') + node_->value.toString() + QLatin1Char('"');
    return node_->value.toString();
}

} // namespace store

// Model::descriptionData / modelFromDescriptionData: a model's declarations as CBOR.
#include "platform/store/Errors.h"
#include "platform/store/Model.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace store {

namespace {

// Written by descriptionData and compared on reading; data with another number is refused, not
// converted.
constexpr int kDescriptionVersion = 1;

// The type is stored as the enum's number, so renumbering AttributeType would change the meaning
// of descriptions already kept in stores. The key strings are part of the format in the same way.
QCborMap attributeToCbor(const Attribute& a)
{
    QCborMap m;
    m.insert(QStringLiteral("name"), a.name);
    m.insert(QStringLiteral("type"), int(a.type));
    m.insert(QStringLiteral("optional"), a.optional);
    m.insert(QStringLiteral("transient"), a.transient);
    m.insert(QStringLiteral("indexed"), a.indexed);
    // A missing key stands for no default. The reader tests for the key and otherwise leaves the
    // attribute's default value untouched.
    if (a.defaultValue.isValid() && !a.defaultValue.isNull())
        m.insert(QStringLiteral("default"), QCborValue::fromVariant(a.defaultValue));
    return m;
}

// Writes the names of the destination and the inverse, not the resolved pointers; finalize looks
// them up again after reading. The delete rule is stored as a number, so its enum values must keep
// their numbers too.
QCborMap relationshipToCbor(const Relationship& r)
{
    QCborMap m;
    m.insert(QStringLiteral("name"), r.name);
    m.insert(QStringLiteral("destination"), r.destinationEntityName);
    m.insert(QStringLiteral("inverse"), r.inverseName);
    m.insert(QStringLiteral("toMany"), r.toMany);
    m.insert(QStringLiteral("deleteRule"), int(r.deleteRule));
    m.insert(QStringLiteral("optional"), r.optional);
    return m;
}

} // namespace

// Walks entities_ in order of declaration and writes just the properties each entity declares
// itself, so it needs no finalised model. Inherited properties follow from the parent name when
// the model is read back and finalised.
QByteArray Model::descriptionData() const
{
    QCborArray entities;
    for (const auto& e : entities_) {
        QCborMap m;
        m.insert(QStringLiteral("name"), e->name());
        m.insert(QStringLiteral("class"), e->className());
        m.insert(QStringLiteral("parent"), e->parentEntityName());
        m.insert(QStringLiteral("abstract"), e->isAbstract());
        m.insert(QStringLiteral("modifier"), e->versionHashModifier());
        QCborArray configurations;
        for (const QString& c : e->configurations())
            configurations.append(c);
        m.insert(QStringLiteral("configurations"), configurations);
        QCborArray attributes;
        for (const Attribute& a : e->declaredAttributes())
            attributes.append(attributeToCbor(a));
        m.insert(QStringLiteral("attributes"), attributes);
        QCborArray relationships;
        for (const Relationship& r : e->declaredRelationships())
            relationships.append(relationshipToCbor(r));
        m.insert(QStringLiteral("relationships"), relationships);
        entities.append(m);
    }
    QCborMap root;
    root.insert(QStringLiteral("version"), kDescriptionVersion);
    root.insert(QStringLiteral("entities"), entities);
    return QCborValue(root).toCbor();
}

// Rebuilds the declarations and finalises them, so the caller gets a model that is ready to use.
// Both ways of failing, unreadable bytes and declarations that do not fit together, are reported
// as MigrationMissingSourceModel.
Result<std::shared_ptr<Model>> Model::modelFromDescriptionData(const QByteArray& data)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(data, &parseError);
    // A missing version reads as 0 and is refused like a wrong one.
    if (parseError.error != QCborError::NoError || !value.isMap()
        || value.toMap().value(QStringLiteral("version")).toInteger() != kDescriptionVersion)
        return makeError(ErrorCode::MigrationMissingSourceModel, QStringLiteral("The store's model description is unreadable."));
    auto model = create();
    // Missing or mistyped values are not reported here: they read as an empty string, false, 0 or
    // an empty array. An entry that is not a map thus yields an entity with an empty name, which
    // finalize rejects. Without an entities array the result is a valid model with no entities.
    for (const QCborValue& ev : value.toMap().value(QStringLiteral("entities")).toArray()) {
        const QCborMap em = ev.toMap();
        Entity& e = model->addEntity(em.value(QStringLiteral("name")).toString());
        e.setClassName(em.value(QStringLiteral("class")).toString());
        e.setParentEntityName(em.value(QStringLiteral("parent")).toString());
        e.setAbstract(em.value(QStringLiteral("abstract")).toBool());
        e.setVersionHashModifier(em.value(QStringLiteral("modifier")).toString());
        for (const QCborValue& c : em.value(QStringLiteral("configurations")).toArray())
            e.addConfiguration(c.toString());
        for (const QCborValue& av : em.value(QStringLiteral("attributes")).toArray()) {
            const QCborMap am = av.toMap();
            Attribute a;
            a.name = am.value(QStringLiteral("name")).toString();
            a.type = AttributeType(am.value(QStringLiteral("type")).toInteger());
            a.optional = am.value(QStringLiteral("optional")).toBool();
            a.transient = am.value(QStringLiteral("transient")).toBool();
            a.indexed = am.value(QStringLiteral("indexed")).toBool();
            // The value comes back in the type CBOR gives it, so a default written as an int
            // returns as a 64-bit integer variant.
            if (am.contains(QStringLiteral("default")))
                a.defaultValue = am.value(QStringLiteral("default")).toVariant();
            e.addAttribute(std::move(a));
        }
        // Destinations may name entities further down the array, since nothing is resolved until
        // finalize.
        for (const QCborValue& rv : em.value(QStringLiteral("relationships")).toArray()) {
            const QCborMap rm = rv.toMap();
            Relationship r;
            r.name = rm.value(QStringLiteral("name")).toString();
            r.destinationEntityName = rm.value(QStringLiteral("destination")).toString();
            r.inverseName = rm.value(QStringLiteral("inverse")).toString();
            r.toMany = rm.value(QStringLiteral("toMany")).toBool();
            r.deleteRule = DeleteRule(rm.value(QStringLiteral("deleteRule")).toInteger());
            r.optional = rm.value(QStringLiteral("optional")).toBool();
            e.addRelationship(std::move(r));
        }
    }
    // finalize reports InvalidModel; the code is replaced so that callers see a missing source
    // model, and the original text is kept at the end of the message.
    if (auto error = model->finalize())
        return makeError(ErrorCode::MigrationMissingSourceModel,
                         QStringLiteral("The store's model description does not finalise: ") + error->description);
    return model;
}

} // namespace store

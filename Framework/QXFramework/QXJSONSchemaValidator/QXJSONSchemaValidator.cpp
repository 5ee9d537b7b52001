/*
 * Walks a parsed JSON value and its schema side by side, in three recursive passes: kinds,
 * required properties and defaults. Validation runs the kind pass first and the required pass only
 * if that succeeds; filling is a separate step that changes the caller's value. The kind pass
 * follows what the value holds, through arrays and objects, while the other two follow what the
 * schema declares under "properties" and do not enter arrays. The schema is set once in the
 * constructor, and the passes keep no state between calls.
 */
#include "Framework/QXFramework/QXJSONSchemaValidator/QXJSONSchemaValidator.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kSchemaType = QStringLiteral("type");
const QString kSchemaProperties = QStringLiteral("properties");
const QString kSchemaItems = QStringLiteral("items");
const QString kSchemaRequired = QStringLiteral("required");
const QString kSchemaDefault = QStringLiteral("default");

// The flag is read from the property's own schema, not from a list of names beside "properties".
// True and the number 1 set it; 2, the string "true" or an array do not.
bool isRequiredFlag(const QJsonValue& value)
{
    return (value.isBool() && value.toBool()) || (value.isDouble() && value.toDouble() == 1.0);
}

} // namespace

QXJSONSchemaValidator::QXJSONSchemaValidator(QByteArrayView schemaText)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(schemaText.data(), schemaText.size()), &error);
    // An array at the top level parses without error but is no schema, so both conditions are
    // needed before schema_ is set.
    if (error.error == QJsonParseError::NoError && document.isObject())
        schema_ = document.object();
}

// The temporary UTF-8 bytes live until the delegated constructor has returned, and that
// constructor copies them before parsing, so the view does not outlast its data.
QXJSONSchemaValidator::QXJSONSchemaValidator(const QString& schemaText)
    : QXJSONSchemaValidator(QByteArrayView(schemaText.toUtf8()))
{
}

bool QXJSONSchemaValidator::isValidJSONObject(const QJsonValue& object) const
{
    return schema_ && isValidJSONObjectForSchema(object, *schema_);
}

bool QXJSONSchemaValidator::isValidJSONObjectForSchema(const QJsonValue& object,
                                                       const QJsonObject& schema) const
{
    return isValidJSONObjectForSchemaName(object, schema, QString())
           && isValidJSONObjectForRequiredFieldsForSchemaName(object, schema, QString());
}

void QXJSONSchemaValidator::fillDefaultsInJSONObject(QJsonValue& object) const
{
    if (schema_)
        fillDefaultsInJSONObjectForSchema(object, *schema_);
}

void QXJSONSchemaValidator::fillDefaultsInJSONObjectForSchema(QJsonValue& object,
                                                              const QJsonObject& schema) const
{
    fillDefaultsInJSONObjectForSchemaName(object, schema, QString());
}

bool QXJSONSchemaValidator::isValidWithDefaultValuesJSONObject(QJsonValue& object) const
{
    // Validation comes before filling, so a default does not stand in for a required property: if
    // "id" is required, has a default and is absent, the answer is false and the object stays
    // unchanged. The defaults themselves are not checked against the schema.
    if (!isValidJSONObject(object))
        return false;
    fillDefaultsInJSONObject(object);
    return true;
}

bool QXJSONSchemaValidator::isValidTypeForSchema(Type type, const QJsonObject& schema)
{
    const Type schemaType = getTypeForName(schema.value(kSchemaType));
    // Only the schema side can be a wildcard. Other equals no kind that a parsed value gets, so a
    // misspelt "type" rejects values instead of letting them through.
    return schemaType == Type::Any || schemaType == type;
}

QXJSONSchemaValidator::Type QXJSONSchemaValidator::getTypeForName(const QJsonValue& name)
{
    if (name.isUndefined())
        return Type::Any;
    if (!name.isString())
        return Type::Other;
    const QString text = name.toString();
    if (text == u"object")
        return Type::Object;
    if (text == u"array")
        return Type::Array;
    if (text == u"string")
        return Type::String;
    if (text == u"number" || text == u"integer" || text == u"boolean")
        return Type::Number;
    if (text == u"null")
        return Type::Null;
    if (text == u"any")
        return Type::Any;
    return Type::Other;
}

QXJSONSchemaValidator::Type QXJSONSchemaValidator::getTypeForObject(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Object:
        return Type::Object;
    case QJsonValue::Array:
        return Type::Array;
    case QJsonValue::String:
        return Type::String;
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return Type::Number;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return Type::Null;
    }
    return Type::Other;
}

QJsonObject QXJSONSchemaValidator::getArraySchema(const QJsonObject& schema)
{
    return schema.value(kSchemaItems).toObject();
}

QJsonObject QXJSONSchemaValidator::getDictionarySchemaForNameSchema(const QString& name,
                                                                    const QJsonObject& schema)
{
    return schema.value(kSchemaProperties).toObject().value(name).toObject();
}

void QXJSONSchemaValidator::printFailureReasonForObjectSchemaName(const QJsonValue&,
                                                                  const QJsonObject&,
                                                                  const QString&) const
{
}

void QXJSONSchemaValidator::printFieldRequiredReasonForObjectSchemaNamePropertyName(
    const QJsonValue&, const QJsonObject&, const QString&, const QString&) const
{
}

// Checks the value's own kind first, then its elements or properties, and stops at the first
// mismatch. With "a" declared as a string, {"a": 1, "b": 2} fails on "a", whereas "b" alone would
// pass because it is not declared. The name serves only the failure hook.
bool QXJSONSchemaValidator::isValidJSONObjectForSchemaName(const QJsonValue& object,
                                                           const QJsonObject& schema,
                                                           const QString& name) const
{
    const Type type = getTypeForObject(object);
    if (!isValidTypeForSchema(type, schema)) {
        printFailureReasonForObjectSchemaName(object, schema, name);
        return false;
    }
    if (type == Type::Array) {
        const QJsonObject itemSchema = getArraySchema(schema);
        const QJsonArray array = object.toArray();
        for (const QJsonValue& element : array) {
            // Elements have no key of their own, so a failure in one is reported under the name of
            // the enclosing property.
            if (!isValidJSONObjectForSchemaName(element, itemSchema, name))
                return false;
        }
        return true;
    }
    if (type == Type::Object) {
        const QJsonObject dictionary = object.toObject();
        // The loop runs over the properties present, not the declared ones, so an absent property
        // cannot fail here; that is left to the required pass.
        for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
            if (!isValidJSONObjectForSchemaName(it.value(),
                                                getDictionarySchemaForNameSchema(it.key(), schema),
                                                it.key()))
                return false;
        }
    }
    return true;
}

bool QXJSONSchemaValidator::isValidJSONObjectForRequiredFieldsForSchemaName(
    const QJsonValue& object, const QJsonObject& schema, const QString& name) const
{
    // This also ends the recursion for an absent property, whose value is undefined: an optional
    // object that is left out passes even when its own schema has required properties.
    if (!object.isObject()) {
        printFailureReasonForObjectSchemaName(object, schema, name);
        return true;
    }
    const QJsonValue properties = schema.value(kSchemaProperties);
    if (!properties.isObject())
        return true;
    const QJsonObject dictionary = object.toObject();
    const QJsonObject declared = properties.toObject();
    for (auto it = declared.begin(); it != declared.end(); ++it) {
        // A declaration that is not an object can carry no flag. The kind pass treats it in the
        // same way, as an empty schema.
        if (!it.value().isObject())
            continue;
        const QJsonObject propertySchema = it.value().toObject();
        const bool present = dictionary.contains(it.key());
        if (isRequiredFlag(propertySchema.value(kSchemaRequired)) && !present) {
            printFieldRequiredReasonForObjectSchemaNamePropertyName(object, schema, name, it.key());
            return false;
        }
        const Type propertyType = getTypeForName(propertySchema.value(kSchemaType));
        // A property without a "type" may still declare nested "properties", so it is followed
        // when present. Properties declared as arrays or plain values are not followed.
        if (propertyType == Type::Object || (propertyType == Type::Any && present)) {
            if (!isValidJSONObjectForRequiredFieldsForSchemaName(dictionary.value(it.key()),
                                                                 propertySchema, it.key()))
                return false;
        }
    }
    return true;
}

// Works on copies from the top down: each level fills its own missing properties, lets the next
// level fill the nested objects, and then replaces the value it was given.
void QXJSONSchemaValidator::fillDefaultsInJSONObjectForSchemaName(QJsonValue& object,
                                                                  const QJsonObject& schema,
                                                                  const QString& name) const
{
    if (!object.isObject()) {
        printFailureReasonForObjectSchemaName(object, schema, name);
        return;
    }
    const QJsonObject declared = schema.value(kSchemaProperties).toObject();
    if (declared.isEmpty())
        return;
    QJsonObject dictionary = object.toObject();
    for (auto it = declared.begin(); it != declared.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject propertySchema = it.value().toObject();
        // The test is for the key, not the value, so a property that is present as null keeps its
        // null.
        if (propertySchema.contains(kSchemaDefault) && !dictionary.contains(it.key()))
            dictionary.insert(it.key(), propertySchema.value(kSchemaDefault));
        // Read after the default has gone in, so that a default which is itself an object gets its
        // nested defaults too. A default of {} whose schema gives "n" the default 5 ends up as
        // {"n": 5}.
        QJsonValue child = dictionary.value(it.key());
        if (child.isObject()) {
            fillDefaultsInJSONObjectForSchemaName(child, propertySchema, it.key());
            // The child is a copy, so without this insertion the nested defaults would be lost.
            dictionary.insert(it.key(), child);
        }
    }
    object = dictionary;
}

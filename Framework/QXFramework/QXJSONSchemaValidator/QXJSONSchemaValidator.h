#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Checks parsed JSON against a small schema language — the keywords "type", "properties",
// "items", "required" and "default" — and fills missing properties with their defaults.
//
// Kinds: "object", "array", "string"; "number", "integer" and "boolean" are one kind that
// every number and every Boolean has; "null" matches null and a missing value; "any" or no
// "type" matches everything; any other name matches no parsed value. A missing sub-schema
// ("items", a property's schema) matches everything. A schema text that does not parse to an
// object leaves the validator without a schema, and then it rejects every document.
class QXJSONSchemaValidator {
public:
    enum class Type { Object, Array, String, Number, Null, Any, Other };

    explicit QXJSONSchemaValidator(QByteArrayView schemaText);
    explicit QXJSONSchemaValidator(const QString& schemaText);
    virtual ~QXJSONSchemaValidator() = default;

    const std::optional<QJsonObject>& schema() const { return schema_; }

    bool isValidJSONObject(const QJsonValue& object) const;
    // The type check and, when it passes, the required check.
    bool isValidJSONObjectForSchema(const QJsonValue& object, const QJsonObject& schema) const;

    // Fills defaults into `object` when it is an object, and into the objects nested in it
    // through properties (never into arrays).
    void fillDefaultsInJSONObject(QJsonValue& object) const;
    void fillDefaultsInJSONObjectForSchema(QJsonValue& object, const QJsonObject& schema) const;
    // Fills the defaults only when the object is valid; returns whether it is.
    bool isValidWithDefaultValuesJSONObject(QJsonValue& object) const;

    static bool isValidTypeForSchema(Type type, const QJsonObject& schema);
    // `name` undefined (no "type") gives Any; a value that is not a string gives Other.
    static Type getTypeForName(const QJsonValue& name);
    static Type getTypeForObject(const QJsonValue& value);
    // The schema of an array's elements, or an empty (match-all) schema.
    static QJsonObject getArraySchema(const QJsonObject& schema);
    // The schema of a property, or an empty (match-all) schema.
    static QJsonObject getDictionarySchemaForNameSchema(const QString& name,
                                                        const QJsonObject& schema);

    // Called at each failure; they write nothing. A subclass may log.
    virtual void printFailureReasonForObjectSchemaName(const QJsonValue& object,
                                                       const QJsonObject& schema,
                                                       const QString& name) const;
    virtual void printFieldRequiredReasonForObjectSchemaNamePropertyName(
        const QJsonValue& object, const QJsonObject& schema, const QString& name,
        const QString& propertyName) const;

    bool isValidJSONObjectForSchemaName(const QJsonValue& object, const QJsonObject& schema,
                                        const QString& name) const;
    bool isValidJSONObjectForRequiredFieldsForSchemaName(const QJsonValue& object,
                                                         const QJsonObject& schema,
                                                         const QString& name) const;
    void fillDefaultsInJSONObjectForSchemaName(QJsonValue& object, const QJsonObject& schema,
                                               const QString& name) const;

private:
    std::optional<QJsonObject> schema_;
};

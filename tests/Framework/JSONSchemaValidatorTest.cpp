#include "Framework/QXFramework/QXJSONSchemaValidator/QXJSONSchemaValidator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonValue parseSchemaJson(const char* json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Parses a schemaScalar by wrapping it in an array.
QJsonValue schemaScalar(const char* json)
{
    return parseSchemaJson((std::string("[") + json + "]").c_str()).toArray().at(0);
}

struct SchemaValidityCase {
    const char* schema;
    const char* document; // a schemaScalar is wrapped in a one-element array by `schemaScalar`
    bool valid;
};

class SchemaValidity : public ::testing::TestWithParam<SchemaValidityCase> {};

TEST_P(SchemaValidity, AcceptsOrRejects)
{
    const SchemaValidityCase& c = GetParam();
    const QXJSONSchemaValidator validator(QByteArrayView(c.schema));
    ASSERT_TRUE(validator.schema().has_value()) << c.schema;
    EXPECT_EQ(validator.isValidJSONObject(schemaScalar(c.document)), c.valid)
        << c.schema << " / " << c.document;
}

constexpr const char* kRequiredString =
    R"({"type":"object","properties":{"a":{"type":"string","required":true}}})";

INSTANTIATE_TEST_SUITE_P(
    JSONSchemaValidator, SchemaValidity,
    ::testing::Values(
        // One required text property.
        SchemaValidityCase{kRequiredString, "{}", false},
        SchemaValidityCase{kRequiredString, R"({"a":5})", false},
        SchemaValidityCase{kRequiredString, R"({"a":"x","extra":[1,2]})", true},
        SchemaValidityCase{kRequiredString, R"({"a":null})", false},
        SchemaValidityCase{kRequiredString, "[]", false},
        // "required" as the number 1 counts too; 0 or 2 do not.
        SchemaValidityCase{R"({"properties":{"a":{"required":1}}})", "{}", false},
        SchemaValidityCase{R"({"properties":{"a":{"required":0}}})", "{}", true},
        SchemaValidityCase{R"({"properties":{"a":{"required":2}}})", "{}", true},
        // number, integer and boolean are one kind holding numbers and Booleans.
        SchemaValidityCase{R"({"type":"integer"})", "2.5", true},
        SchemaValidityCase{R"({"type":"boolean"})", "7", true},
        SchemaValidityCase{R"({"type":"number"})", "true", true},
        SchemaValidityCase{R"({"type":"integer"})", "\"7\"", false},
        // null matches null only; it fails "string".
        SchemaValidityCase{R"({"type":"null"})", "null", true},
        SchemaValidityCase{R"({"type":"string"})", "null", false},
        SchemaValidityCase{R"({"type":"any"})", "null", true},
        // An unknown type name, or a type that is not a name, rejects every value.
        SchemaValidityCase{R"({"type":"date"})", "\"2026-01-01\"", false},
        SchemaValidityCase{R"({"type":"date"})", "{}", false},
        SchemaValidityCase{R"({"type":["string","null"]})", "\"x\"", false},
        // Array elements against "items"; a non-object "items" matches everything.
        SchemaValidityCase{R"({"type":"array","items":{"type":"number"}})", "[1,2,3]", true},
        SchemaValidityCase{R"({"type":"array","items":{"type":"number"}})", R"([1,"x",3])", false},
        SchemaValidityCase{R"({"type":"array","items":"number"})", R"([1,"x"])", true},
        // Required properties inside array elements are not enforced.
        SchemaValidityCase{R"({"type":"array","items":{"type":"object","properties":{"a":{"required":true}}}})",
                     "[{}]", true},
        // A missing property typed "object" is not looked into; a present one is.
        SchemaValidityCase{R"({"properties":{"o":{"type":"object","properties":{"b":{"required":true}}}}})",
                     "{}", true},
        SchemaValidityCase{R"({"properties":{"o":{"type":"object","properties":{"b":{"required":true}}}}})",
                     R"({"o":{}})", false},
        SchemaValidityCase{R"({"properties":{"o":{"type":"object","properties":{"b":{"required":true}}}}})",
                     R"({"o":{"b":0}})", true},
        // With no "type" the property is looked into when present.
        SchemaValidityCase{R"({"properties":{"o":{"properties":{"b":{"required":true}}}}})", R"({"o":{}})",
                     false},
        SchemaValidityCase{R"({"properties":{"o":{"properties":{"b":{"required":true}}}}})", "{}", true},
        // Nested type failures are found.
        SchemaValidityCase{R"({"properties":{"o":{"properties":{"b":{"type":"string"}}}}})",
                     R"({"o":{"b":1}})", false},
        // A property schema that is not an object matches anything and requires nothing.
        SchemaValidityCase{R"({"properties":{"a":true}})", R"({"a":[1]})", true}));

TEST(JSONSchemaValidator, HooksSeeTheFirstFailureOnly)
{
    struct Recorder : QXJSONSchemaValidator {
        using QXJSONSchemaValidator::QXJSONSchemaValidator;
        mutable QStringList failures;
        void printFailureReasonForObjectSchemaName(const QJsonValue& object, const QJsonObject&,
                                                   const QString& name) const override
        {
            failures << name + u'=' + QString::fromUtf8(QJsonDocument(QJsonArray{object}).toJson(
                                          QJsonDocument::Compact));
        }
    };
    const Recorder validator(QByteArrayView(
        R"({"properties":{"list":{"type":"array","items":{"type":"number"}}}})"));
    EXPECT_FALSE(validator.isValidJSONObject(parseSchemaJson(R"({"list":[1,"x",{"y":1},"z"]})")));
    EXPECT_EQ(validator.failures, QStringList{QStringLiteral("list=[\"x\"]")});
}

TEST(JSONSchemaValidator, UnparsableSchemaRejectsEveryDocument)
{
    for (const char* schema : {"{\"type\":", "", "[{\"type\":\"object\"}]", "\"object\""}) {
        QXJSONSchemaValidator validator{QByteArrayView(schema)};
        EXPECT_FALSE(validator.schema().has_value()) << schema;
        QJsonValue document = parseSchemaJson(R"({"a":1})");
        EXPECT_FALSE(validator.isValidJSONObject(document)) << schema;
        EXPECT_FALSE(validator.isValidWithDefaultValuesJSONObject(document)) << schema;
        EXPECT_EQ(document, parseSchemaJson(R"({"a":1})"));
    }
}

TEST(JSONSchemaValidator, FillsDefaultsIntoNestedObjectsButNotArrays)
{
    const QXJSONSchemaValidator validator(QStringLiteral(R"({
        "type": "object",
        "properties": {
            "name":    {"type": "string", "default": "anon"},
            "kept":    {"type": "string", "default": "unused"},
            "nothing": {"type": "null", "default": null},
            "prefs":   {"type": "object", "default": {"sound": true},
                        "properties": {"sound":  {"type": "boolean", "default": false},
                                       "volume": {"type": "number",  "default": 5}}},
            "inner":   {"type": "object",
                        "properties": {"deep": {"type": "object",
                                                "properties": {"x": {"default": "y"}}}}},
            "list":    {"type": "array",
                        "items": {"type": "object", "properties": {"z": {"default": 1}}}}
        }
    })"));
    QJsonValue document = parseSchemaJson(R"({"kept": "mine", "inner": {"deep": {}}, "list": [{}]})");
    ASSERT_TRUE(validator.isValidWithDefaultValuesJSONObject(document));
    // The default object of "prefs" is itself filled: its own "sound" stays, "volume" joins.
    EXPECT_EQ(document, parseSchemaJson(R"({
        "name": "anon", "kept": "mine", "nothing": null,
        "prefs": {"sound": true, "volume": 5},
        "inner": {"deep": {"x": "y"}},
        "list": [{}]
    })"));

    // An invalid document gets nothing.
    QJsonValue invalid = parseSchemaJson(R"({"name": 3})");
    EXPECT_FALSE(validator.isValidWithDefaultValuesJSONObject(invalid));
    EXPECT_EQ(invalid, parseSchemaJson(R"({"name": 3})"));

    // A document that is not an object gets nothing either.
    QJsonValue array = parseSchemaJson("[{}]");
    validator.fillDefaultsInJSONObject(array);
    EXPECT_EQ(array, parseSchemaJson("[{}]"));
}

} // namespace

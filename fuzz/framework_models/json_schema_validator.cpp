// Input: a schema text, a NUL byte, then a document; the validator checks the document and
// fills its defaults.
#include "Framework/QXFramework/QXJSONSchemaValidator/QXJSONSchemaValidator.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(char(0));
    const QByteArrayView schema = split < 0 ? input : input.first(split);
    const QByteArrayView document = split < 0 ? QByteArrayView() : input.sliced(split + 1);

    const QXJSONSchemaValidator validator(schema);
    const QJsonDocument parsed = QJsonDocument::fromJson(document.toByteArray());
    QJsonValue value = parsed.isObject() ? QJsonValue(parsed.object()) : QJsonValue(parsed.array());
    validator.isValidWithDefaultValuesJSONObject(value);
    if (validator.schema())
        validator.fillDefaultsInJSONObject(value);
    return 0;
}

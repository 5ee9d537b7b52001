/*
 * Chooses the attachment subclass from the JSON "type" and lets it read the same object, while the
 * base constructor keeps only the type.
 */
#include "modules/life/QXLifeAttachment.h"

#include "modules/life/QXLifeImageAttachment.h"
#include "modules/life/QXLifeJSON.h"
#include "modules/life/QXLifeTextAttachment.h"

QXLifeAttachment::QXLifeAttachment(const QJsonObject& json) : type_(qx_life::stringOf(json.value(QStringLiteral("type")))) {}

QXLifeAttachment::~QXLifeAttachment() = default;

std::shared_ptr<QXLifeAttachment> QXLifeAttachment::attachmentWithJSON(const QJsonObject& json)
{
    // A missing or non-string type equals neither text and gives a null pointer, which callers
    // must expect.
    const QJsonValue type = json.value(QStringLiteral("type"));
    if (type == QJsonValue(QStringLiteral("text")))
        return std::make_shared<QXLifeTextAttachment>(json);
    if (type == QJsonValue(QStringLiteral("image")))
        return std::make_shared<QXLifeImageAttachment>(json);
    return nullptr;
}

/*
 * Reads a text attachment out of a JSON object: subtitle and body directly, title and link through
 * setters once the base exists.
 */
#include "modules/life/QXLifeTextAttachment.h"

#include "modules/life/QXLifeJSON.h"

using qx_life::stringOf;

QXLifeTextAttachment::QXLifeTextAttachment(const QJsonObject& json)
    : QXLifeAttachment(json),
      subtitle_(stringOf(json.value(QStringLiteral("subtitle")))),
      body_(stringOf(json.value(QStringLiteral("body"))))
{
    setTitle(stringOf(json.value(QStringLiteral("title"))));
    setLink(stringOf(json.value(QStringLiteral("link"))));
}

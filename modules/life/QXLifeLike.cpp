/*
 * Builds a like counter from service JSON, tolerating missing or mistyped fields.
 */
#include "modules/life/QXLifeLike.h"

#include "modules/life/QXLifeJSON.h"

using namespace qx_life;

QXLifeLike::QXLifeLike(const QJsonValue& json)
{
    if (!json.isObject())
        return;
    const QJsonObject object = json.toObject();
    type_ = integerOf(object.value(QStringLiteral("type"))) == kGoodType ? kGoodType : kOtherType;
    // A present "value" wins even when null: {"value":null,"count":3} gives 0, not 3.
    value_ = integerOf(object.contains(QStringLiteral("value")) ? object.value(QStringLiteral("value"))
                                                               : object.value(QStringLiteral("count")));
}

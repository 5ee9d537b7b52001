/*
 * Stores an attribute's type, value and id as keyed fields, and lets the owning contact announce
 * changes of the value. A value write, typed or by key, ends in setValue, which calls the contact
 * before and after; type and id are written without those calls.
 */
#include "modules/contacts/QXContactAttribute.h"

#include "modules/contacts/QXContactCUDOperationDataModel.h"
#include "modules/contacts/QXContactDataModel.h"

void QXContactAttribute::setType(const QString& type)
{
    Object::setValueForKey(type, QStringLiteral("type"));
}

QString QXContactAttribute::value() const
{
    const QVariant value = valueForKey(QStringLiteral("value"));
    return value.isNull() ? QString() : value.toString();
}

void QXContactAttribute::setValue(const QString& value)
{
    // Fetched once, so both calls reach the same contact; an attribute without a contact changes
    // without them.
    const auto owner = contact();
    if (owner)
        owner->willChangeValueForAttribute(*this);
    // The base method is named on purpose: the override below would call setValue again without
    // end.
    Object::setValueForKey(value.isNull() ? QVariant() : QVariant(value), QStringLiteral("value"));
    if (owner)
        owner->didChangeValueForAttribute(*this);
}

std::optional<qint64> QXContactAttribute::aid() const
{
    if (!hasValueForKey(QStringLiteral("aid")))
        return std::nullopt;
    return int64ForKey(QStringLiteral("aid"));
}

void QXContactAttribute::setAid(std::optional<qint64> aid)
{
    Object::setValueForKey(aid ? QVariant(*aid) : QVariant(), QStringLiteral("aid"));
}

std::shared_ptr<QXContactDataModel> QXContactAttribute::contact() const
{
    return objectForKeyAs<QXContactDataModel>(QStringLiteral("contact"));
}

std::shared_ptr<QXContactCUDOperationDataModel> QXContactAttribute::cudOperation() const
{
    return objectForKeyAs<QXContactCUDOperationDataModel>(QStringLiteral("cudOperation"));
}

void QXContactAttribute::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == QLatin1String("value")) {
        setValue(value.isNull() ? QString() : value.toString());
        return;
    }
    Object::setValueForKey(value, key);
}

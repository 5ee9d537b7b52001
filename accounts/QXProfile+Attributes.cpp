#include "accounts/QXProfile.h"

#include "accounts/QXProfileModel.h"

std::optional<QString> QXProfile::valueForAttribute(const QString& name) const
{
    if (!model_)
        return std::nullopt;
    const QVariant value = model_->attributeValueForName(name);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

void QXProfile::setValueForAttribute(const QString& value, const QString& name)
{
    if (!model_)
        return;
    model_->setAttributeValueForName(value, name);
    saveRecord();
}

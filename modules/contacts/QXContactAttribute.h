#pragma once

#include "platform/store/Object.h"

#include <optional>

class QXContactCUDOperationDataModel;
class QXContactDataModel;

// One typed attribute of a stored contact, or of a pending operation record (then it belongs
// to no contact). A change of its value is announced by its contact too, under the property
// its type maps to: the contact first announces the coming change, then the attribute; after
// the change the attribute first, then the contact.
class QXContactAttribute : public store::Object {
public:
    QString type() const { return stringForKey(QStringLiteral("type")); }
    void setType(const QString& type);
    // A null text when the attribute has no value.
    QString value() const;
    bool hasValue() const { return hasValueForKey(QStringLiteral("value")); }
    // A null text removes the value.
    void setValue(const QString& value);
    std::optional<qint64> aid() const;
    void setAid(std::optional<qint64> aid);

    std::shared_ptr<QXContactDataModel> contact() const;
    std::shared_ptr<QXContactCUDOperationDataModel> cudOperation() const;

    void setValueForKey(const QVariant& value, const QString& key) override;
};

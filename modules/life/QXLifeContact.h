#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The sender of a life event or comment. The screens take `contact_id` as the QX number (for
// avatars) and `label` as the shown name.
class QXLifeContact {
public:
    enum Type : qint32 { kUnknown = 0, kUser = 1, kGroup = 2, kConference = 3 };

    QXLifeContact() = default;
    // Anything but a JSON object gives a contact with every field unset.
    explicit QXLifeContact(const QJsonValue& json);
    static QXLifeContact lifeContactWithJSON(const QJsonValue& json) { return QXLifeContact(json); }
    // "user" 1, "group" 2, "conference" 3, anything else 0.
    static qint32 typeFromString(const QJsonValue& value);

    qint32 contact_id() const { return contact_id_; }
    void setContact_id(qint32 value) { contact_id_ = value; }
    const std::optional<QString>& label() const { return label_; }
    void setLabel(std::optional<QString> value) { label_ = std::move(value); }
    qint32 masterId() const { return masterId_; }
    void setMasterId(qint32 value) { masterId_ = value; }
    qint32 type() const { return type_; }
    void setType(qint32 value) { type_ = value; }

private:
    qint32 contact_id_ = 0;
    std::optional<QString> label_;
    qint32 masterId_ = 0;
    qint32 type_ = kUnknown;
};

#pragma once

#include <QJsonValue>

// A like counter of one kind. Only two kinds occur: 6, the like the user gives with "Dobre!",
// and 7 for any other.
class QXLifeLike {
public:
    static constexpr qint32 kGoodType = 6;
    static constexpr qint32 kOtherType = 7;

    QXLifeLike() = default;
    QXLifeLike(qint32 type, qint32 value) : type_(type), value_(value) {}
    // Anything but a JSON object gives type 7, value 0.
    explicit QXLifeLike(const QJsonValue& json);
    static QXLifeLike lifeLikeWithJSON(const QJsonValue& json) { return QXLifeLike(json); }

    qint32 type() const { return type_; }
    void setType(qint32 value) { type_ = value; }
    qint32 value() const { return value_; }
    void setValue(qint32 value) { value_ = value; }

    // Likes of one kind are the same like, whatever their counts.
    bool isEqual(const QXLifeLike& other) const { return type_ == other.type_; }

private:
    qint32 type_ = kOtherType;
    qint32 value_ = 0;
};

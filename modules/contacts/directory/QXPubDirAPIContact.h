#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// One person of the public directory, a plain value (copying copies every field). Every field
// is optional: a null text, an empty optional or an empty dictionary is an absent field;
// `gender` (0 unknown, 1 woman, 2 man) and `status` (a status code) are 0 when unknown.
class QXPubDirAPIContact {
public:
    QXPubDirAPIContact() = default;
    // A person carrying only the number; none when the number is missing or no QX number.
    static QXPubDirAPIContact initWithUin(std::optional<qint64> uin);

    // Only a QX number (1 ... 4294967295) is kept: a person with any other has none, so can
    // never be added.
    std::optional<qint64> uin() const { return uin_; }
    void setUin(std::optional<qint64> uin);
    const QString& label() const { return label_; }
    void setLabel(const QString& label) { label_ = label; }
    const QString& city() const { return city_; }
    void setCity(const QString& city) { city_ = city; }
    std::optional<qint64> age() const { return age_; }
    void setAge(std::optional<qint64> age) { age_ = age; }
    int gender() const { return gender_; }
    void setGender(int gender) { gender_ = gender; }
    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }
    // Further properties; "bot" holds a boolean.
    const QVariantMap& properties() const { return properties_; }
    void setProperties(const QVariantMap& properties) { properties_ = properties; }
    const QString& email() const { return email_; }
    void setEmail(const QString& email) { email_ = email; }
    const QString& www() const { return www_; }
    void setWww(const QString& www) { www_ = www; }
    // The landline number.
    const QString& phone() const { return phone_; }
    void setPhone(const QString& phone) { phone_ = phone; }
    const QString& cellphone() const { return cellphone_; }
    void setCellphone(const QString& cellphone) { cellphone_ = cellphone; }

    // The label when it is not empty, else the number's decimal text (empty without a number).
    QString showName() const;
    // "22 lata, Łódź"-like text: the age (when known and not negative), then the city (when
    // not empty).
    QString ageAndCity() const;
    // Whether the properties hold a true boolean under "bot".
    bool isBot() const;

    bool operator==(const QXPubDirAPIContact&) const = default;

private:
    std::optional<qint64> uin_;
    QString label_;
    QString city_;
    std::optional<qint64> age_;
    int gender_ = 0;
    int status_ = 0;
    QVariantMap properties_;
    QString email_;
    QString www_;
    QString phone_;
    QString cellphone_;
};

#pragma once

#include <QString>
#include <QVariantList>

// A contact as a plain value (the older form of a contact, without a store). Copies are
// independent: every field, the group list included, is copied.
class QXContact {
public:
    // Bits of contactType.
    static constexpr qint32 kContactTypeFriend = 2;
    static constexpr qint32 kContactTypeBlocked = 4;

    qint32 qxNumber() const { return qxNumber_; }
    void setQxNumber(qint32 number) { qxNumber_ = number; }
    qint32 status() const { return status_; }
    void setStatus(qint32 status) { status_ = status; }
    const QString& statusDescription() const { return statusDescription_; }
    void setStatusDescription(const QString& text) { statusDescription_ = text; }
    const QString& nickname() const { return nickname_; }
    void setNickname(const QString& text) { nickname_ = text; }
    const QString& firstName() const { return firstName_; }
    void setFirstName(const QString& text) { firstName_ = text; }
    const QString& lastName() const { return lastName_; }
    void setLastName(const QString& text) { lastName_ = text; }
    const QString& showName() const { return showName_; }
    void setShowName(const QString& text) { showName_ = text; }
    const QString& email() const { return email_; }
    void setEmail(const QString& text) { email_ = text; }
    const QString& homePhoneNumber() const { return homePhoneNumber_; }
    void setHomePhoneNumber(const QString& text) { homePhoneNumber_ = text; }
    const QString& cellPhoneNumber() const { return cellPhoneNumber_; }
    void setCellPhoneNumber(const QString& text) { cellPhoneNumber_ = text; }
    qint32 contactType() const { return contactType_; }
    void setContactType(qint32 type) { contactType_ = type; }
    const QVariantList& groups() const { return groups_; }
    void setGroups(const QVariantList& groups) { groups_ = groups; }

    // The friend and blocked bits of contactType.
    bool isFriend() const { return (contactType_ & kContactTypeFriend) != 0; }
    void setFriend(bool flag) { setContactTypeBit(kContactTypeFriend, flag); }
    bool blocked() const { return (contactType_ & kContactTypeBlocked) != 0; }
    void setBlocked(bool flag) { setContactTypeBit(kContactTypeBlocked, flag); }

    // The order of the two show names in the user's language, ignoring case: negative, 0 or
    // positive.
    int compare(const QXContact& other) const;

private:
    void setContactTypeBit(qint32 bit, bool on) { contactType_ = on ? (contactType_ | bit) : (contactType_ & ~bit); }

    qint32 qxNumber_ = 0;
    qint32 status_ = 0;
    QString statusDescription_;
    QString nickname_;
    QString firstName_;
    QString lastName_;
    QString showName_;
    QString email_;
    QString homePhoneNumber_;
    QString cellPhoneNumber_;
    qint32 contactType_ = 0;
    QVariantList groups_;
};

#pragma once

#include "platform/ui/Image.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// One server notification: the item as the notification service sent it, with the keys the
// client adds on the way ("realExpiresAt", "brandNewTimeout", "iconURL", "retinaIconURL",
// "gift-data", "wasDisplayed"). The list holds items by shared pointer so every reader sees the
// same mutable item; the completion works on a copy until it hands the copy back.
class QXServerNotification {
public:
    static inline const QString kId = QStringLiteral("id");
    static inline const QString kState = QStringLiteral("state");
    static inline const QString kSubtype = QStringLiteral("subtype");
    static inline const QString kTemplate = QStringLiteral("template");
    static inline const QString kBody = QStringLiteral("body");
    static inline const QString kArgs = QStringLiteral("args");
    static inline const QString kReleaseAt = QStringLiteral("releaseAt");
    static inline const QString kExpiresAt = QStringLiteral("expiresAt");
    static inline const QString kRealExpiresAt = QStringLiteral("realExpiresAt");
    static inline const QString kBrandNewTimeout = QStringLiteral("brandNewTimeout");
    static inline const QString kIconURL = QStringLiteral("iconURL");
    static inline const QString kRetinaIconURL = QStringLiteral("retinaIconURL");
    static inline const QString kGiftData = QStringLiteral("gift-data");
    static inline const QString kSender = QStringLiteral("sender");
    static inline const QString kWasDisplayed = QStringLiteral("wasDisplayed");

    static inline const QString kStateReceived = QStringLiteral("NS_RECEIVED");
    static inline const QString kStateViewed = QStringLiteral("NS_VIEWED");
    static inline const QString kStateRead = QStringLiteral("NS_READ");
    static inline const QString kStateDeleted = QStringLiteral("NS_DELETED");
    static inline const QString kStatePostponed = QStringLiteral("NS_POSTPONED");
    static inline const QString kStateExpired = QStringLiteral("NS_EXPIRED");

    QXServerNotification() = default;
    explicit QXServerNotification(QVariantMap data) : data_(std::move(data)) {}
    static std::shared_ptr<QXServerNotification> make(QVariantMap data)
    {
        return std::make_shared<QXServerNotification>(std::move(data));
    }

    const QVariantMap& data() const { return data_; }
    QVariantMap& data() { return data_; }
    QVariant value(const QString& key) const { return data_.value(key); }
    bool contains(const QString& key) const { return data_.contains(key); }
    void setValue(const QString& key, const QVariant& value) { data_.insert(key, value); }

    // The item's identity as text (numbers as their decimal form); null without "id".
    QString idText() const;
    QString state() const { return data_.value(kState).toString(); }

    QString subtype() const { return data_.value(kSubtype).toString(); }
    QString message() const { return data_.value(kBody).toString(); }
    QVariantMap args() const { return data_.value(kArgs).toMap(); }
    QVariant argForKey(const QString& key) const { return args().value(key); }
    QVariantMap gift() const { return data_.value(kGiftData).toMap(); }
    void setGift(const QVariantMap& gift) { data_.insert(kGiftData, gift); }
    QDateTime isBrandNewTimestamp() const { return data_.value(kBrandNewTimeout).toDateTime(); }
    void setIsBrandNewTimestamp(const QDateTime& date) { data_.insert(kBrandNewTimeout, date); }
    QUrl iconURL() const { return QUrl(data_.value(kIconURL).toString()); }
    QVariant releaseAt() const { return data_.value(kReleaseAt); }
    // The icon fetched by the completion; null when it could not be fetched.
    const ui::Image& icon() const { return icon_; }
    void setIcon(const ui::Image& icon) { icon_ = icon; }

    bool isInvitationToGame() const;
    bool isInvitationToGameAccept() const;
    bool isInvitationToGameReject() const;
    bool isGameMove() const;
    bool isInvitationToContacts() const;
    bool isInvitationToContactsAcceptBilateral() const;
    bool isInvitationToContactsAcceptUnilateral() const;
    bool isExternalApp() const;
    bool isEdisc() const;
    bool isLife() const;
    bool isGiftBySelf() const;

    // The same item whatever its icon: equal dictionaries.
    bool operator==(const QXServerNotification& other) const { return data_ == other.data_; }

private:
    QVariantMap data_;
    ui::Image icon_;
};

using QXServerNotificationPtr = std::shared_ptr<QXServerNotification>;

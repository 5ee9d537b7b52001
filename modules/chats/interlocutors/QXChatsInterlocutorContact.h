#pragma once

#include "modules/contacts/QXContactProtocol.h"
#include "modules/contacts/directory/QXPubDirAPIContact.h"

#include "platform/foundation/Observable.h"

#include <QSizeF>

#include <memory>
#include <optional>
#include <vector>

class QXContactDataModel;
class QXContextMutable;
class QXProfile;

// A chat partner as every chat screen reads it, whether or not the number is on the contact
// list: it wraps the contact-list entry, the profile itself for the own number, or nothing,
// and then shows the public-directory name fetched for the number and the status last
// received for a partner outside the list. The wrapped object's changes of the keys it
// follows are announced again under the wrapper's own keys ("name" of the profile as
// "showName"). Main thread only.
class QXChatsInterlocutorContact : public fnd::Observable, public QXContactProtocol {
public:
    // Keys of a wrapped contact that are followed, and the ones announced around a change of
    // the wrapped contact.
    static const QStringList& followedContactKeys();
    static const QStringList& contactChangeKeys();

    // initWithContext:uin: — wraps the profile when the number is the profile's own.
    QXChatsInterlocutorContact(QXContextMutable& context, std::optional<qint64> uin);
    // initWithContext:contact:
    QXChatsInterlocutorContact(QXContextMutable& context, const std::shared_ptr<QXContactDataModel>& contact);
    ~QXChatsInterlocutorContact() override;
    QXChatsInterlocutorContact(const QXChatsInterlocutorContact&) = delete;
    QXChatsInterlocutorContact& operator=(const QXChatsInterlocutorContact&) = delete;

    // Ignored while the profile is wrapped; otherwise the dummy status goes back to 0.
    void setWithContact(const std::shared_ptr<QXContactDataModel>& contact);
    // Ignored while the profile is wrapped; drops the directory record and the contact.
    void reset();
    void setPubDirContact(const QXPubDirAPIContact& record);
    void clearPubDirContact() { pubDirContact_.reset(); }
    void setDummyStatusCode(qint32 status);

    const std::shared_ptr<QXContactDataModel>& contact() const { return contact_; }
    bool wrapsProfile() const { return profile_ != nullptr; }
    const std::optional<QXPubDirAPIContact>& pubDirContact() const { return pubDirContact_; }

    QImage avatarWithSize(QSizeF pixels) const;

    // ---- QXContactProtocol ----
    std::optional<qint64> uin() const override { return uin_; }
    QString uinString() const override;
    // The keys the chat lists bind their rows to.
    QVariant valueForKey(const QString& key) const override;
    QString showName() const override;
    qint32 statusCode() const override;
    QString statusDescription() const override;
    QImage avatar() const override;
    quint32 avatarVersion() const override;
    QImage userbar() const override;
    bool userbarPresent() const override;
    qint32 gameState() const override;
    qint32 gameId() const override;
    bool bilateralAcquaintance() const override;
    bool isBot() const override;
    bool sipAudio() const override;
    QString ediscForFriendsPath() const override;
    QDateTime ediscForFriendsModificationDate() const override;
    bool ediscForFriendsEmpty() const override;
    void setEdiscForFriendsEmpty(bool) override {}
    void setEdiscForFriendsPath(const QString&) override {}
    void setEdiscForFriendsModificationDate(const QDateTime&) override {}
    void setIsWelcomeMessageToBeSent(bool toBeSent) override { isWelcomeMessageToBeSent_ = toBeSent; }
    bool isWelcomeMessageToBeSent() const override { return isWelcomeMessageToBeSent_; }
    void setIsAutoMessageSent(bool sent) override { isAutoMessageSent_ = sent; }
    bool isAutoMessageSent() const override { return isAutoMessageSent_; }
    // Empty on the wrapper: screens that need them read the wrapped contact.
    QString firstName() const override { return {}; }
    QString lastName() const override { return {}; }
    QString nickName() const override { return {}; }
    QString homePhone() const override { return {}; }
    QString mobilePhone() const override { return {}; }
    QString email() const override { return {}; }
    QString www() const override { return {}; }
    bool flagFriend() const override { return false; }
    bool flagBlocked() const override { return false; }
    bool flagFavourite() const override { return false; }
    bool flagBot() const override { return false; }
    bool flagNoArchive() const override { return false; }
    std::optional<qint64> showNameAid() const override { return {}; }
    std::optional<qint64> firstNameAid() const override { return {}; }
    std::optional<qint64> lastNameAid() const override { return {}; }
    std::optional<qint64> nickNameAid() const override { return {}; }
    std::optional<qint64> homePhoneAid() const override { return {}; }
    std::optional<qint64> mobilePhoneAid() const override { return {}; }
    std::optional<qint64> emailAid() const override { return {}; }
    std::optional<qint64> wwwAid() const override { return {}; }
    std::optional<qint64> flagFriendAid() const override { return {}; }
    std::shared_ptr<QXContactGift> gift() const override { return nullptr; }
    bool hasBotExtendedStatus() const override { return false; }
    QString botWelcomeMessage() const override { return {}; }
    QString botAutoMessage() const override { return {}; }
    int compare(const QXContactProtocol& other) const override;
    QString attributeForKey(const QString&) const override { return {}; }

protected:
    void didAddObserverForKey(const QString& key, fnd::ObservingOptions options) override;

private:
    void followWrapped();
    void follow(fnd::Observable& object, const QStringList& keys, const QString& renamedKey = QString());
    void wrapContact(const std::shared_ptr<QXContactDataModel>& contact);

    std::optional<qint64> uin_;
    std::shared_ptr<QXProfile> profile_;
    std::shared_ptr<QXContactDataModel> contact_;
    std::optional<QXPubDirAPIContact> pubDirContact_;
    qint32 dummyStatusCode_ = 0;
    bool isWelcomeMessageToBeSent_ = false;
    bool isAutoMessageSent_ = false;
    // A wrapper is made for every contact of the list, most of them never shown: the wrapped
    // object is followed from the wrapper's first observer on.
    bool following_ = false;
    std::vector<fnd::Observation> followed_;
};

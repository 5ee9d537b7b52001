#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class QXContactGift;

// A contact as every screen reads it: the stored contact (QXContactDataModel) and the chat
// partners who are not on the list both answer it.
class QXContactProtocol {
public:
    virtual ~QXContactProtocol() = default;

    virtual std::optional<qint64> uin() const = 0;
    virtual QString showName() const = 0;
    virtual QString firstName() const = 0;
    virtual QString lastName() const = 0;
    virtual QString nickName() const = 0;
    virtual QString homePhone() const = 0;
    virtual QString mobilePhone() const = 0;
    virtual QString email() const = 0;
    virtual QString www() const = 0;
    virtual bool flagFriend() const = 0;
    virtual bool flagBlocked() const = 0;
    virtual bool flagFavourite() const = 0;
    virtual bool flagBot() const = 0;
    virtual bool flagNoArchive() const = 0;
    virtual std::optional<qint64> showNameAid() const = 0;
    virtual std::optional<qint64> firstNameAid() const = 0;
    virtual std::optional<qint64> lastNameAid() const = 0;
    virtual std::optional<qint64> nickNameAid() const = 0;
    virtual std::optional<qint64> homePhoneAid() const = 0;
    virtual std::optional<qint64> mobilePhoneAid() const = 0;
    virtual std::optional<qint64> emailAid() const = 0;
    virtual std::optional<qint64> wwwAid() const = 0;
    virtual std::optional<qint64> flagFriendAid() const = 0;
    virtual QString uinString() const = 0;
    virtual quint32 avatarVersion() const = 0;
    virtual qint32 statusCode() const = 0;
    virtual QString statusDescription() const = 0;
    virtual bool bilateralAcquaintance() const = 0;
    virtual bool sipAudio() const = 0;
    virtual QImage avatar() const = 0;
    virtual std::shared_ptr<QXContactGift> gift() const = 0;
    virtual bool userbarPresent() const = 0;
    virtual QImage userbar() const = 0;
    virtual qint32 gameId() const = 0;
    virtual qint32 gameState() const = 0;
    virtual bool isBot() const = 0;
    virtual bool hasBotExtendedStatus() const = 0;
    virtual QString botWelcomeMessage() const = 0;
    virtual QString botAutoMessage() const = 0;
    virtual void setIsWelcomeMessageToBeSent(bool toBeSent) = 0;
    virtual bool isWelcomeMessageToBeSent() const = 0;
    virtual void setIsAutoMessageSent(bool sent) = 0;
    virtual bool isAutoMessageSent() const = 0;
    virtual void setEdiscForFriendsEmpty(bool empty) = 0;
    virtual bool ediscForFriendsEmpty() const = 0;
    virtual void setEdiscForFriendsPath(const QString& path) = 0;
    virtual QString ediscForFriendsPath() const = 0;
    virtual void setEdiscForFriendsModificationDate(const QDateTime& date) = 0;
    virtual QDateTime ediscForFriendsModificationDate() const = 0;
    // The order of the two contacts' sort keys (QXContactSortKey): negative, 0 or positive.
    virtual int compare(const QXContactProtocol& other) const = 0;
    // The value of the attribute of that type; a null text when there is none.
    virtual QString attributeForKey(const QString& type) const = 0;
};

// A contact's sort key: favourites first ("1", else "2"); among the rest people before bots;
// available before unavailable; blocked contacts and status 6 last; then the show name ("(null)"
// when there is none).
QString QXContactSortKey(const QXContactProtocol& contact);

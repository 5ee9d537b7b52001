#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"

#include <QDateTime>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QXContactDataModel;
class QXContactGift;
class QXGraphicalStatusControllerListener;
class QXImageControllerListener;
class QXImageRequest;

// A user's live data: what the IM session tells about the user while the profile is logged in
// and what is never stored (status, description, capabilities, gift, bot and e-disc data, game
// state). One object per user number, kept by the contacts manager; the stored contact of the
// number binds itself to it and re-announces its changes.
//
// Every setter announces its own key when the value changes; some announce derived keys as
// well ("userbar", "avatar", "gift"). Main thread only.
class QXContactExternals : public fnd::Observable {
public:
    // initWithUin: status code 0, no userbar, the e-disc folder marked empty.
    explicit QXContactExternals(qint64 uin);
    ~QXContactExternals() override;

    qint64 uin() const { return uin_; }

    // Only the low 8 bits are kept (the plain code without its flag bits).
    qint32 statusCode() const { return statusCode_; }
    void setStatusCode(qint32 code);
    const QString& statusDescription() const { return statusDescription_; }
    void setStatusDescription(const QString& description);
    // Bit 0x100 sets userbarPresent; no other flag bit is kept.
    void setStatusFlags(quint32 flags);
    // Bit 0x8 sets bilateralAcquaintance, bit 0x1 sipAudio.
    void setCapabilities(quint32 capabilities);

    const std::shared_ptr<QXContactGift>& gift() const { return gift_; }
    // Follows the new gift's picture: each change of it is announced as a change of "gift".
    void setGift(std::shared_ptr<QXContactGift> gift);

    qint32 gameId() const { return gameId_; }
    void setGameId(qint32 gameId);
    // 0 no game, 1 the opponent is to move, 2 the user is to move.
    qint32 gameState() const { return gameState_; }
    void setGameState(qint32 gameState);

    bool hasBotExtendedStatus() const { return hasBotExtendedStatus_; }
    void setHasBotExtendedStatus(bool isBot);
    const QString& botWelcomeMessage() const { return botWelcomeMessage_; }
    void setBotWelcomeMessage(const QString& message);
    const QString& botAutoMessage() const { return botAutoMessage_; }
    void setBotAutoMessage(const QString& message);

    const QString& ediscForFriendsPath() const { return ediscForFriendsPath_; }
    void setEdiscForFriendsPath(const QString& path);
    bool ediscForFriendsEmpty() const { return ediscForFriendsEmpty_; }
    void setEdiscForFriendsEmpty(bool empty);
    const QDateTime& ediscForFriendsModificationDate() const { return ediscForFriendsModificationDate_; }
    void setEdiscForFriendsModificationDate(const QDateTime& date);

    bool userbarPresent() const { return userbarPresent_; }
    bool bilateralAcquaintance() const { return bilateralAcquaintance_; }
    bool sipAudio() const { return sipAudio_; }
    // The graphical status named by the description while the flags announce one; none until
    // it has been downloaded ("userbar" is announced then). userbarImage keeps its stretch caps.
    QImage userbar() const;
    ui::Image userbarImage() const;

    // 0 while the image controller lists the number as one without avatar.
    quint32 avatarVersion() const;
    // Announces "avatar" around the change.
    void setAvatarVersion(quint32 version);
    // The avatar manager's picture of the number at a size in points (a download may start):
    // none while the avatar version is 0 or the manager knows of no avatar of the number.
    QImage avatarWithSize(QSizeF size) const;
    QImage avatar() const { return avatarWithSize(QSizeF(40, 40)); }
    // Without a number (0) the application's "default_avatar.png"; else the avatar manager's
    // picture of the number, or none.
    static ui::Image avatarWithUinSize(qint64 uin, QSizeF size);
    static ui::Image avatarWithUin(qint64 uin) { return avatarWithUinSize(uin, QSizeF(40, 40)); }

    // The image controller's answers to an avatar request of this number: a finished request
    // without a picture sets the version to 0; a 204 ("no avatar") lists the number as one
    // without avatar. The listener is handed to the controller with such requests.
    QXImageControllerListener* imageControllerListener() const { return imageListener_.get(); }
    void imageControllerDidFinishRequest(const std::shared_ptr<QXImageRequest>& request);
    void imageControllerDidFailRequestWithStatus(int status);

    // The stored contact bound to these data (set and cleared by the contact; not kept alive).
    std::shared_ptr<QXContactDataModel> contactDataModel() const { return contactDataModel_.lock(); }
    void setContactDataModel(std::weak_ptr<QXContactDataModel> contact) { contactDataModel_ = std::move(contact); }
    bool isBoundTo(const QXContactDataModel* contact) const;

    // Hears every key announced here, its will-change ahead of this object's observers and its
    // did-change likewise: a bound contact re-announces the live data under its own name with
    // one hook instead of an observation per key (thousands of contacts are bound at once).
    // One hook per follower; adding again replaces it. A hook may remove itself or others.
    using Relay = std::function<void(const QString& key, bool prior)>;
    void addRelay(const void* follower, Relay relay);
    void removeRelay(const void* follower);

    // Announcements go through the relays too (they hide Observable's of the same names).
    void willChangeValueForKey(const QString& key);
    void didChangeValueForKey(const QString& key);
    template <class T, class U>
    void changeValueForKey(const QString& key, T& field, U&& value)
    {
        willChangeValueForKey(key);
        field = std::forward<U>(value);
        didChangeValueForKey(key);
    }

    QVariant valueForKey(const QString& key) const override;

private:
    void relay(const QString& key, bool prior);

    template <class T>
    void setAnnounced(const QString& key, T& field, const T& value)
    {
        if (field == value)
            return;
        changeValueForKey(key, field, value);
    }

    qint64 uin_ = 0;
    qint32 statusCode_ = 0;
    QString statusDescription_;
    std::shared_ptr<QXContactGift> gift_;
    // Hears the graphical-status controller for this object; the controller holds it weakly, so
    // it goes with this object.
    std::shared_ptr<QXGraphicalStatusControllerListener> userbarListener_;
    std::unique_ptr<QXImageControllerListener> imageListener_;
    fnd::Observation giftImageObservation_;
    qint32 gameId_ = 0;
    qint32 gameState_ = 0;
    bool hasBotExtendedStatus_ = false;
    QString botWelcomeMessage_;
    QString botAutoMessage_;
    QString ediscForFriendsPath_;
    bool ediscForFriendsEmpty_ = true;
    QDateTime ediscForFriendsModificationDate_;
    bool userbarPresent_ = false;
    bool bilateralAcquaintance_ = false;
    bool sipAudio_ = false;
    quint32 avatarVersion_ = 0;
    std::weak_ptr<QXContactDataModel> contactDataModel_;
    std::vector<std::pair<const void*, Relay>> relays_;
};

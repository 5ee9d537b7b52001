/*
 * Keeps the live state of one number, such as status, userbar, gift, game, bot texts and avatar
 * version, and tells observers by key when it changes. Setters change their field between a will
 * and a did announcement, and both pass through the overrides here, which call the relay hooks
 * first and then Observable. Two small listeners bring in outside events: a userbar picture that
 * was updated, and an avatar request that finished or failed. Pictures are not stored here but
 * asked for on each read, from the graphical status controller or the avatar manager.
 * valueForKey() gives the same state to readers by key.
 */
#include "modules/status/QXContactExternals.h"

#include "modules/status/QXContactGift.h"
#include "modules/status/QXGraphicalStatusController.h"
#include "modules/status/QXImageController.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "accounts/QXAvatarManagerInterface.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kUserbarKey = QStringLiteral("userbar");

// Passes on an update without its name, so the callback runs whichever graphical status was
// updated.
class UserbarListener : public QXGraphicalStatusControllerListener {
public:
    explicit UserbarListener(std::function<void()> updated) : updated_(std::move(updated)) {}
    void graphicalStatusControllerDidUpdateGraphicalStatusWithName(QXGraphicalStatusController*, const QString&) override
    {
        updated_();
    }

private:
    std::function<void()> updated_;
};

// Forwards avatar request results to the externals through a plain pointer, which is why the
// destructor must unregister it before the externals go.
class ImageListener : public QXImageControllerListener {
public:
    explicit ImageListener(QXContactExternals* externals) : externals_(externals) {}
    void imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>& request) override
    {
        externals_->imageControllerDidFinishRequest(request);
    }
    void imageControllerDidFailRequestWithError(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&,
                                                const fnd::Error& error) override
    {
        // Only codes of the avatar API's own domain are passed on. The same number in another
        // domain, say 204, has a different meaning and must not blacklist the number.
        if (error.domain == kQXAvatarAPIErrorDomain)
            externals_->imageControllerDidFailRequestWithStatus(error.code);
    }

private:
    QXContactExternals* externals_;
};

} // namespace

QXContactExternals::QXContactExternals(qint64 uin)
    : uin_(uin), userbarListener_(std::make_shared<UserbarListener>([this] {
          // No field changes here: the picture behind the current description has been updated,
          // and the pair of announcements makes observers read it again. The two keys are nested,
          // so the one opened first is closed last.
          willChangeValueForKey(QStringLiteral("userbarPresent"));
          willChangeValueForKey(kUserbarKey);
          didChangeValueForKey(kUserbarKey);
          didChangeValueForKey(QStringLiteral("userbarPresent"));
      })),
      imageListener_(std::make_unique<ImageListener>(this))
{
}

QXContactExternals::~QXContactExternals()
{
    // The image controller holds its listeners by address.
    if (const auto controller = QXImageControllerInterface::sharedImageController())
        controller->unregisterListener(imageListener_.get());
}

void QXContactExternals::setStatusCode(qint32 code)
{
    // Only the low byte is kept: 0x1403 is stored as 3, and -1 as 255.
    setAnnounced(QStringLiteral("statusCode"), statusCode_, qint32(code & 0xFF));
}

void QXContactExternals::setStatusDescription(const QString& description)
{
    // QString treats a null and an empty text as equal, so nullness is compared separately. Going
    // from null to "" is therefore still announced.
    if (statusDescription_ == description && statusDescription_.isNull() == description.isNull())
        return;
    // The userbar picture is looked up by the description, so it changes along with it while the
    // flag is on. Its will call has to come before the new text is set and its did call after, so
    // that a reader sees the old and then the new picture.
    const bool userbarFollows = userbarPresent_;
    if (userbarFollows)
        willChangeValueForKey(kUserbarKey);
    changeValueForKey(QStringLiteral("statusDescription"), statusDescription_, description);
    if (userbarFollows)
        didChangeValueForKey(kUserbarKey);
}

void QXContactExternals::setStatusFlags(quint32 flags)
{
    // Only bit 0x100 counts: 0x110 means present, 0x0FF means absent. Changes in the other bits
    // alone return below without an announcement.
    const bool present = (flags & 0x100) != 0;
    if (present == userbarPresent_)
        return;
    // userbarImage() is empty while the flag is off, so the picture is announced around the flag's
    // change.
    willChangeValueForKey(kUserbarKey);
    changeValueForKey(QStringLiteral("userbarPresent"), userbarPresent_, present);
    didChangeValueForKey(kUserbarKey);
}

void QXContactExternals::setCapabilities(quint32 capabilities)
{
    // The two bits are independent: 0x9 turns both on, 0x8 only the acquaintance, 0x2 neither.
    setAnnounced(QStringLiteral("bilateralAcquaintance"), bilateralAcquaintance_, (capabilities & 0x8) != 0);
    setAnnounced(QStringLiteral("sipAudio"), sipAudio_, (capabilities & 0x1) != 0);
}

void QXContactExternals::setGift(std::shared_ptr<QXContactGift> gift)
{
    if (gift == gift_)
        return;
    // The old gift's observation ends before the swap, so a later image change of that gift is no
    // longer announced as a change of this one.
    giftImageObservation_.reset();
    changeValueForKey(QStringLiteral("gift"), gift_, std::move(gift));
    if (gift_) {
        // With the Prior option the handler runs before and after the image changes. The two runs
        // become the will and did of "gift", so whoever observes the gift also hears of its
        // picture. A null gift leaves nothing observed.
        giftImageObservation_ = gift_->observe(QStringLiteral("image"), fnd::ObservingOption::Prior,
                                               [this](const fnd::KeyValueChange& change) {
                                                   if (change.isPrior)
                                                       willChangeValueForKey(QStringLiteral("gift"));
                                                   else
                                                       didChangeValueForKey(QStringLiteral("gift"));
                                               });
    }
}

void QXContactExternals::setGameId(qint32 gameId)
{
    setAnnounced(QStringLiteral("gameId"), gameId_, gameId);
}

void QXContactExternals::setGameState(qint32 gameState)
{
    setAnnounced(QStringLiteral("gameState"), gameState_, gameState);
}

void QXContactExternals::setHasBotExtendedStatus(bool isBot)
{
    setAnnounced(QStringLiteral("hasBotExtendedStatus"), hasBotExtendedStatus_, isBot);
}

void QXContactExternals::setBotWelcomeMessage(const QString& message)
{
    changeValueForKey(QStringLiteral("botWelcomeMessage"), botWelcomeMessage_, message);
}

void QXContactExternals::setBotAutoMessage(const QString& message)
{
    changeValueForKey(QStringLiteral("botAutoMessage"), botAutoMessage_, message);
}

void QXContactExternals::setEdiscForFriendsPath(const QString& path)
{
    setAnnounced(QStringLiteral("ediscForFriendsPath"), ediscForFriendsPath_, path);
}

void QXContactExternals::setEdiscForFriendsEmpty(bool empty)
{
    setAnnounced(QStringLiteral("ediscForFriendsEmpty"), ediscForFriendsEmpty_, empty);
}

void QXContactExternals::setEdiscForFriendsModificationDate(const QDateTime& date)
{
    setAnnounced(QStringLiteral("ediscForFriendsModificationDate"), ediscForFriendsModificationDate_, date);
}

ui::Image QXContactExternals::userbarImage() const
{
    // Without the flag or a description no lookup is made. Otherwise the listener goes along with
    // the request, and a later update of the picture comes back as the announcements set up in the
    // constructor.
    if (!userbarPresent_ || statusDescription_.isEmpty())
        return {};
    return QXGraphicalStatusController::defaultController()->graphicalStatusWithNameAndListener(statusDescription_,
                                                                                                userbarListener_);
}

QImage QXContactExternals::userbar() const
{
    const ui::Image image = userbarImage();
    return image ? image.qImage() : QImage();
}

void QXContactExternals::setAvatarVersion(quint32 version)
{
    // Announced under "avatar", since a new version means a new picture to read.
    changeValueForKey(QStringLiteral("avatar"), avatarVersion_, version);
}

quint32 QXContactExternals::avatarVersion() const
{
    // A blacklisted number reports 0 while the stored version stays as it was. Numbers of zero or
    // below skip the blacklist check.
    if (uin_ > 0 && QXImageController::sharedImageController()->isUinBlacklisted(uin_))
        return 0;
    return avatarVersion_;
}

QImage QXContactExternals::avatarWithSize(QSizeF size) const
{
    // The live data never learn a version themselves: the avatar manager's version of the
    // number says whether there is a picture to ask for.
    if (uin_ <= 0 || QXImageController::sharedImageController()->isUinBlacklisted(uin_))
        return QImage();
    const auto manager = QXAvatarManagerInterface::shared();
    if (!manager)
        return QImage();
    const quint32 version = manager->avatarVersionForUin(QString::number(uin_));
    // Both values mean there is no picture to request, so the result is a null image, not a
    // placeholder.
    if (version == 0 || version == QXAvatarManagerInterface::kAvatarVersionNotFound)
        return QImage();
    const ui::Image image = avatarWithUinSize(uin_, size);
    return image ? image.qImage() : QImage();
}

ui::Image QXContactExternals::avatarWithUinSize(qint64 uin, QSizeF size)
{
    // Number 0 gets the bundled default picture. avatarWithSize() never comes here with it, as it
    // turns away numbers of zero or below first.
    if (uin == 0)
        return ui::Image::imageNamed(QStringLiteral("default_avatar.png"));
    const auto manager = QXAvatarManagerInterface::shared();
    return manager ? manager->avatarForUinSize(QString::number(uin), size) : ui::Image();
}

void QXContactExternals::imageControllerDidFinishRequest(const std::shared_ptr<QXImageRequest>& request)
{
    const auto controller = QXImageController::sharedImageController();
    willChangeValueForKey(QStringLiteral("avatar"));
    // A finished request without a picture resets the version. The field is written directly
    // because the surrounding will and did already announce "avatar"; a call to setAvatarVersion()
    // would announce it twice.
    if (controller->avatarImageForRequest(request).isNull())
        avatarVersion_ = 0;
    didChangeValueForKey(QStringLiteral("avatar"));
}

// Once the number is blacklisted, avatarVersion() gives 0 and avatarWithSize() a null image
// without asking the avatar manager. Other status codes change nothing.
void QXContactExternals::imageControllerDidFailRequestWithStatus(int status)
{
    // 204: the avatar server has no picture of the number.
    if (status == 204 && uin_ > 0)
        QXImageController::sharedImageController()->addUinToBlacklist(uin_);
}

// False when the contact is already gone, and also for a null argument, since a locked contact is
// never null.
bool QXContactExternals::isBoundTo(const QXContactDataModel* contact) const
{
    const auto bound = contactDataModel_.lock();
    return bound && bound.get() == contact;
}

// Each follower has at most one hook. Adding again replaces the hook in its old place, so the
// calling order stays.
void QXContactExternals::addRelay(const void* follower, Relay relay)
{
    for (auto& [who, hook] : relays_) {
        if (who == follower) {
            hook = std::move(relay);
            return;
        }
    }
    relays_.emplace_back(follower, std::move(relay));
}

// An unknown follower is ignored. A hook may call this while it runs, because relay() works on
// copies.
void QXContactExternals::removeRelay(const void* follower)
{
    std::erase_if(relays_, [follower](const auto& entry) { return entry.first == follower; });
}

void QXContactExternals::relay(const QString& key, bool prior)
{
    if (relays_.empty())
        return;
    // With a single follower only its hook is copied, not the whole list.
    if (relays_.size() == 1) {
        // A copy: the hook may remove itself while it runs.
        const Relay hook = relays_.front().second;
        hook(key, prior);
        return;
    }
    // Hooks may add or remove followers, which would invalidate a loop over the list itself. A
    // follower added during this round is first called in the next one.
    const auto hooks = relays_;
    for (const auto& [follower, hook] : hooks) {
        // The copy may name followers that an earlier hook has just removed. With A, B and C, if
        // A's hook removes B, then B is skipped and C still runs.
        const bool stillThere = std::any_of(relays_.begin(), relays_.end(),
                                            [who = follower](const auto& entry) { return entry.first == who; });
        if (stillThere)
            hook(key, prior);
    }
}

// Relay hooks hear of a change before the object's own observers, here and in
// didChangeValueForKey(), so followers can prepare for it first.
void QXContactExternals::willChangeValueForKey(const QString& key)
{
    relay(key, true);
    Observable::willChangeValueForKey(key);
}

void QXContactExternals::didChangeValueForKey(const QString& key)
{
    relay(key, false);
    Observable::didChangeValueForKey(key);
}

QVariant QXContactExternals::valueForKey(const QString& key) const
{
    // Built once on the first call and shared by all instances, which is why each reader takes the
    // object as its argument. "userbar" and "avatarVersion" go through their getters, so the
    // presence flag and the blacklist apply here too. A missing gift gives an invalid QVariant.
    static const QHash<QString, std::function<QVariant(const QXContactExternals&)>> readers = {
        {QStringLiteral("uin"), [](const QXContactExternals& e) { return QVariant(e.uin_); }},
        {QStringLiteral("statusCode"), [](const QXContactExternals& e) { return QVariant(e.statusCode_); }},
        {QStringLiteral("statusDescription"), [](const QXContactExternals& e) { return QVariant(e.statusDescription_); }},
        {QStringLiteral("avatar"), [](const QXContactExternals& e) { return QVariant(e.avatar()); }},
        {QStringLiteral("gift"), [](const QXContactExternals& e) { return e.gift_ ? fnd::variantFromObject(e.gift_) : QVariant(); }},
        {QStringLiteral("userbar"), [](const QXContactExternals& e) { return QVariant(e.userbar()); }},
        {QStringLiteral("userbarPresent"), [](const QXContactExternals& e) { return QVariant(e.userbarPresent_); }},
        {QStringLiteral("ediscForFriendsEmpty"), [](const QXContactExternals& e) { return QVariant(e.ediscForFriendsEmpty_); }},
        {QStringLiteral("ediscForFriendsPath"), [](const QXContactExternals& e) { return QVariant(e.ediscForFriendsPath_); }},
        {QStringLiteral("ediscForFriendsModificationDate"),
         [](const QXContactExternals& e) { return QVariant(e.ediscForFriendsModificationDate_); }},
        {QStringLiteral("bilateralAcquaintance"), [](const QXContactExternals& e) { return QVariant(e.bilateralAcquaintance_); }},
        {QStringLiteral("sipAudio"), [](const QXContactExternals& e) { return QVariant(e.sipAudio_); }},
        {QStringLiteral("hasBotExtendedStatus"), [](const QXContactExternals& e) { return QVariant(e.hasBotExtendedStatus_); }},
        {QStringLiteral("gameId"), [](const QXContactExternals& e) { return QVariant(e.gameId_); }},
        {QStringLiteral("gameState"), [](const QXContactExternals& e) { return QVariant(e.gameState_); }},
        {QStringLiteral("botWelcomeMessage"), [](const QXContactExternals& e) { return QVariant(e.botWelcomeMessage_); }},
        {QStringLiteral("botAutoMessage"), [](const QXContactExternals& e) { return QVariant(e.botAutoMessage_); }},
        {QStringLiteral("avatarVersion"), [](const QXContactExternals& e) { return QVariant(e.avatarVersion()); }},
    };
    // Keys not in the table are left to Observable.
    const auto reader = readers.constFind(key);
    if (reader != readers.constEnd())
        return (*reader)(*this);
    return Observable::valueForKey(key);
}

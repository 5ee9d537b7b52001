#include "accounts/QXProfile.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXProfileModel.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"
#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "platform/ui/Image.h"
#include "protocol/QXExtendedStatus.h"

#include <array>

namespace {

const QString kAvatarKey = QStringLiteral("avatar");
const QString kAvatarVersionKey = QStringLiteral("avatarVersion");
const QString kAvatarVersionAttribute = QStringLiteral("_AvatarVersion");

// The sizes the own avatar is drawn at: the status strip, the lists and the own-status screen.
constexpr std::array<qreal, 3> kOwnAvatarSides = {30, 40, 80};

} // namespace

class QXProfile::ImageListener : public QXImageControllerListener {
public:
    explicit ImageListener(std::weak_ptr<QXProfile> profile) : profile_(std::move(profile)) {}
    ~ImageListener() override
    {
        if (const auto controller = QXImageControllerInterface::sharedImageController())
            controller->unregisterListener(this);
    }

    void imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) override
    {
        if (const auto profile = profile_.lock())
            profile->announceAvatar();
    }
    void imageControllerDidFailRequestWithError(QXImageControllerInterface* controller,
                                                const std::shared_ptr<QXImageRequest>&, const fnd::Error& error) override
    {
        // 204: the avatar server has no picture of the number, so it is not asked again.
        const auto profile = profile_.lock();
        if (!profile || !controller || error.domain != kQXAvatarAPIErrorDomain || error.code != 204)
            return;
        bool isNumber = false;
        const qint64 uin = profile->qxId().toLongLong(&isNumber);
        if (isNumber && uin > 0)
            controller->addUinToBlacklist(uin);
    }

private:
    std::weak_ptr<QXProfile> profile_;
};

ui::Image QXProfile::avatarWithSize(const QSizeF& size)
{
    const QString uin = qxId();
    const auto manager = QXAvatarManagerInterface::shared();
    bool isNumber = false;
    if (!manager || uin.toLongLong(&isNumber) <= 0 || !isNumber)
        return ui::Image();
    const quint32 version = manager->avatarVersionForUin(uin);
    if (version == 0 || version == QXAvatarManagerInterface::kAvatarVersionNotFound)
        return ui::Image();
    prefetchAvatarsIfNeeded();
    return manager->avatarForUinSize(uin, size);
}

qint32 QXProfile::avatarVersion() const
{
    return model_ ? model_->attributeValueForName(kAvatarVersionAttribute).toString().toInt() : 0;
}

void QXProfile::setAvatarVersion(qint32 version)
{
    if (!model_ || (version == avatarVersion() && model_->attributeValueForName(kAvatarVersionAttribute).isValid()))
        return;
    model_->willChangeValueForKey(kAvatarVersionKey);
    model_->willChangeValueForKey(kAvatarKey);
    model_->setAttributeValueForName(QString::asprintf("%i", version), kAvatarVersionAttribute);
    avatarsPrefetched_ = false;
    model_->didChangeValueForKey(kAvatarKey);
    model_->didChangeValueForKey(kAvatarVersionKey);
    saveRecord();
    prefetchAvatarsIfNeeded();
}

void QXProfile::prefetchAvatarsIfNeeded()
{
    const auto manager = QXAvatarManagerInterface::shared();
    const QString uin = qxId();
    // No record or no stored version reads as version 0.
    const qint32 version = avatarVersion();
    if (avatarsPrefetched_ || !manager || version <= 0 || manager->avatarVersionForUin(uin) != quint32(version))
        return;
    avatarsPrefetched_ = true;
    for (const qreal side : kOwnAvatarSides)
        manager->avatarForUinSize(uin, QSizeF(side, side));
}

ui::Image QXProfile::avatar()
{
    return avatarWithSize(QSizeF(40, 40));
}

void QXProfile::clientDidReceiveExtendedStatusForQXNumber(QXClient& /*client*/,
                                                         const std::shared_ptr<QXExtendedStatus>& status, qint32 qxNumber)
{
    if (!status || qxNumber <= 0 || QString::number(qxNumber) != qxId())
        return;
    if (status->applicationType() == QXExtendedStatus::kApplicationTypePublicDirectory) {
        publicDirectoryStatusReceived(*status);
        return;
    }
    if (status->applicationType() != QXExtendedStatus::kApplicationTypeAvatar)
        return;
    // The contacts manager, an earlier observer of the client, has given the manager the
    // status's version already.
    const auto manager = QXAvatarManagerInterface::shared();
    const quint32 version = manager ? manager->avatarVersionForUin(qxId()) : QXAvatarManagerInterface::kAvatarVersionNotFound;
    if (version != QXAvatarManagerInterface::kAvatarVersionNotFound && version != quint32(avatarVersion()))
        setAvatarVersion(qint32(version));
    else
        announceAvatar();
    prefetchAvatarsIfNeeded();
}

QXImageControllerListener* QXProfile::imageListener()
{
    if (!imageListener_)
        imageListener_ = std::make_shared<ImageListener>(weak_from_this());
    return imageListener_.get();
}

void QXProfile::announceAvatar()
{
    if (!model_)
        return;
    model_->willChangeValueForKey(kAvatarKey);
    model_->didChangeValueForKey(kAvatarKey);
}

#pragma once

#include "modules/status/QXImageControllerRequestDesc.h"

#include <QSize>
#include <QString>
#include <QVariantMap>

#include <optional>

class QXImageControllerListener;

// One caller's request for a picture: the description, the listener told when it is fetched
// (not owned: listeners unregister themselves before they go), a tag and user info, and for
// avatars the number and pixel size asked for. The kit's views know it by the name
// QXImageRequest.
class QXImageRequest : public QXImageControllerRequestDesc {
public:
    using QXImageControllerRequestDesc::QXImageControllerRequestDesc;
    explicit QXImageRequest(const QXImageControllerRequestDesc& desc) : QXImageControllerRequestDesc(desc) {}

    QXImageControllerListener* listener() const { return listener_; }
    void setListener(QXImageControllerListener* listener) { listener_ = listener; }
    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    const QVariantMap& userInfo() const { return userInfo_; }
    void setUserInfo(const QVariantMap& userInfo) { userInfo_ = userInfo; }
    const std::optional<qint64>& requestedAvatarUin() const { return requestedAvatarUin_; }
    void setRequestedAvatarUin(std::optional<qint64> uin) { requestedAvatarUin_ = uin; }
    const QSize& requestedAvatarSize() const { return requestedAvatarSize_; }
    void setRequestedAvatarSize(const QSize& size) { requestedAvatarSize_ = size; }

private:
    QXImageControllerListener* listener_ = nullptr;
    QString tag_;
    QVariantMap userInfo_;
    std::optional<qint64> requestedAvatarUin_;
    QSize requestedAvatarSize_;
};

using QXImageControllerRequest = QXImageRequest;

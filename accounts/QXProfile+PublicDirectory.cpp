// The own public-directory data: a "pubdir" status of the own number with a new timestamp
// fetches the person again; name, age, gender and city go to the record and the configuration.
#include "accounts/QXProfile.h"

#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXContextMemberMakers.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfileModel.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "protocol/QXExtendedStatus.h"

namespace {

const QString kGetUserDataType = QStringLiteral("kQXPubDirAPIGetUserData");
const QString kUserIdParam = QStringLiteral("userId");
const QString kAgeKey = QStringLiteral("age");
const QString kGenderKey = QStringLiteral("gender");
const QString kCityKey = QStringLiteral("city");
const QString kTimestampKey = QStringLiteral("pubdirTimestamp");
const QString kHasDataKey = QStringLiteral("hasPublicDirectoryData");

} // namespace

// Hears the directory for the profile, which it only watches.
class QXProfile::DirectoryListener : public QXAPIDataRequestDelegate {
public:
    explicit DirectoryListener(std::weak_ptr<QXProfile> profile) : profile_(std::move(profile)) {}
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override
    {
        if (const auto profile = profile_.lock())
            profile->handleResult(request);
    }

private:
    std::weak_ptr<QXProfile> profile_;
};

qint32 QXProfile::age() const
{
    return model_ ? model_->attributeValueForName(kAgeKey).toInt() : 0;
}

qint32 QXProfile::gender() const
{
    return model_ ? model_->attributeValueForName(kGenderKey).toInt() : 0;
}

QString QXProfile::city() const
{
    return model_ ? model_->attributeValueForName(kCityKey).toString() : QString();
}

bool QXProfile::hasPublicDirectoryData() const
{
    if (!model_)
        return false;
    for (const QString& key : {kAgeKey, kGenderKey, kCityKey})
        if (model_->attributeValueForName(key).isNull())
            return false;
    return true;
}

void QXProfile::publicDirectoryStatusReceived(const QXExtendedStatus& status)
{
    const QString timestamp = status.applicationDataAsString();
    if (!model_ || timestamp.isEmpty())
        return;
    const QVariant stored = model_->attributeValueForName(kTimestampKey);
    if (!stored.isNull() && stored.toString() == timestamp)
        return;
    if (accessToken_.isEmpty()) {
        publicDirectoryTimestampAwaitingToken_ = timestamp;
        return;
    }
    takePublicDirectoryTimestamp(timestamp);
}

void QXProfile::takePublicDirectoryTimestamp(const QString& timestamp)
{
    publicDirectoryTimestampAwaitingToken_.clear();
    model_->setAttributeValueForName(timestamp, kTimestampKey);
    getPublicDirectoryData();
}

void QXProfile::fetchPublicDirectoryDataAwaitingToken()
{
    if (model_ && !accessToken_.isEmpty() && !publicDirectoryTimestampAwaitingToken_.isEmpty())
        takePublicDirectoryTimestamp(publicDirectoryTimestampAwaitingToken_);
}

void QXProfile::getPublicDirectoryData()
{
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!engine)
        return;
    if (const auto registerTypes = QXContextMutable::memberMakers().registerPubDirRequestsInAPIDataEngine)
        registerTypes(*engine);
    if (!directoryListener_)
        directoryListener_ = std::make_shared<DirectoryListener>(weak_from_this());
    auto request = std::make_shared<QXAPIDataRequest>(directoryListener_, kGetUserDataType, true);
    request->addParamForKey(qxId(), kUserIdParam);
    publicDirectoryRequestId_ = engine->getData(request);
}

void QXProfile::setAnnouncedAttribute(const QString& name, const QVariant& value)
{
    model_->willChangeValueForKey(name);
    model_->setAttributeValueForName(value, name);
    model_->didChangeValueForKey(name);
}

void QXProfile::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (!request || !model_ || request->requestType() != kGetUserDataType)
        return;
    // Only the last request counts: an older answer would bring back older data.
    if (request->requestId() != publicDirectoryRequestId_)
        return;
    publicDirectoryRequestId_ = 0;
    const auto answered = QXContextMutable::memberMakers().publicDirectoryAnswered;
    if (request->error() || (answered && !answered(*request))) {
        // No answer is no news: what the record holds stays, and the timestamp is forgotten so
        // that the next status of the same data asks again. The login ad waited for the answer,
        // not for the data: it comes all the same.
        model_->removeAttributeValueForName(kTimestampKey);
        loadAwaitedBigAd();
        saveRecord();
        return;
    }
    const auto reader = QXContextMutable::memberMakers().publicDirectoryPersonOfRequest;
    const std::optional<QXPublicDirectoryPerson> person = reader ? reader(*request) : std::nullopt;
    model_->willChangeValueForKey(kHasDataKey);
    if (person) {
        setName(person->label.isEmpty() ? qxId() : person->label);
        setAnnouncedAttribute(kAgeKey, QString::asprintf("%d", int(person->age.value_or(0))));
        setAnnouncedAttribute(kGenderKey, QString::asprintf("%i", person->gender));
        setAnnouncedAttribute(kCityKey, person->city.isNull() ? QStringLiteral("") : person->city);
    } else {
        setName(qxId());
    }
    model_->didChangeValueForKey(kHasDataKey);
    // The configuration depends on age, gender and city.
    if (const auto context = context_.lock())
        if (const auto manager = context->configuratorManager())
            manager->updateConfiguratorInBackgroundWithProfile(*this);
    loadAwaitedBigAd();
    saveRecord();
}

/*
 * Walks one recording through invite, upload and bye as a small state machine. Each step sets
 * state_ and posts a request, and the matching didReceived callback checks state_ before it starts
 * the next step. The invite's answer is kept in streamDescription_, which gives the upload its
 * location and the bye its stream id. The manager must be owned by a std::shared_ptr before a
 * dialog starts, because shared_from_this() throws otherwise.
 */
#include "modules/edisc/stream/QXStreamManager.h"

#include "modules/edisc/stream/ConnectionManager.h"
#include "modules/edisc/stream/ZUVAByeDataModel.h"
#include "modules/edisc/stream/ZUVAInviteDataModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include <QUrl>

namespace {

const QString kZuvaXmlContentType = QStringLiteral("text/xml; charset=UTF-8");

} // namespace

QString QXStreamManager::signallingBaseURL()
{
    QString base = fnd::UserDefaults::standardUserDefaults()->stringForKey(kSignallingBaseURLKey);
    if (base.isEmpty())
        base = kDefaultSignallingBaseURL;
    // The request paths begin with a slash, so trailing ones are dropped here: a base ending in
    // "8080//" is cut back to "8080".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

void QXStreamManager::startNewDialogForVideoDataUpload(const QByteArray& data)
{
    // Stored before the invite goes out, since uploadVideoData() reads it only once the answer has
    // come.
    dataForUpload_ = data;
    startNewDialog();
}

void QXStreamManager::startNewDialog()
{
    const ZUVAInviteDataModel invite;
    const auto connections = ConnectionManager::sharedManager();
    connections->setDelegate(weak_from_this());
    // Set before the request is sent, so that an answer finds the state it is checked against.
    state_ = State::Invited;
    connections->sendToURLDataViaPostWithContentTypeDelegate(signallingBaseURL() + QStringLiteral("/signalisation/zuva/invite"),
                                                             invite.generateOutputData(), kZuvaXmlContentType,
                                                             shared_from_this());
}

void QXStreamManager::didReceivedInviteResponseString(const QString& answer)
{
    if (state_ != State::Invited)
        return abandon("an invite answer out of turn");
    streamDescription_ = ZUVAInviteResponseModel::modelWithXMLData(answer.toUtf8());
    if (!streamDescription_)
        return abandon("an invite answer that is not a stream description");
    uploadVideoData();
}

void QXStreamManager::uploadVideoData()
{
    if (!streamDescription_)
        return abandon("no stream to upload to");
    // The location comes from the service's answer: only a web address is uploaded to.
    const QUrl location(streamDescription_->streamURL(), QUrl::StrictMode);
    const QString scheme = location.scheme().toLower();
    // A relative path fails for want of a scheme and host, and a file URL fails on its scheme.
    if (!location.isValid() || location.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return abandon("a stream location that is not a web address");
    const auto connections = ConnectionManager::sharedManager();
    connections->setDelegate(weak_from_this());
    state_ = State::Uploading;
    connections->sendToURLDataViaPostWithContentTypeDelegate(streamDescription_->streamURL(), dataForUpload_,
                                                             QStringLiteral("video/raw"), shared_from_this());
}

void QXStreamManager::didReceivedVideoUploadResponse(const QString&)
{
    if (state_ != State::Uploading)
        return abandon("an upload answer out of turn");
    closeDialog();
}

void QXStreamManager::closeDialog()
{
    // This method is public and can be called before an invite was answered; dereferencing the
    // empty optional would be undefined.
    if (!streamDescription_)
        return abandon("no stream to close");
    ZUVAByeDataModel bye;
    bye.setStreamId(streamDescription_->streamId());
    state_ = State::Closing;
    ConnectionManager::sharedManager()->sendToURLDataViaPostWithContentTypeDelegate(
        signallingBaseURL() + QStringLiteral("/signalisation/zuva/bye"), bye.generateOutputData(), kZuvaXmlContentType,
        shared_from_this());
}

void QXStreamManager::didReceivedByeResponseString(const QString&)
{
    if (state_ != State::Closing)
        return abandon("a bye answer out of turn");
    state_ = State::Done;
}

void QXStreamManager::abandon(const char* why)
{
    // state_ is left alone, so state() still tells which step the exchange had reached.
    abandoned_ = true;
    qCWarning(lcQXNet) << "video stream exchange ended:" << why;
}

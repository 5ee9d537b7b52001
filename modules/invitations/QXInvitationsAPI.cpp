/*
 * Sends invitations and changes of their status to the service, and collects the answers. A public
 * call records its action and ids in the client's fields, and startRequest copies them into a
 * Request, so several requests can run at once without mixing. Connection callbacks find their
 * Request by the connection's address, gather the body up to a limit, then take the Request off
 * the list before readAnswer or transferFailed tells the delegate. While a request runs the client
 * holds itself alive, and the end of the session cancels it.
 */
#include "modules/invitations/QXInvitationsAPI.h"

#include "modules/invitations/QXInvitationsList.h"

#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringTable.h"
#include "platform/net/HttpConnection.h"
#include "platform/ui/AlertView.h"

#include <QUrl>

#include <algorithm>

namespace {

const QString kOfflineMessage = QStringLiteral("Musisz być połączony, żeby wysłać zaproszenie.");

// Escapes the separators used in bodies and paths, so a value cannot split a field: "a,b&c"
// becomes "a%2Cb%26c". The escaped form is plain ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Clients are made through here because startRequest calls shared_from_this(), which needs an
// object already owned by a shared_ptr.
std::shared_ptr<QXInvitationsAPI> QXInvitationsAPI::initWithContextAndDelegate(const std::shared_ptr<QXContextMutable>& context,
                                                                               std::weak_ptr<QXInvitationsAPIDelegate> delegate)
{
    return std::shared_ptr<QXInvitationsAPI>(new QXInvitationsAPI(context, std::move(delegate)));
}

QXInvitationsAPI::QXInvitationsAPI(const std::shared_ptr<QXContextMutable>& context,
                                   std::weak_ptr<QXInvitationsAPIDelegate> delegate)
    : context_(context), delegate_(std::move(delegate))
{
}

// Cancels what is still running and takes back each session key, so the session keeps no entry for
// a client that is gone.
QXInvitationsAPI::~QXInvitationsAPI()
{
    const auto context = context_.lock();
    for (Request& request : urlConnections_) {
        request.connection->cancel();
        if (context)
            context->sessionRequests().remove(request.sessionKey);
    }
}

std::shared_ptr<QXInvitationsList> QXInvitationsAPI::invitationsList() const
{
    const auto context = context_.lock();
    return context ? context->invitationsList() : nullptr;
}

// Empty when the context or its profile is missing.
QString QXInvitationsAPI::ownNumber() const
{
    const auto context = context_.lock();
    return context && context->profile() ? context->profile()->qxId() : QString();
}

// An id that is not in the list counts as no contact invitation.
bool QXInvitationsAPI::isInvitationToContact(const QString& invitationId) const
{
    const auto list = invitationsList();
    const auto entry = list ? list->getDataForInvitation(invitationId) : std::nullopt;
    return entry && entry->value(QXInvitationsList::kTypeKey).toString() == QXInvitationsList::kContactType;
}

// ---- Requests ----

void QXInvitationsAPI::inviteToGameRequestWithUserAndGame(qint64 user, const QString& game)
{
    // The action and ids must be set before sending, since startRequest takes its snapshot from
    // these fields.
    invitationsAPIAction_ = kInviteToGame;
    invitationUser_ = QString::number(user);
    invitationObjectId_ = game;
    sendInviteRequestToRecipientTypeAndRecipientIdAndContextTypeAndContextId(QStringLiteral("user"), invitationUser_,
                                                                             QStringLiteral("game"), game);
}

void QXInvitationsAPI::inviteToContactsRequestWithUser(qint64 user)
{
    invitationsAPIAction_ = kInviteToContacts;
    invitationUser_ = QString::number(user);
    // The context of a contact invitation is the inviter's own number, where a game invitation
    // names the game.
    sendInviteRequestToRecipientTypeAndRecipientIdAndContextTypeAndContextId(QStringLiteral("user"), invitationUser_,
                                                                             QStringLiteral("contacts"), ownNumber());
}

void QXInvitationsAPI::sendInviteRequestToRecipientTypeAndRecipientIdAndContextTypeAndContextId(
    const QString& recipientType, const QString& recipientId, const QString& contextType, const QString& contextId)
{
    const auto context = context_.lock();
    // Signed out, the user sees an alert and the delegate gets no call, so a caller must not wait
    // for an answer on this path.
    if (!context || !context->profile() || !context->profile()->isLogged()) {
        (new ui::AlertView(QString(), fnd::localizedString(kOfflineMessage), {}, fnd::localizedString(QStringLiteral("OK")), {}))
            ->show();
        return;
    }
    // User 123 and game 7 give "recipient=user,123&context=game,7". The four values must go into
    // one arg() call: an escaped comma, "%2C", would be read as placeholder %2 by a chained one.
    const QString body = QStringLiteral("recipient=%1,%2&context=%3,%4")
                             .arg(encoded(recipientType), encoded(recipientId), encoded(contextType), encoded(contextId));
    startRequest(QStringLiteral("POST"), QStringLiteral("/invitations.json"), body.toUtf8());
}

// With a cached body the delegate is called before this returns; otherwise the answer comes later,
// through the connection.
void QXInvitationsAPI::getAvaibleButtonsForInvitation(const QString& invitationId)
{
    invitationsAPIAction_ = kAnswerButtons;
    invitationId_ = invitationId;
    const auto list = invitationsList();
    if (const auto cached = list ? list->getCacheForInvitation(invitationId) : std::nullopt)
        return handlingInviteButtonsDataForInvitationId(*cached, invitationId);
    startRequest(QStringLiteral("GET"),
                 QStringLiteral("/invitations/user,%1/id,%2").arg(encoded(ownNumber()), encoded(invitationId)), std::nullopt);
}

void QXInvitationsAPI::changeInviteStatusToWithAdditionalStatusSenderMe(const QString& invitationId, const QString& status,
                                                                        const std::optional<QString>& additionalStatus,
                                                                        bool senderMe)
{
    invitationsAPIAction_ = kChangeStatus;
    invitationId_ = invitationId;
    const auto list = invitationsList();
    QString user = ownNumber();
    // For an invitation this profile sent, the path names the other user, whose id is known only
    // from the list entry. It must be read before the removal below, which would take it away.
    if (senderMe) {
        const auto entry = list ? list->getDataForInvitation(invitationId) : std::nullopt;
        user = entry ? entry->value(QXInvitationsList::kUserIdKey).toString() : QString();
    }
    QString body = QStringLiteral("status=") + encoded(status);
    // Missing and empty are treated alike: the parameter is left out.
    if (additionalStatus && !additionalStatus->isEmpty())
        body += QStringLiteral("&additionalStatus=") + encoded(*additionalStatus);
    // A rejected invitation leaves the list at once, without waiting for the service; the handling
    // of the answer does not put it back.
    if (status == rejectStatus() && list)
        list->removeInvitation(invitationId);
    startRequest(QStringLiteral("PUT"), QStringLiteral("/invitations/user,%1/id,%2").arg(encoded(user), encoded(invitationId)),
                 body.toUtf8());
}

void QXInvitationsAPI::startRequest(const QString& method, const QString& path, const std::optional<QByteArray>& body)
{
    const auto context = context_.lock();
    const auto configurator = context ? context->configurator() : nullptr;
    // A missing context or configurator also ends as an empty base, so one test below covers every
    // case.
    const QString base = configurator ? configurator->invitationsServer() : QString();
    const QUrl url(base + path);
    if (base.isEmpty() || !url.isValid()) {
        qCWarning(lcQXNet) << "invitations: no service configured";
        // The caller still hears once, later, as after a failed transfer.
        Request failed;
        failed.action = Action(invitationsAPIAction_);
        // The closure holds the client strongly, so it lives until the failure is delivered even
        // if its owner lets go. Running later also means that the delegate is not called from
        // inside the caller's own request.
        fnd::dispatchMain([self = shared_from_this(), failed] { self->transferFailed(failed); });
        return;
    }
    // A non-empty base can only have come through the context, so context is set from here on.
    net::HttpRequest request = qxRequestWithURLMethodBody(url, method, body);
    request.setValueForHTTPHeaderField(QStringLiteral("IMToken %1").arg(context->profileAccessToken()),
                                       QStringLiteral("Authorization"));
    // A snapshot, because another call may overwrite the client's fields before this answer
    // arrives.
    Request running;
    running.action = Action(invitationsAPIAction_);
    running.invitationId = invitationId_;
    running.invitationUser = invitationUser_;
    running.invitationObjectId = invitationObjectId_;
    urlConnections_.push_back(std::move(running));
    // The connection gets just a weak pointer. Without this hold, a client dropped by its owner
    // would be destroyed and its destructor would cancel the request.
    keptAlive_ = shared_from_this();
    Request& started = urlConnections_.back();
    started.connection = net::HttpConnection::connectionWithRequestDelegate(request, weak_from_this());
    // Sent with the session's token, the request ends with the session: its answer would speak
    // of an account that is signed out.
    started.sessionKey = context->sessionRequests().add(
        [weak = weak_from_this(), connection = started.connection.get()] {
            // The raw connection pointer is good only while its Request is listed; forget()
            // removes the session key together with the Request.
            if (const auto self = weak.lock()) {
                // Cancelled first, because forget() erases the Request and its hold on the
                // connection. The delegate is not told.
                connection->cancel();
                self->forget(*connection);
            }
        });
}

// ---- Receiving ----

QXInvitationsAPI::Request* QXInvitationsAPI::requestFor(const net::HttpConnection& connection)
{
    // Matched by address. The pointer returned goes stale once the list changes, so callers copy
    // the Request before they call forget().
    const auto it = std::find_if(urlConnections_.begin(), urlConnections_.end(),
                                 [&](const Request& request) { return request.connection.get() == &connection; });
    return it == urlConnections_.end() ? nullptr : &*it;
}

void QXInvitationsAPI::forget(const net::HttpConnection& connection)
{
    // The session keys are stored in the Requests, so they have to be taken back before the
    // entries are erased.
    if (const auto context = context_.lock())
        for (const Request& request : urlConnections_)
            if (request.connection.get() == &connection)
                context->sessionRequests().remove(request.sessionKey);
    std::erase_if(urlConnections_, [&](const Request& request) { return request.connection.get() == &connection; });
    if (urlConnections_.empty())
        keptAlive_.reset(); // may be the last hold: the caller keeps its own while it runs
}

void QXInvitationsAPI::connectionDidReceiveResponse(net::HttpConnection& connection, const net::HttpResponse& response)
{
    // A further response on the same connection starts the body over, so its bytes are not joined
    // to earlier ones. Callbacks for a connection no longer listed are ignored.
    if (Request* request = requestFor(connection)) {
        request->receivedData.clear();
        request->overflowed = false;
        request->responseCode = response.statusCode();
    }
}

void QXInvitationsAPI::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    Request* request = requestFor(connection);
    if (!request || request->overflowed)
        return;
    // Tested before appending, so the buffer does not grow past the limit. With 10 bytes left, a
    // chunk of 10 still fits, while one of 11 drops the whole body; later chunks are then ignored
    // and the failure is reported when loading ends.
    if (request->receivedData.size() + chunk.size() > kMaxAnswerBytes) {
        request->overflowed = true;
        request->receivedData.clear();
        return;
    }
    request->receivedData.append(chunk);
}

void QXInvitationsAPI::connectionDidFinishLoading(net::HttpConnection& connection)
{
    // forget() may release keptAlive_, the last hold on this client; this local one keeps it alive
    // to the end of the method.
    const auto self = shared_from_this();
    Request* request = requestFor(connection);
    if (!request)
        return;
    // Copied because forget() erases the entry that request points to. Forgetting before the
    // answer is read means that a delegate starting a new request from its callback finds this one
    // already gone.
    const Request finished = *request;
    forget(connection);
    responseCode_ = finished.responseCode;
    if (finished.overflowed) {
        qCWarning(lcQXNet) << "invitations: answer over" << kMaxAnswerBytes << "bytes dropped";
        // Reported as a failure whatever the status was, since the body is no longer there to
        // read.
        return transferFailed(finished);
    }
    readAnswer(finished);
}

void QXInvitationsAPI::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error&)
{
    // Same order as after a finished load: hold, copy, forget, then tell. A partly received body
    // is not read.
    const auto self = shared_from_this();
    Request* request = requestFor(connection);
    if (!request)
        return;
    const Request failed = *request;
    forget(connection);
    transferFailed(failed);
}

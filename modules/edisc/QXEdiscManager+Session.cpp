/*
 * Sends the manager's requests and keeps the session they run under. A request goes to the engine
 * when the user is signed in; otherwise it waits in a queue while a sign-in runs, or ends as not
 * sent. Every answer enters through handleResult, which takes the session cookies, lets the
 * session check resend or hold back the request, and only then passes it to the handler for its
 * type. Answers also release the waiting requests, one at a time. Requests share one session map,
 * so those that waited see the new session.
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/QXEdiscAPIHandler.h"
#include "modules/edisc/QXEdiscAPIResult.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"

#include <algorithm>
#include <utility>

namespace {

// After this many resends on an unauthorised answer a request ends as not sent.
constexpr int kMaxTrials = 4;

// A request that was never resent has no such parameter and counts as trial 0.
int trialOf(const QXAPIDataRequest& request)
{
    return request.params().value(kQXEdiscAPITrial).toInt();
}

int statusOf(const QXAPIDataRequest& request)
{
    const auto* result = request.resultAs<QXEdiscAPIResult>();
    return result ? result->status() : QXEdiscAPIResult::Other;
}

} // namespace

// Only sets the result; the caller must then run handleResult so that the request's handler hears
// of it. Not sent passes the session check directly, so ending a request this way cannot start
// another sign-in.
void QXEdiscManager::failRequestNotSent(const std::shared_ptr<QXAPIDataRequest>& request)
{
    QXEdiscAPIResult result;
    result.setStatus(QXEdiscAPIResult::NotSent);
    request->setResult(result);
}

// The signed-in user must also be the present profile's, so a session opened for one account does
// not carry requests for another.
bool QXEdiscManager::checkUserLogged() const
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    return isUserLogged() && profile && signedInUser_ == profile->qxIdAlias();
}

// Ends in one of three ways: handed to the engine, queued behind a sign-in, or failed on the spot.
// In the last case the request's handler runs before this returns, so callers must have stored
// their records and marks beforehand.
void QXEdiscManager::sendRequest(const std::shared_ptr<QXAPIDataRequest>& request)
{
    request->addParamForKey(QVariant::fromValue(sessionData_), kQXEdiscAPISessionData);
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (engine && checkUserLogged()) {
        QXEdiscAPIHandler::registerInContext(context);
        engine->getData(request);
        sentRequests_.append(request);
        return;
    }
    login();
    // The flag, not a return value, tells whether there is a sign-in to wait for, and it also
    // covers one that was already running.
    if (loginInProgress_) {
        deferredRequestsQueue_.append(request);
        return;
    }
    failRequestNotSent(request);
    handleResult(request);
}

// Returns true when a sign-in is under way, including one started earlier, and false when the
// profile, the engine or the access token is missing.
bool QXEdiscManager::loginWithTrial(int trial)
{
    if (loginInProgress_)
        return true;
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!profile || !engine || profile->accessToken().isEmpty())
        return false;
    // Raised before the detached requests are ended below: a handler that then calls for a sign-in
    // finds this one running and does not start a second.
    loginInProgress_ = true;
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscSignIn, true);
    request->addParamForKey(profile->qxIdAlias(), kQXEdiscAPIUser);
    request->addParamForKey(trial, kQXEdiscAPITrial);
    // Must come before the sign-in request is handed to the engine, since that request has this
    // same delegate and would be detached with the others.
    engine->cancelRequestsForDelegate(this);
    // A running upload or download keeps going in the engine whatever its requester does: it
    // stays the manager's, and its own answer (or an unauthorised one, sent again after this
    // sign-in) says what became of it. Ending it here would show a failure while its bytes
    // still flow, and take its temporary copy from under it.
    QList<std::shared_ptr<QXAPIDataRequest>> detached;
    // The list is emptied first, so the transfers that stay can be appended to it while the old
    // content is walked.
    for (const auto& running : std::exchange(sentRequests_, {})) {
        if (running->requestType() == kQXEdiscFileCreate || running->requestType() == kQXEdiscFileGet) {
            running->setDelegate(weak_from_this());
            sentRequests_.append(running);
        } else {
            detached.append(running);
        }
    }
    QXEdiscAPIHandler::registerInContext(context);
    engine->getData(request);
    // The detached requests would never be answered: lists, records and spinners would wait
    // for ever. Each ends now as not sent.
    endNotSent(detached);
    return true;
}

// Handlers run inside this loop and may queue new requests, so callers pass a list already taken
// out of the member it came from. The manager holds on to itself in case a handler lets go of its
// last owner.
void QXEdiscManager::endNotSent(const QList<std::shared_ptr<QXAPIDataRequest>>& requests)
{
    const auto keep = shared_from_this();
    for (const auto& request : requests) {
        failRequestNotSent(request);
        handleResult(request);
    }
}

void QXEdiscManager::failedToLogIn()
{
    endNotSent(std::exchange(deferredRequestsQueue_, {}));
}

// Looks only at requests waiting for a sign-in; those already with the engine are not counted.
bool QXEdiscManager::checkIfThereIsDeferredRequestWithType(const QString& type) const
{
    return std::any_of(deferredRequestsQueue_.cbegin(), deferredRequestsQueue_.cend(),
                       [&type](const auto& request) { return request->requestType() == type; });
}

// Signing out at the highest trial makes it final: handleSignOutResult signs in again only below
// trial 3, and an unauthorised answer at this trial is not resent. The waiting requests are ended
// even when nobody was signed in.
void QXEdiscManager::logout()
{
    if (isUserLogged())
        logoutWithTrial(kMaxTrials);
    willLogout();
}

void QXEdiscManager::willLogout()
{
    // Cleared before the waiting requests end, so their handlers already see a signed-out manager.
    // The string is null and not just empty, because requestQuota tests isNull.
    signedInUser_ = QString();
    // Each waiting request still hears once that it was not sent.
    endNotSent(std::exchange(deferredRequestsQueue_, {}));
}

// Goes straight to the engine instead of through sendRequest, which could start a sign-in just to
// sign out. The trial travels along so that handleSignOutResult can go on counting. The sign-in
// flag is lowered even without an engine.
void QXEdiscManager::logoutWithTrial(int trial)
{
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (engine) {
        auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXEdiscSignOut);
        request->addParamForKey(QVariant::fromValue(sessionData_), kQXEdiscAPISessionData);
        request->addParamForKey(trial, kQXEdiscAPITrial);
        QXEdiscAPIHandler::registerInContext(context);
        engine->getData(request);
    }
    loginInProgress_ = false;
}

void QXEdiscManager::processLoginCookiesFromResult(const QXEdiscAPIResult& result)
{
    // A cookie missing from the answer leaves the stored value alone; one with the text "deleted"
    // removes it.
    const auto take = [this, &result](const QString& name, const QString& key) {
        const auto cookie = result.cookieForName(name);
        if (!cookie)
            return;
        const QString value = QString::fromUtf8(cookie->value());
        if (value == QStringLiteral("deleted"))
            sessionData_->remove(key);
        else
            sessionData_->insert(key, value);
    };
    // The answer names the session cookie "sessionID"; requests send it back as "sessionId".
    take(QStringLiteral("rID"), kQXEdiscAPIRId);
    take(QStringLiteral("sessionID"), kQXEdiscAPISessionId);
}

void QXEdiscManager::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (!request)
        return;
    const auto keep = shared_from_this();
    // Cookies are taken before the session check, which may release a waiting request that needs
    // them, and before handleSignInResult, which looks for the session id in the map.
    if (const auto* result = request->resultAs<QXEdiscAPIResult>())
        processLoginCookiesFromResult(*result);
    // False means the request was sent again, queued again or already ended by a nested call, so
    // its handler must not run here.
    if (!handleResponseAndCheckIfRequestShouldBeProcessed(request))
        return;
    // Removed before the handler runs, so a handler that searches the sent requests does not count
    // the one just answered.
    sentRequests_.removeAll(request);
    cancelableRequests_.removeIf([&request](const CancelableRequest& entry) { return entry.request.lock() == request; });
    const QString& type = request->requestType();
    if (type == kQXEdiscSignIn)
        handleSignInResult(request);
    else if (type == kQXEdiscSignOut)
        handleSignOutResult(request);
    else if (type == kQXEdiscQuota)
        handleQuotaResult(request);
    else if (type == kQXEdiscFileList)
        handleFileListResult(request);
    else if (type == kQXEdiscFileCreate)
        handleCreateFileResult(request);
    else if (type == kQXEdiscRename)
        handleRenameResult(request);
    else if (type == kQXEdiscMoveCopy)
        handleMoveCopyResult(request);
    else if (type == kQXEdiscDelete)
        handleDeleteResult(request);
    else if (type == kQXEdiscFolderCreate)
        handleCreateFolderResult(request);
    else if (type == kQXEdiscCreateTicket)
        handleCreateTicketResult(request);
    else if (type == kQXEdiscGetTicket)
        handleGetTicketResult(request);
    else if (type == kQXEdiscFileGet)
        handleFileGetResult(request);
    else if (type == kQXEdiscFileMetadata)
        handleFileMetadataResult(request);
    else if (type == kQXEdiscCreatePublink)
        handleCreatePublinkResult(request);
    else if (type == kQXEdiscShareAccept)
        handleAcceptShareResult(request);
    else if (type == kQXEdiscShareGet)
        handleGetShareResult(request);
}

// Returns true when the answer may go to its handler. An unauthorised answer is resent after a new
// sign-in until its trials run out; other answers from the service also release one waiting
// request.
bool QXEdiscManager::handleResponseAndCheckIfRequestShouldBeProcessed(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const int status = statusOf(*request);
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (status == QXEdiscAPIResult::Unauthorized) {
        const int trial = trialOf(*request);
        if (trial >= kMaxTrials) {
            // The status is now not sent, so the nested handleResult passes this check and reaches
            // the request's handler instead of coming back here.
            failRequestNotSent(request);
            handleResult(request);
            // The waiting requests end as not sent, so that their transfers show the failure
            // instead of waiting for ever.
            if (request->requestType() == kQXEdiscSignIn)
                for (const auto& waiting : std::exchange(deferredRequestsQueue_, {})) {
                    failRequestNotSent(waiting);
                    handleResult(waiting);
                }
            return false;
        }
        // Trials run 0, 1, 2, 3, 4: four resends, and the unauthorised answer at trial 4 ends the
        // request.
        request->addParamForKey(trial + 1, kQXEdiscAPITrial);
        // The old result and error are wiped so that the resent request does not carry the earlier
        // refusal.
        request->setResult({});
        request->setError(std::nullopt);
        // A sign-in is resent directly; in the queue it would wait for itself.
        if (request->requestType() == kQXEdiscSignIn) {
            if (engine)
                engine->getData(request);
            return false;
        }
        // Taken off the list before login, which would otherwise find it among the running
        // requests and end it as not sent.
        sentRequests_.removeAll(request);
        login();
        if (loginInProgress_) {
            // The new sign-in detached the manager from its requests in the engine; this one
            // is its own again.
            request->setDelegate(weak_from_this());
            // Put in front, so it is the first to go once the sign-in is answered.
            deferredRequestsQueue_.prepend(request);
        } else {
            failRequestNotSent(request);
            handleResult(request);
        }
        return false;
    }
    // Not sent is the manager's own word, not the service's, and says nothing about the session,
    // so no waiting request is released on it.
    if (status == QXEdiscAPIResult::NotSent)
        return true;
    // With three waiting, the sign-in's answer releases the first, the first's answer the second,
    // and the second's answer the third.
    if (!deferredRequestsQueue_.isEmpty() && engine) {
        // sendRequest gave it the shared session map, which now holds the new session. It is
        // followed like a request sent at once, so that a sign-in starting before its answer
        // still ends it.
        const auto released = deferredRequestsQueue_.takeFirst();
        sentRequests_.append(released);
        engine->getData(released);
    }
    return true;
}

void QXEdiscManager::handleSignInResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    // Success alone is not enough: the session id must be in the map, where handleResult put it
    // from the cookies of this answer.
    if (result && result->status() == QXEdiscAPIResult::Success
        && !sessionData_->value(kQXEdiscAPISessionId).toString().isEmpty()) {
        // Taken from the request, so the session belongs to the account that asked for it even if
        // the profile has changed since.
        signedInUser_ = request->params().value(kQXEdiscAPIUser).toString();
        // An answer without a token removes the old one, which belonged to the previous session.
        if (result->result().isValid())
            sessionData_->insert(kQXEdiscAPISecurityToken, result->result().toString());
        else
            sessionData_->remove(kQXEdiscAPISecurityToken);
        notifyFileListChanged();
        loginInProgress_ = false;
        return;
    }
    signedInUser_ = QString();
    // A failed sign-in is followed by a sign-out carrying the same trial, from which
    // handleSignOutResult decides on another attempt.
    logoutWithTrial(trialOf(*request));
    loginInProgress_ = false;
}

// Signs in again only if the sign-out failed too. Starting from a sign-in at trial 0, with plain
// failures throughout, sign-ins follow at 1, 2 and 3, and the sign-out at trial 3 ends the chain.
void QXEdiscManager::handleSignOutResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    const int trial = trialOf(*request);
    if (statusOf(*request) != QXEdiscAPIResult::Success && trial < 3)
        loginWithTrial(trial + 1);
}

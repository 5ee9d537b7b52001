#include "protocol/QXClient.h"

#include "platform/foundation/Log.h"
#include "platform/net/CookieStore.h"
#include "protocol/QXNetwork.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// The plain form of the status code is "not available" (it and its with-description form).
bool isNotAvailableStatus(qint32 status)
{
    return status == QXClient::kStatusNotAvail || status == QXClient::kStatusNotAvailDescr;
}

} // namespace

// ---- Life ----------------------------------------------------------------------------------

std::shared_ptr<QXClient> QXClient::initWithContext(std::weak_ptr<QXClientContext> context)
{
    std::shared_ptr<QXClient> client(new QXClient(std::move(context)));
    client->start();
    return client;
}

QXClient::QXClient(std::weak_ptr<QXClientContext> context)
    : context_(std::move(context)),
      multicastDelegate_(std::make_unique<QXMulticastDelegate<QXClientDelegate>>()),
      backgroundQueue_(std::make_unique<fnd::SerialQueue>(QStringLiteral("QXClient send")))
{
}

void QXClient::start()
{
    qxNetwork_ = std::make_shared<QXNetwork>(weak_from_this());
    reachability_ = net::Reachability::reachabilityForInternetConnection();
    reachability_->startNotifier();
    std::weak_ptr<QXClient> weak = weak_from_this();
    auto& center = fnd::NotificationCenter::defaultCenter();
    reachabilityObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(net::kNetworkReachabilityChangedNotification, nullptr, weak,
                                   [weak](const fnd::Notification& notification) {
                                       if (auto self = weak.lock())
                                           self->reachabilityChanged(notification);
                                   }));
    handleReachability(*reachability_);
}

QXClient::~QXClient()
{
    removeAllDelegates();
    cancelReconnectTimer();
    if (answerTimer_)
        answerTimer_->invalidate();
    reachabilityObservation_.reset();
    // Waits for a packet being written; those not started are dropped with the session.
    backgroundQueue_.reset();
    qxNetwork_->setDelegate({});
    qxNetwork_->disconnect();
    if (indicatorShown_)
        setNetworkActivityIndicatorVisible(false);
}

// ---- Sequence numbers ------------------------------------------------------------------------

qint64 QXClient::secondsSinceReferenceDate(const QDateTime& time)
{
    static const QDateTime kReferenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return kReferenceDate.secsTo(time);
}

qint32 QXClient::getUniqueID()
{
    static std::once_flag started;
    static std::atomic<quint32> next{0};
    std::call_once(started, [] {
        next.store(static_cast<quint32>(secondsSinceReferenceDate(fnd::Clock::shared()->now())));
    });
    // Unsigned so that the far-future wrap is defined; the wire carries the same 32 bits.
    return static_cast<qint32>(next.fetch_add(1));
}

// ---- Observers -------------------------------------------------------------------------------

void QXClient::addDelegate(const std::shared_ptr<QXClientDelegate>& observer)
{
    multicastDelegate_->addDelegate(observer);
}

void QXClient::removeDelegate(const QXClientDelegate* observer)
{
    multicastDelegate_->removeDelegate(observer);
}

void QXClient::removeAllDelegates()
{
    multicastDelegate_->removeAllDelegates();
}

// ---- Session ---------------------------------------------------------------------------------

void QXClient::connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
    qint32 qxNumber, const std::optional<QString>& alias, const QString& password, qint32 status, qint32 flags,
    const std::optional<QString>& description)
{
    // A new sign-in replaces whatever the last one was doing: an attempt in progress (or one a
    // logout took over) is abandoned, a retry waiting for its time is dropped.
    if (connecting_ || logoutOnLogin_) {
        qxNetwork_->disconnect();
        connecting_ = false;
        isConnected_ = false;
        isLoggedIn_ = false;
    }
    cancelReconnectTimer();
    sessionWanted_ = false;
    receivedListNotification_ = false;
    const bool byAlias = alias && !alias->isEmpty();
    if (byAlias) {
        qxNetwork_->setQxEmail(alias);
        qxNetwork_->setQxNumber(0);
    } else {
        qxNetwork_->setQxEmail(std::nullopt);
        qxNetwork_->setQxNumber(qxNumber);
    }
    qxNetwork_->setQxPassword(password);
    qxNetwork_->setStatusWithDescription(flags | status, description);
    reconnectAttemptsCount_ = 0;
    hasCredentials_ = byAlias || qxNumber > 0;
    signInWithoutIdentity_ = !hasCredentials_;
    signInNotAvailable_ = isNotAvailableStatus(status);
    ++signInCount_;
    registrationAwaited_ = true;
    logoutOnLogin_.reset();
    attemptFailed_ = false;
    loggedInAt_.reset();
    // Each sign-in decides anew whether it keeps trying once its quick attempts ran out.
    retrying_ = false;
    // Another account, or the same one with another password, starts without standing.
    // (The password only as its digest: the connection keeps the one copy.)
    const QString name = byAlias ? *alias : QString::number(qxNumber);
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    if (!isSameAccount(name, digest)) {
        accountNames_ = {name};
        passwordDigest_ = digest;
        hasLoggedIn_ = false;
        backOffAttempts_ = 0;
        ranOutReported_ = false;
        // What the last account asked for is not this one's to send.
        dropHeldRequests();
    } else if (!accountNames_.contains(name)) {
        accountNames_ << name;
    }
    if (auto context = context_.lock())
        context->checkDatabaseStateWithClient(shared_from_this());
}

bool QXClient::isSameAccount(const QString& name, const QByteArray& passwordDigest) const
{
    return passwordDigest == passwordDigest_ && accountNames_.contains(name);
}

void QXClient::reconnectWithDeviceTokenAndState(const QString& deviceToken, bool pushEnabled)
{
    // A registration that ends after the sign-in it was for was ended (a logout, a disconnect)
    // starts nothing.
    if (hasCredentials_ && !std::exchange(registrationAwaited_, false))
        return;
    qxNetwork_->setDeviceToken(deviceToken);
    qxNetwork_->setIsPNEnabled(pushEnabled);
    reconnectAttemptsCount_ = 0;
    sessionWanted_ = true;
    // A login would name no one: tell the observers the sign-in failed rather than leave it
    // hanging or send the password for an empty identifier.
    if (signInWithoutIdentity_)
        return refuseSignInWithoutIdentity();
    QX_reconnect();
}

void QXClient::refuseSignInWithoutIdentity()
{
    qCWarning(lcQXNet) << "Sign-in without a number or an alias refused without an attempt";
    reconnectAttemptsCount_ = reconnectAttemptsMaxCount_;
    endSession();
    // Heard from the event loop, as a refusal by the server is.
    std::weak_ptr<QXClient> weak = weak_from_this();
    fnd::dispatchMain([weak, signIn = signInCount_] {
        if (auto self = weak.lock(); self && self->signInCount_ == signIn)
            self->loginRefused();
    });
}

void QXClient::setStatusWithFlagsAndDescription(qint32 status, qint32 flags, const std::optional<QString>& description)
{
    qxNetwork_->sendStatusWithDescription(flags | status, description);
    if (isNotAvailableStatus(status)) {
        reconnectAttemptsCount_ = reconnectAttemptsMaxCount_;
        endSession();
    }
}

void QXClient::logout()
{
    logoutWithStatus({kStatusNotAvail, kStatusUseLastDescriptionFlag, std::nullopt});
}

void QXClient::logoutWithDescription(const std::optional<QString>& description)
{
    if (description && !description->isEmpty())
        logoutWithStatus({kStatusNotAvailDescr, kStatusDescrFlag, description});
    else
        logoutWithStatus({kStatusNotAvail, 0, std::nullopt});
}

void QXClient::logoutWithStatus(const LogoutStatus& status)
{
    reconnectAttemptsCount_ = reconnectAttemptsMaxCount_;
    endSession();
    removeOutletCookies();
    if (isLoggedIn_) {
        closeSignedOutConnection(status);
        notify(&QXClientDelegate::clientDidDisconnect);
        return;
    }
    if (logoutOnLogin_) {
        // Taken over by an earlier logout: the last one's status is the one sent.
        logoutOnLogin_ = status;
        return;
    }
    if (!connecting_ && !isConnected_)
        return;
    // The attempt under way is the logout's now: for the observers the session ends here; the
    // connection lives on only to answer a login that lands with the close.
    connecting_ = false;
    isConnected_ = false;
    loggedInAt_.reset();
    setNetworkActivityIndicatorVisible(false);
    const quint64 signIn = signInCount_;
    notify(&QXClientDelegate::clientDidDisconnect);
    // An observer may have signed in again meanwhile, abandoning the connection.
    if (signIn == signInCount_)
        logoutOnLogin_ = status;
}

// The server has been told the not-available status; the connection ends as soon as that is
// out, whether or not the server closes it: a signed-out account keeps no connection that
// pings and acknowledges the server's pushes. The close is the client's own, so it is no
// loss to retry or report as a failure.
void QXClient::closeSignedOutConnection(const LogoutStatus& status)
{
    qxNetwork_->sendStatusWithDescription(status.flags | status.status, status.description);
    qxNetwork_->disconnectAfterWriting();
    forgetAwaitedAnswers();
    loggedInAt_.reset();
    isConnected_ = false;
    connecting_ = false;
    isLoggedIn_ = false;
    setNetworkActivityIndicatorVisible(false);
}

bool QXClient::endConnectionTakenByLogout()
{
    if (!logoutOnLogin_)
        return false;
    logoutOnLogin_.reset();
    qxNetwork_->disconnect();
    isConnected_ = false;
    connecting_ = false;
    isLoggedIn_ = false;
    return true;
}

void QXClient::disconnect()
{
    removeOutletCookies();
    endSession();
    logoutOnLogin_.reset();
    qxNetwork_->disconnect();
    // The connection reports nothing after disconnect: its state ends here.
    forgetAwaitedAnswers();
    loggedInAt_.reset();
    isConnected_ = false;
    connecting_ = false;
    isLoggedIn_ = false;
    setNetworkActivityIndicatorVisible(false);
}

void QXClient::endSession()
{
    ++sessionEnds_;
    sessionWanted_ = false;
    registrationAwaited_ = false;
    hasLoggedIn_ = false;
    backOffAttempts_ = 0;
    retrying_ = false;
    ranOutReported_ = false;
    cancelReconnectTimer();
    dropHeldRequests();
}

void QXClient::removeOutletCookies()
{
    auto context = context_.lock();
    if (!context)
        return;
    const QString outlet = context->outletAuthEmbeddedURLWithIMTokenAndURL(context->profileAccessToken(), QString());
    if (outlet.isEmpty())
        return;
    const QUrl url(outlet);
    if (url.isValid())
        net::CookieStore::sharedHTTPCookieStorage()->deleteCookiesForURL(url);
}

// ---- Send operations -------------------------------------------------------------------------

void QXClient::sendInBackground(std::function<void(QXNetwork&)> send)
{
    backgroundQueue_->async([network = qxNetwork_, send = std::move(send)] { send(*network); });
}

qint32 QXClient::sendMessageAsPlainTextAndHtmlTextToQXNumber(const QString& text, const QString& html,
                                                             qint32 qxNumber)
{
    const qint32 sequenceNumber = getUniqueID();
    awaitAnswer(sequenceNumber);
    sendInBackground([text, html, qxNumber, sequenceNumber](QXNetwork& network) {
        network.sendMessageAsPlainTextAndHtmlTextToQXNumberWithNumber(text, html, qxNumber, sequenceNumber);
    });
    return sequenceNumber;
}

// ---- Connection attempts ---------------------------------------------------------------------

void QXClient::QX_reconnect()
{
    if (reconnectAttemptsCount_ >= reconnectAttemptsMaxCount_)
        return;
    // Nothing to log in with, or the session was ended since: no attempt.
    if (!hasCredentials_ || !sessionWanted_)
        return;
    auto context = context_.lock();
    if (!context)
        return;
    cancelReconnectTimer();
    setNetworkActivityIndicatorVisible(false);
    connecting_ = true;
    loggedInAt_.reset();
    ++reconnectAttemptsCount_;
    notify(&QXClientDelegate::clientReconnectAttemptOutOf, reconnectAttemptsCount_, reconnectAttemptsMaxCount_);
    // An observer may have ended the session while hearing of the attempt.
    if (!sessionWanted_ || !connecting_)
        return;
    const QString base = context->appMsgServer();
    ++attemptSerial_;
    if (base.isEmpty()) {
        // No balancer is named (the configured server address was refused): the attempt fails,
        // heard from the event loop as every failed connection is.
        std::weak_ptr<QXClient> weak = weak_from_this();
        fnd::dispatchMain([weak, attempt = attemptSerial_] {
            if (auto self = weak.lock();
                self && (self->connecting_ || self->logoutOnLogin_) && self->attemptSerial_ == attempt)
                self->networkDidNotConnectWithError(*self->qxNetwork_, QStringLiteral("No load balancer address"));
        });
        return;
    }
    qxNetwork_->setAcceptedServerDomain(context->acceptedServerDomain());
    setNetworkActivityIndicatorVisible(true);
    qxNetwork_->connectToServer(base);
}

bool QXClient::QX_shouldReconnect() const
{
    return reconnectAttemptsCount_ < reconnectAttemptsMaxCount_ && sessionWanted_ && hasCredentials_;
}

bool QXClient::QX_reconnectAgain()
{
    // A session that stood long enough was a success: its loss is reported with the attempt
    // that made it, and the retries begin a fresh round.
    const bool stood = loggedInAt_
        && fnd::Clock::shared()->monotonic() - *loggedInAt_ >= fnd::seconds(kSessionSuccessInterval);
    loggedInAt_.reset();
    const quint64 sessionEnds = sessionEnds_;
    const quint64 signIn = signInCount_;
    notify(&QXClientDelegate::clientReconnectAttemptFailureOutOf, reconnectAttemptsCount_, reconnectAttemptsMaxCount_);
    // An observer began another sign-in on hearing of the failure, or ended the session (a login
    // screen whose user was told): this session has had its last word.
    if (signInCount_ != signIn)
        return true;
    if (sessionEnds_ != sessionEnds) {
        setNetworkActivityIndicatorVisible(false);
        return true;
    }
    if (stood && sessionWanted_) {
        reconnectAttemptsCount_ = 0;
        backOffAttempts_ = 0;
    }
    setNetworkActivityIndicatorVisible(false);
    if (QX_shouldReconnect()) {
        cancelReconnectTimer();
        reconnectTimer_ = fnd::Timer::scheduled(fnd::seconds(reconnectAttemptTimeinterval_), false,
                                                shared_from_this(), &QXClient::QX_onReconnectTimer);
        return true;
    }
    // The quick attempts ran out. A session that got through since its sign-in, or whose
    // profile is signed in from an earlier run, is still wanted: a server away for longer than
    // they last is tried again after growing pauses. One opened as not available (the short
    // session of a sign-out, or a status chosen while offline) is not, and its caller hears
    // the end of every round. The observers hear that the attempts ran out once per outage:
    // an outage ends only with a login, so one that follows a return by itself is heard, at
    // whatever stage the pauses stand.
    if (!sessionWanted_ || !hasCredentials_ || signInNotAvailable_ || !(hasLoggedIn_ || profileIsAuthorized())) {
        // No login follows by itself: what waited for one does not go.
        dropHeldRequests();
        return false;
    }
    scheduleBackOffAttempt();
    return std::exchange(ranOutReported_, true);
}

bool QXClient::isReconnecting() const
{
    return !isLoggedIn_ && sessionWanted_ && hasCredentials_ && !signInNotAvailable_
        && (connecting_ || reconnectTimer_ != nullptr);
}

bool QXClient::profileIsAuthorized() const
{
    const auto context = context_.lock();
    return context && context->profileIsAuthorized();
}

double QXClient::backOffIntervalForAttempt(qint32 backOffAttempt, double draw)
{
    double full = kBackOffFirstInterval;
    for (qint32 n = 1; n < backOffAttempt && full < kBackOffMaxInterval; ++n)
        full *= 2;
    full = std::min(full, kBackOffMaxInterval);
    return full * (0.5 + 0.5 * std::clamp(draw, 0.0, 1.0));
}

void QXClient::scheduleBackOffAttempt()
{
    cancelReconnectTimer();
    retrying_ = true;
    ++backOffAttempts_;
    const double pause = backOffIntervalForAttempt(backOffAttempts_, QRandomGenerator::global()->generateDouble());
    reconnectTimer_ = fnd::Timer::scheduled(fnd::seconds(pause), false, shared_from_this(), &QXClient::QX_onBackOffTimer);
}

void QXClient::QX_onBackOffTimer(fnd::Timer& timer)
{
    if (reconnectTimer_.get() == &timer)
        reconnectTimer_.reset();
    if (!sessionWanted_ || connecting_ || isConnected_)
        return;
    // One attempt, the last of a round: its failure schedules the next pause.
    reconnectAttemptsCount_ = std::max(0, reconnectAttemptsMaxCount_ - 1);
    QX_reconnect();
}

void QXClient::QX_onReconnectTimer(fnd::Timer& timer)
{
    if (reconnectTimer_.get() == &timer)
        reconnectTimer_.reset();
    QX_reconnect();
}

void QXClient::cancelReconnectTimer()
{
    if (reconnectTimer_) {
        reconnectTimer_->invalidate();
        reconnectTimer_.reset();
    }
}

void QXClient::setNetworkActivityIndicatorVisible(bool visible)
{
    // The indicator is counted across the application: the client gives back only what it took.
    if (visible == indicatorShown_)
        return;
    indicatorShown_ = visible;
    if (auto context = context_.lock())
        context->setNetworkActivityIndicatorVisible(visible);
}

// ---- Reachability ----------------------------------------------------------------------------

bool QXClient::isNetworkReachable() const
{
    return !reachability_ || reachability_->currentReachabilityStatus() != net::NetworkStatus::NotReachable;
}

bool QXClient::isServerWithinReach() const
{
    return !isRetrying() && !attemptFailed_ && isNetworkReachable();
}

void QXClient::reachabilityChanged(const fnd::Notification& notification)
{
    const auto* reachability = std::any_cast<std::shared_ptr<net::Reachability>>(&notification.payload);
    if (reachability && *reachability)
        handleReachability(**reachability);
}

void QXClient::handleReachability(const net::Reachability& reachability)
{
    const auto status = reachability.currentReachabilityStatus();
    // The network is back while the session should be online and no connection stands:
    // connect now, with a fresh round of attempts when the last one ran out while it was gone.
    if (status != net::NetworkStatus::NotReachable && sessionWanted_ && hasCredentials_ && !isConnected_
        && !connecting_) {
        cancelReconnectTimer();
        if (reconnectAttemptsCount_ >= reconnectAttemptsMaxCount_)
            reconnectAttemptsCount_ = 0;
        QX_reconnect();
    }
    // The network's state is no event of a connection: heard whatever the connection is.
    multicastDelegate_->invoke(&QXClientDelegate::clientNetworkReachabilityChanged, *this, static_cast<qint32>(status));
}

// ---- Own texts -------------------------------------------------------------------------------

bool QXClient::isOwnNumber(qint32 qxNumber) const
{
    auto context = context_.lock();
    return context && QString::number(qxNumber) == context->profileQxId();
}

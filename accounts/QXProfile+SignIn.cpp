#include "accounts/QXProfile.h"

#include "accounts/QXBigAdLoader.h"
#include "accounts/QXConfigurator.h"
#include "accounts/QXConfiguratorManager.h"
#include "accounts/QXConnectionFailure.h"
#include "accounts/QXContactStatuses.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/QXProfileManager.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXRootDataManager.h"
#include "accounts/QXStatusCodes.h"

#include "platform/net/CookieStore.h"
#include "platform/ui/AlertView.h"
#include "protocol/QXClient.h"
#include "protocol/QXClientDelegate.h"

#include <utility>

// The profile hears its client through this observer, which the profile owns (the client
// holds its observers without keeping them alive).
class QXProfile::ClientObserver : public QXClientDelegate, public ui::AlertViewDelegate {
public:
    explicit ClientObserver(std::weak_ptr<QXProfile> profile) : profile_(std::move(profile)) {}

    void clientDidLoginWithQXNumber(QXClient& client, qint32 qxNumber) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidLoginWithQXNumber(client, qxNumber);
    }
    void clientDidNotLogin(QXClient& client) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidNotLogin(client);
    }
    void clientDidNotConnectWithError(QXClient& client, const QString& error) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidNotConnectWithError(client, error);
    }
    void clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>& error) override
    {
        if (const auto profile = profile_.lock())
            profile->clientWillDisconnectWithError(client, error);
    }
    void clientDidReceiveAccessToken(QXClient& client, const QString& accessToken) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveAccessToken(client, accessToken);
    }
    void clientDidReceiveContactListNotification(QXClient& client) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveContactListNotification(client);
    }
    void clientDidReceiveAccountSettingForKey(QXClient& client, const QString& setting, const QString& key) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveAccountSettingForKey(client, setting, key);
    }
    void clientDidReceiveDisconnect(QXClient& client) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveDisconnect(client);
    }
    void clientDidDisconnect(QXClient& client) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidDisconnect(client);
    }
    void clientDidSendStatusChangeNotification(QXClient& client) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidSendStatusChangeNotification(client);
    }
    void clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(QXClient& client, quint32 status,
                                                                            quint32 flags, const QString& description,
                                                                            quint32 capabilities) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client, status, flags,
                                                                                        description, capabilities);
    }

    void clientDidReceiveExtendedStatusForQXNumber(QXClient& client, const std::shared_ptr<QXExtendedStatus>& status,
                                                   qint32 qxNumber) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveExtendedStatusForQXNumber(client, status, qxNumber);
    }

    void clientDidReceiveSystemMessageEventDataWithId(QXClient& client, const QByteArray& data, qint32 eventId) override
    {
        if (const auto profile = profile_.lock())
            profile->clientDidReceiveSystemMessageEventDataWithId(client, data, eventId);
    }
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override
    {
        if (const auto profile = profile_.lock())
            profile->alertViewClickedButtonAtIndex(alert, index);
    }

private:
    std::weak_ptr<QXProfile> profile_;
};

std::weak_ptr<ui::AlertViewDelegate> QXProfile::alertDelegate()
{
    if (!clientObserver_)
        clientObserver_ = std::make_shared<ClientObserver>(weak_from_this());
    return clientObserver_;
}

// ---- The client and the record's session fields ----

std::shared_ptr<QXClient> QXProfile::client()
{
    const auto context = context_.lock();
    const auto client = context ? context->client() : nullptr;
    if (!client)
        return nullptr;
    const auto observed = observedClient_.lock();
    if (observed != client) {
        // Another context's client: the session of the old one is not this profile's any more.
        if (observed && clientObserver_)
            observed->removeDelegate(clientObserver_.get());
        if (!clientObserver_)
            clientObserver_ = std::make_shared<ClientObserver>(weak_from_this());
        client->addDelegate(clientObserver_);
        observedClient_ = client;
        logged_ = false;
    }
    return client;
}

QString QXProfile::email() const
{
    return model_ ? model_->email() : QString();
}

QString QXProfile::qxIdAlias() const
{
    return QStringLiteral("qx/pl:%1").arg(qxId());
}

void QXProfile::setAuthorized(bool authorized)
{
    if (model_)
        model_->setValueForKey(authorized, QStringLiteral("authorized"));
}

qint32 QXProfile::storedStatusCode() const
{
    return model_ ? model_->valueForKey(QStringLiteral("statusCode")).toInt() : 0;
}

QString QXProfile::storedStatusDescription() const
{
    const QString description = model_ ? model_->stringForKey(QStringLiteral("statusDescription")) : QString();
    return description.isNull() ? QStringLiteral("") : description;
}

QString QXProfile::statusDescription() const
{
    return storedStatusDescription();
}

qint32 QXProfile::statusCode()
{
    const auto session = context_.lock() ? client() : nullptr;
    return statusCodeWhileSessionStands(session && session->isLoggedIn());
}

qint32 QXProfile::chosenStatusCode()
{
    const auto session = context_.lock() ? client() : nullptr;
    return statusCodeWhileSessionStands(session && (session->isLoggedIn() || session->isReconnecting()));
}

qint32 QXProfile::statusCodeWhileSessionStands(bool stands) const
{
    const qint32 stored = storedStatusCode();
    if (stands)
        return stored;
    return QXStatusCodeHasDescription(stored) ? kStatusNotAvailDescr : kStatusNotAvail;
}

void QXProfile::setStoredStatus(qint32 code, const QString& description)
{
    if (!model_)
        return;
    model_->setValueForKey(code, QStringLiteral("statusCode"));
    model_->setValueForKey(description, QStringLiteral("statusDescription"));
}

void QXProfile::saveRecord()
{
    const auto manager = profileManager();
    if (manager && manager->rootDataManager())
        manager->rootDataManager()->save();
}

// ---- Sign-in ----

qint32 QXProfile::statusCodeForStatusAfterLaunch(int statusAfterLaunch)
{
    switch (statusAfterLaunch) {
    case 0: return kStatusUseLastStatus;
    case 1: return kStatusTalkToMe;
    case 3: return kStatusBusy;
    case 4: return kStatusDoNotDisturb;
    case 5: return kStatusInvisible;
    default: return kStatusAvail;
    }
}

void QXProfile::loginByAppWithPreferencesOptions()
{
    loginByAppWithStatusCode(statusCodeForStatusAfterLaunch(QXPreferences::sharedPreferences()->statusAfterLaunch()));
}

void QXProfile::loginByAppWithStatusCode(qint32 code)
{
    const qint32 stored = storedStatusCode();
    newStatusDescription_ = storedStatusDescription();
    newStatusOmitsRecord_ = false;
    // "The last status" of a profile that was last not available, or has none stored yet (its
    // first sign-in), means available. A store may still hold the request itself in place of a
    // status (written by an older client): that is none either.
    if (code == kStatusUseLastStatus
        && (stored == 0 || stored == kStatusNotAvail || stored == kStatusNotAvailDescr || stored == kStatusUseLastStatus)) {
        newStatusCode_ = kStatusAvail;
        connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(newStatusCode_, newStatusDescription_,
                                                                                 true, true);
        return;
    }
    // The server is asked for the last status, but what the profile keeps as the status it
    // is in (and stores when a status packet has gone out, the sign-out's too) is the status
    // itself, never the request.
    newStatusCode_ = code == kStatusUseLastStatus ? stored : code;
    connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(
        code, newStatusDescription_, code == kStatusUseLastStatus, true);
}

void QXProfile::connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(
    qint32 code, const QString& description, bool force, bool useLastDescription)
{
    const auto session = client();
    if (!session)
        return;
    qint32 flags = model_ ? model_->valueForKey(QStringLiteral("statusFlags")).toInt() : 0;
    if (useLastDescription)
        flags |= kStatusUseLastDescriptionFlag;
    if (!force)
        flags |= kStatusDontForceStatusFlag;
    const qint32 number = qxId().toInt();
    const std::optional<QString> alias = number == 0 ? std::optional<QString>(email()) : std::nullopt;
    session->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
        number, alias, qxPassword(), code, flags,
        description.isNull() ? std::nullopt : std::optional<QString>(description));
}

// ---- Client events of the sign-in ----

void QXProfile::clientDidLoginWithQXNumber(QXClient& /*client*/, qint32 qxNumber)
{
    if (qxId().isEmpty())
        setQxId(QString::number(qxNumber));
    setAuthorized(true);
    logged_ = true;
    if (connectionFailureAlert_ && connectionFailureAlert_->isVisible())
        connectionFailureAlert_->dismissWithClickedButtonIndexAnimated(connectionFailureAlert_->cancelButtonIndex(), true);
    // A first sign-in has no status stored for the next start to restore: it keeps the one the
    // session was opened with (later changes are stored when the server confirms them).
    const qint32 stored = storedStatusCode();
    if ((stored == 0 || stored == kStatusUseLastStatus) && !newStatusOmitsRecord_ && newStatusCode_ != 0
        && newStatusCode_ != kStatusUseLastStatus) {
        setStoredStatus(newStatusCode_, newStatusDescription_);
        saveRecord();
    }
    announceShownStatusCode();
    if (const auto delegate = QXProfileDelegate::applicationDelegate())
        delegate->profileDidLogin(*this);
    // The refresh waits for the configuration service: never on the main thread.
    const auto context = context_.lock();
    if (const auto manager = context ? context->configuratorManager() : nullptr)
        manager->updateConfiguratorInBackgroundWithProfile(*this);
}

void QXProfile::clientDidNotLogin(QXClient& /*client*/)
{
    setAuthorized(false);
}

void QXProfile::clientDidNotConnectWithError(QXClient& client, const QString& /*error*/)
{
    connectionAttemptsRanOut(client);
}

void QXProfile::clientWillDisconnectWithError(QXClient& client, const std::optional<fnd::Error>& /*error*/)
{
    connectionAttemptsRanOut(client);
}

void QXProfile::connectionAttemptsRanOut(QXClient& client)
{
    // Only an outage of the signed-in session, which the client works through by itself, is
    // the profile's to tell: the client hears of it once per outage (from this run's session
    // or, after a start with the server away, from an earlier run's). A sign-in the user is
    // making is told by its own screen; a session the user ended, or chose to keep offline,
    // is not retried and has nothing to tell.
    if (!client.isRetrying() || (connectionFailureAlert_ && connectionFailureAlert_->isVisible()))
        return;
    // Says what failed: the network, the server's certificate, or the server, and that the
    // client keeps trying.
    const auto context = context_.lock();
    const auto configuration = context ? context->configuratorManager() : nullptr;
    auto* alert = new ui::AlertView(QString(), QXConnectionFailureText(client, configuration.get()), {},
                                    QStringLiteral("OK"), {});
    alert->show();
    connectionFailureAlert_ = alert;
}

void QXProfile::clientDidReceiveAccessToken(QXClient& /*client*/, const QString& accessToken)
{
    accessToken_ = accessToken;
    fetchPublicDirectoryDataAwaitingToken();
    if (const auto delegate = QXProfileDelegate::applicationDelegate())
        delegate->profileDidReceiveAccessToken(*this);
    // The login ad belongs to the sign-in the user made (at the start, or from the login screen),
    // not to the client signing itself in again after a lost connection.
    if (!wasAlreadyConnected_)
        bigAdAccessTokenReceived();
    wasAlreadyConnected_ = true;
}

void QXProfile::clientDidReceiveContactListNotification(QXClient& /*client*/)
{
    if (const auto delegate = QXProfileDelegate::applicationDelegate())
        delegate->profileDidRegister(*this);
}

void QXProfile::clientDidReceiveAccountSettingForKey(QXClient& /*client*/, const QString& setting, const QString& key)
{
    if (const auto delegate = QXProfileDelegate::applicationDelegate())
        delegate->profileDidReceiveAccountSettingForKey(setting, key);
}

void QXProfile::clientDidReceiveDisconnect(QXClient& client)
{
    const qint32 code = QXStatusCodeHasDescription(storedStatusCode()) ? kStatusNotAvailDescr : kStatusNotAvail;
    newStatusCode_ = code;
    if (model_)
        model_->setValueForKey(code, QStringLiteral("statusCode"));
    clientDidDisconnect(client);
}

void QXProfile::clientDidDisconnect(QXClient& /*client*/)
{
    logged_ = false;
    accessToken_ = QString();
    bigAdSessionLost();
    announceShownStatusCode();
}

void QXProfile::announceShownStatusCode()
{
    // The status shown depends on the connection as well as on the stored code: whoever shows
    // it hears "statusCode" when the connection comes or goes.
    if (!model_)
        return;
    model_->willChangeValueForKey(QStringLiteral("statusCode"));
    model_->didChangeValueForKey(QStringLiteral("statusCode"));
}

// ---- Sign-out ----

void QXProfile::disconnect()
{
    if (const auto session = client())
        session->disconnect();
    accessToken_ = QString();
    logged_ = false;
}

void QXProfile::endSessionWork()
{
    // The listeners go first: a request cancelled below may report at once, to no one.
    directoryListener_.reset();
    bigAdListener_.reset();
    resetBigAd();
    bigAd_ = nullptr;
    // Every web request of the session goes with it (the own directory look-up among them):
    // none may answer into the signed-out profile or onto the login screen.
    publicDirectoryRequestId_ = 0;
    if (const auto context = context_.lock())
        context->endSessionRequests();
    publicDirectoryTimestampAwaitingToken_.clear();
    stopAutoAwayStatusToggle();
}

void QXProfile::logout()
{
    endSessionWork();
    const auto delegate = QXProfileDelegate::applicationDelegate();
    if (delegate) {
        delegate->setIsLogoutSuccessfull(true);
        delegate->profileWillLogout(*this);
    } else {
        finalizeLogout();
    }
    wasAlreadyConnected_ = false;
}

void QXProfile::tellProfileDidLogout()
{
    if (const auto delegate = QXProfileDelegate::applicationDelegate())
        delegate->profileDidLogout(*this);
}

void QXProfile::finalizeLogout()
{
    const auto delegate = QXProfileDelegate::applicationDelegate();
    const bool logoutSuccessful = !delegate || delegate->isLogoutSuccessfull();
    if (isChangingToUnavailable_) {
        if (!logoutSuccessful)
            delegate->profileLogoutFail(*this);
        setStoredStatus(newStatusCode_, newStatusDescription_);
        if (delegate)
            delegate->profileDidSwitchToUnavailable(*this);
        sendPendingStatus(0);
        accessToken_ = QString();
        isChangingToUnavailable_ = false;
        return;
    }
    if (!logoutSuccessful) {
        delegate->profileLogoutFail(*this);
        wasAlreadyConnected_ = true;
        return;
    }
    if (model_) {
        for (const char* attribute : {"age", "gender", "city", "pubdirTimestamp", "bigAdDisplayedDate"})
            model_->removeAttributeValueForName(QLatin1String(attribute));
    }
    if (const auto owner = context_.lock()) {
        if (const auto statuses = owner->contactStatuses())
            statuses->clearStatuses();
    }
    if (const auto session = client())
        session->logoutWithDescription(storedStatusDescription());
    // Whatever the session started between the choice and now ends with it too.
    endSessionWork();
    // An outage alert promised attempts that the sign-out has just ended.
    if (connectionFailureAlert_ && connectionFailureAlert_->isVisible())
        connectionFailureAlert_->dismissWithClickedButtonIndexAnimated(connectionFailureAlert_->cancelButtonIndex(), true);
    setAuthorized(false);
    // Saved with the end of the authorisation: a client ended before its next save starts
    // signed out all the same.
    saveRecord();
    accessToken_ = QString();
    logged_ = false;
    tellProfileDidLogout();
    deleteMailCookies();
}

void QXProfile::logoutAndUpdatePNState()
{
    const auto session = client();
    const auto delegate = QXProfileDelegate::applicationDelegate();
    // While the client finds no server (an attempt failed since it last logged in, it keeps
    // trying after its quick attempts ran out, or the network is gone) there is nothing the
    // server can be told: no short session is opened.
    if (session && delegate && session->isServerWithinReach() && !session->isLoggedIn()
        && QXStatusCodeIsAvailable(storedStatusCode())) {
        // A short session tells the server the push state: its login carries no push token.
        // The logout takes it over at once, so its login, when it lands, is answered with the
        // close and never announced; the sign-out does not wait for it.
        delegate->setForceNoPN(true);
        const qint32 number = qxId().toInt();
        session->connectWithQXNumberOrAliasAndPasswordAndStatusWithFlagsWithDescription(
            number, number == 0 ? std::optional<QString>(email()) : std::nullopt, qxPassword(), kStatusNotAvail, 0,
            std::nullopt);
        delegate->setForceNoPN(false);
        session->logoutWithDescription(storedStatusDescription());
    }
    logout();
}

void QXProfile::deleteMailCookies()
{
    const auto context = context_.lock();
    const auto configuration = context ? context->configurator() : nullptr;
    const QString mail = configuration ? configuration->mailServer() : QString();
    if (!mail.isEmpty())
        net::CookieStore::sharedHTTPCookieStorage()->deleteCookiesForURL(QUrl(mail));
}

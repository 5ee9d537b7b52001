#pragma once

#include <QString>

#include <memory>

class QXClient;
class QXClientDelegate;

// What the session client needs of the profile context that owns it: the profile, the
// configuration, the messages controller and the application delegate. The accounts
// subsystem's context implements it; the client holds it without keeping it alive.
class QXClientContext {
public:
    virtual ~QXClientContext() = default;

    // -- The profile
    // The account's QX number in decimal (texts from and to it are not passed on).
    virtual QString profileQxId() const = 0;
    // The access token the IM server gave the profile; null when it has none.
    virtual QString profileAccessToken() const = 0;
    // The profile is signed in: a login with the credentials it holds was accepted, in this
    // run or an earlier one, and it has not been signed out or refused since.
    virtual bool profileIsAuthorized() const = 0;
    // Ends the profile's signed-in state in the application (after a refused login).
    virtual void profileLogout() = 0;

    // -- The configuration
    // The base URL of the IM load balancer.
    virtual QString appMsgServer() const = 0;
    // The domain the balancer's server must belong to.
    virtual QString acceptedServerDomain() const = 0;
    // The embedded-login outlet URL for the token and URL (each may be null); empty when no
    // outlet is configured. Its cookies are deleted when the session ends.
    virtual QString outletAuthEmbeddedURLWithIMTokenAndURL(const QString& token, const QString& url) const = 0;

    // -- The messages controller, told some things directly rather than as an observer
    virtual std::shared_ptr<QXClientDelegate> messagesController() = 0;

    // -- The application delegate
    // Prepares a sign-in and ends in exactly one call of client->reconnectWithDeviceTokenAndState.
    virtual void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) = 0;
    // The counted network-activity indicator: on adds one, off takes one away.
    virtual void setNetworkActivityIndicatorVisible(bool visible) = 0;
    virtual void showLoginView() = 0;
};

#pragma once

#include "accounts/QXContextApplication.h"
#include "accounts/QXContextMutable.h"

#include <QString>

#include <memory>

class QXProfile;

// What a profile tells the application delegate about its session, and the two flags the
// delegate keeps for a logout. The application delegate that the contexts know
// (QXContextMutable::setApplication) implements it beside QXContextApplication. Called on the
// main thread; every operation is optional.
class QXProfileDelegate {
public:
    virtual ~QXProfileDelegate() = default;

    // The application delegate, when it takes profile events.
    static std::shared_ptr<QXProfileDelegate> applicationDelegate()
    {
        return std::dynamic_pointer_cast<QXProfileDelegate>(QXContextMutable::application());
    }

    virtual void profileDidLogin(QXProfile&) {}
    virtual void profileDidRegister(QXProfile&) {}
    virtual void profileDidReceiveAccessToken(QXProfile&) {}
    virtual void profileDidReceiveAccountSettingForKey(const QString& /*setting*/, const QString& /*key*/) {}
    // The profile asks to go not available: the delegate has it finish with finalizeLogout.
    virtual void profileWillSwitchToUnavailable(QXProfile&) {}
    virtual void profileDidSwitchToUnavailable(QXProfile&) {}
    // A logout starts: the delegate has the profile finish it (finalizeLogout).
    virtual void profileWillLogout(QXProfile&) {}
    virtual void profileDidLogout(QXProfile&) {}
    virtual void profileLogoutFail(QXProfile&) {}
    // The login ad's loader has its ad: the delegate presents it.
    virtual void showBigAd(const std::shared_ptr<void>& /*bigAd*/) {}

    // The next sign-in's login carries no push token and push state off (a sign-out's short
    // session, which only tells the server the push state).
    virtual bool forceNoPN() const { return false; }
    virtual void setForceNoPN(bool /*force*/) {}
    // A logout under way may finish.
    virtual bool isLogoutSuccessfull() const { return true; }
    virtual void setIsLogoutSuccessfull(bool /*successful*/) {}
};

/*
 * Changes the profile's own status and keeps the stored one in step with the server. A change
 * first fills the pending fields newStatusCode_, newStatusDescription_ and newStatusOmitsRecord_.
 * With a logged-in client it is then sent, and the record follows in
 * clientDidSendStatusChangeNotification; without one it is handed to the connect call. Statuses
 * received from the server overwrite the record unless one was marked to be ignored. A timer can
 * turn an available profile to busy without touching the record, and restoreStatusCode() brings it
 * back.
 */
#include "accounts/QXProfile.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfileDelegate.h"
#include "accounts/QXProfileModel.h"
#include "accounts/QXStatusCodes.h"
#include "accounts/QXStatusDescriptionHistory.h"

#include "platform/foundation/Timer.h"
#include "protocol/QXClient.h"

namespace {

// The flags of a status change asked for by the user.
qint32 profileStatusFlags(bool force, bool useLastDescription)
{
    // The two bits are independent and the second is inverted: force false with useLastDescription
    // true gives 0x2000 | 0x400 = 0x2400, force true alone gives 0.
    return (useLastDescription ? QXProfile::kStatusUseLastDescriptionFlag : 0)
        | (force ? 0 : QXProfile::kStatusDontForceStatusFlag);
}

// The auto-away delay of the preference, in seconds; none for "never".
std::optional<int> profileAwayDelaySeconds(int preference)
{
    // No value and 0 mean different things to startAutoAwayStatusToggle(): 6 schedules no timer,
    // while 0 or an unlisted value such as 7 schedules one with a delay of zero seconds.
    switch (preference) {
    case 1: return 30;
    case 2: return 60;
    case 3: return 120;
    case 4: return 300;
    case 5: return 600;
    case 6: return std::nullopt;
    default: return 0;
    }
}

} // namespace

void QXProfile::sendPendingStatus(qint32 flags)
{
    if (const auto session = client())
        session->setStatusWithFlagsAndDescription(newStatusCode_, flags, newStatusDescription_);
}

void QXProfile::setStatusCodeAndStatusDescriptionWithForceAndUseLastDescription(qint32 code, const QString& description,
                                                                               bool force, bool useLastDescription)
{
    if (!description.isEmpty()) {
        newStatusDescription_ = description;
        newStatusCode_ = QXStatusCodeWithDescription(code);
    } else {
        newStatusDescription_ = QStringLiteral("");
        newStatusCode_ = QXStatusCodeWithoutDescription(code);
    }
    newStatusOmitsRecord_ = false;

    // The test is on the code asked for, not on newStatusCode_, so kStatusNotAvailDescr (21) goes
    // on to the session below. This branch sends and stores nothing itself: the delegate takes
    // over, or finalizeLogout() when there is none.
    if (code == kStatusNotAvail) {
        isChangingToUnavailable_ = true;
        if (const auto delegate = QXProfileDelegate::applicationDelegate()) {
            delegate->setIsLogoutSuccessfull(true);
            delegate->profileWillSwitchToUnavailable(*this);
        } else {
            finalizeLogout();
        }
        return;
    }
    isChangingToUnavailable_ = false;

    const auto session = client();
    if (session && session->isLoggedIn()) {
        if (QXStatusCodeIsUnavailable(newStatusCode_)) {
            // An unavailable status is stored at once, before tellProfileDidLogout(), whereas
            // other codes reach the record when the client confirms the send.
            setStoredStatus(newStatusCode_, newStatusDescription_);
            tellProfileDidLogout();
        }
        session->setStatusWithFlagsAndDescription(newStatusCode_, profileStatusFlags(force, useLastDescription),
                                                  newStatusDescription_);
        return;
    }
    // Without a logged-in session no send will be confirmed, so the choice is recorded now.
    setStoredStatus(newStatusCode_, newStatusDescription_);
    connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(newStatusCode_, newStatusDescription_, force,
                                                                             useLastDescription);
}

void QXProfile::setStatusCode(qint32 code)
{
    setStatusCodeOmitProfileModelIgnoreSoonestServerResponse(code, false, false);
}

void QXProfile::setStatusCodeOmitProfileModelIgnoreSoonestServerResponse(qint32 code, bool omit, bool ignore)
{
    // The next received status change uses up this flag and is dropped whole.
    if (ignore)
        shouldIgnoreReceivedStatusCode_ = true;
    const qint32 stored = storedStatusCode();
    // The stored description is kept, so the stored code decides which variant of the new code
    // goes with it.
    newStatusDescription_ = storedStatusDescription();
    newStatusCode_ = QXStatusCodeHasDescription(stored) ? QXStatusCodeWithDescription(code)
                                                        : QXStatusCodeWithoutDescription(code);
    newStatusOmitsRecord_ = omit;

    const auto session = client();
    if (session && session->isLoggedIn()) {
        if (QXStatusCodeIsUnavailable(newStatusCode_)) {
            if (!omit && model_)
                model_->setValueForKey(newStatusCode_, QStringLiteral("statusCode"));
            tellProfileDidLogout();
        }
        sendPendingStatus(0);
        return;
    }
    if (!omit && model_)
        model_->setValueForKey(newStatusCode_, QStringLiteral("statusCode"));
    connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(newStatusCode_, newStatusDescription_, true,
                                                                             false);
}

void QXProfile::setStatusDescription(const QString& description)
{
    // The stored code is kept and switched to the variant that fits the new text. The record
    // changes on the client's confirmation, so without a client the text just stays pending.
    const qint32 stored = storedStatusCode();
    if (!description.isEmpty()) {
        newStatusDescription_ = description;
        newStatusCode_ = QXStatusCodeWithDescription(stored);
    } else {
        newStatusDescription_ = QStringLiteral("");
        newStatusCode_ = QXStatusCodeWithoutDescription(stored);
    }
    newStatusOmitsRecord_ = false;
    sendPendingStatus(0);
}

qint32 QXProfile::restoreStatusCode()
{
    // The pending fields are loaded from the record first, so the stored code is returned when
    // neither branch below applies. In the first branch setStatusCode() replaces newStatusCode_,
    // and the result is the available code it chose.
    newStatusCode_ = storedStatusCode();
    newStatusDescription_ = storedStatusDescription();
    newStatusOmitsRecord_ = false;
    const auto session = client();
    const bool loggedIn = session && session->isLoggedIn();
    if (loggedIn && shouldRestoreToAvailableAfterWake_)
        setStatusCode(kStatusAvail);
    else if (!loggedIn && !QXStatusCodeIsUnavailable(newStatusCode_))
        connectToClientWithStatusCodeAndDescriptionWithForceAndUseLastDescription(newStatusCode_, newStatusDescription_,
                                                                                 false, true);
    return newStatusCode_;
}

// ---- The server's word on the own status ----

void QXProfile::clientDidSendStatusChangeNotification(QXClient& /*client*/)
{
    // An automatic away is the server's business only: the stored status stays.
    if (newStatusOmitsRecord_)
        return;
    setStoredStatus(newStatusCode_, newStatusDescription_);
    saveRecord();
}

void QXProfile::clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(QXClient& /*client*/, quint32 status,
                                                                                   quint32 /*flags*/,
                                                                                   const QString& description,
                                                                                   quint32 /*capabilities*/)
{
    // Good for one change: the dropped one reaches neither the record, nor the description
    // history, nor the wake flag below.
    if (shouldIgnoreReceivedStatusCode_) {
        shouldIgnoreReceivedStatusCode_ = false;
        return;
    }
    const qint32 code = qint32(status);
    if (!QXStatusCodesEqual(code, kStatusBusy))
        shouldRestoreToAvailableAfterWake_ = false;
    // Recorded before the record announces it, so a screen following the description reads
    // the history with it.
    if (!description.isEmpty())
        if (const auto context = this->context())
            if (const auto history = context->statusDescriptionHistory())
                history->saveStatusForUserId(description, qxId().toLongLong());
    setStoredStatus(code, description.isEmpty() ? QStringLiteral("") : description);
    saveRecord();
}

// ---- Automatic away ----

void QXProfile::startAutoAwayStatusToggle()
{
    // Stopping first keeps the profile to one timer when this is called again.
    stopAutoAwayStatusToggle();
    const auto delay = profileAwayDelaySeconds(QXPreferences::sharedPreferences()->awayStatusDelay());
    if (!delay)
        return;
    // The profile owns the timer, so the callback holds the profile weakly; a strong pointer there
    // could keep the two alive through each other.
    std::weak_ptr<QXProfile> weak = weak_from_this();
    awayStatusAutoToggleTimer_ = fnd::Timer::scheduled(fnd::seconds(*delay), false, std::weak_ptr<const void>(weak),
                                                      [weak](fnd::Timer& timer) {
                                                          if (const auto profile = weak.lock())
                                                              profile->automaticallyToggleStatusToAway(timer);
                                                      });
}

void QXProfile::stopAutoAwayStatusToggle()
{
    if (awayStatusAutoToggleTimer_)
        awayStatusAutoToggleTimer_->invalidate();
    awayStatusAutoToggleTimer_.reset();
}

bool QXProfile::isAutoAwayStatusToggleScheduled() const
{
    return awayStatusAutoToggleTimer_ && awayStatusAutoToggleTimer_->isValid();
}

void QXProfile::automaticallyToggleStatusToAway(fnd::Timer& /*timer*/)
{
    const auto session = client();
    if (!session)
        return;
    // A non-empty list of other instances leaves the status as it is; a null list counts as none.
    const auto& others = session->otherInstances();
    if (others && !others->isEmpty())
        return;
    if (!QXStatusCodesEqual(statusCode(), kStatusAvail))
        return;
    // Set before the change so that restoreStatusCode() can return to available. Omitting the
    // record keeps the user's status stored, and ignoring the next server response keeps an echo
    // of busy from overwriting it.
    shouldRestoreToAvailableAfterWake_ = true;
    setStatusCodeOmitProfileModelIgnoreSoonestServerResponse(kStatusBusy, true, true);
}

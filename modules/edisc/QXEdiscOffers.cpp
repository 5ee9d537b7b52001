/*
 * Holds back the acknowledgement of an offered file until the chat line of its ticket is saved,
 * and fetches a ticket again after a passing failure. Holds, unwritten lines and retries sit in
 * three tables keyed by ticket id; a store save completes the lines, the outcome calls do the
 * rest. While something is held, a callback registered with the profile's session clears the
 * tables when the session ends.
 */
#include "modules/edisc/QXEdiscOffers.h"

#include "accounts/QXContextMutable.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"
#include "platform/store/ContextSaveInfo.h"
#include "platform/store/Object.h"

#include <QStringList>

#include <algorithm>
#include <utility>

QXEdiscOffers::QXEdiscOffers(std::weak_ptr<QXContextMutable> context, std::function<void(const QString&)> fetchAgain)
    : context_(std::move(context)), fetchAgain_(std::move(fetchAgain))
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Any context's save may be the one that wrote a line: the lines themselves tell.
    saves_ = fnd::ObserverRegistration(center, center.addObserver(store::kContextDidSaveNotification, nullptr,
                                                                  [this](const fnd::Notification&) {
                                                                      // The tables have no lock and belong to the main
                                                                      // thread. A save announced elsewhere is passed over,
                                                                      // and its lines are found at the next one seen here.
                                                                      if (fnd::isMainThread())
                                                                          linesSaved();
                                                                  }));
}

QXEdiscOffers::~QXEdiscOffers()
{
    saves_.reset();
    if (const auto context = context_.lock(); context && sessionKey_ != 0)
        context->sessionRequests().remove(sessionKey_);
}

void QXEdiscOffers::hold(const QString& ticketId, QXServerEventHold hold)
{
    if (!hold)
        return;
    // Several events may offer the same ticket; their holds add up and are finished together.
    holds_[ticketId].push_back(std::move(hold));
    joinSession();
}

void QXEdiscOffers::lineMade(const QString& ticketId, std::shared_ptr<store::Object> line)
{
    if (!line || !line->isInserted())
        return;
    unwrittenLines_.insert(ticketId, std::move(line));
    joinSession();
}

void QXEdiscOffers::settle(const QString& ticketId)
{
    retries_.remove(ticketId);
    // lineMade() has to come before this call: with no unwritten line recorded, the offers are
    // acknowledged at once.
    if (!unwrittenLines_.contains(ticketId))
        finish(ticketId);
    leaveSessionWhenIdle();
}

void QXEdiscOffers::refused(const QString& ticketId)
{
    retries_.remove(ticketId);
    finish(ticketId);
    leaveSessionWhenIdle();
}

void QXEdiscOffers::failed(const QString& ticketId)
{
    Retry& retry = retries_[ticketId];
    // A retry is already pending, so a repeated failure neither starts a second timer nor
    // lengthens the pause.
    if (retry.timer && retry.timer->isValid())
        return;
    // Waits the stored pause and doubles it for the next failure: 5, 10, 20, 40, then 60 seconds
    // each time.
    const double wait = retry.pause;
    retry.pause = std::min(retry.pause * 2, kLongestRetry);
    retry.timer = fnd::Timer::scheduled(fnd::seconds(wait), false, alive_,
                                        [this, ticketId](fnd::Timer& timer) { retryDue(ticketId, timer); });
    joinSession();
}

void QXEdiscOffers::giveUp(const QString& ticketId)
{
    retries_.remove(ticketId);
    holds_.erase(ticketId); // given up unfinished: the event stays unacknowledged
    leaveSessionWhenIdle();
}

void QXEdiscOffers::endSession()
{
    retries_.clear();
    holds_.clear();
    unwrittenLines_.clear();
}

void QXEdiscOffers::finish(const QString& ticketId)
{
    // The holds leave the map before the first is finished, so a call back into this object cannot
    // finish them twice.
    if (auto kept = holds_.extract(ticketId))
        for (QXServerEventHold& each : kept.mapped())
            each.finish();
}

void QXEdiscOffers::linesSaved()
{
    QStringList written;
    for (auto line = unwrittenLines_.cbegin(); line != unwrittenLines_.cend(); ++line)
        if (!line.value()->isInserted())
            written << line.key();
    if (written.isEmpty())
        return;
    // Removal waits until the scan is over, because it would invalidate the iterator used there.
    for (const QString& ticketId : std::as_const(written)) {
        unwrittenLines_.remove(ticketId);
        finish(ticketId);
    }
    leaveSessionWhenIdle();
}

void QXEdiscOffers::retryDue(const QString& ticketId, const fnd::Timer& timer)
{
    const auto retry = retries_.find(ticketId);
    // The ticket was settled meanwhile, or has a newer timer than the one that fired.
    if (retry == retries_.end() || retry->timer.get() != &timer)
        return;
    // Cleared before the fetch, so that a failure inside it can schedule the next retry. The entry
    // itself stays, which keeps the lengthened pause.
    retry->timer.reset();
    // May answer at once, and so fail again or settle the ticket here.
    fetchAgain_(ticketId);
}

void QXEdiscOffers::joinSession()
{
    const auto context = context_.lock();
    if (!context || sessionKey_ != 0)
        return;
    const std::weak_ptr<int> alive = alive_;
    sessionKey_ = context->sessionRequests().add([this, alive] {
        // The token expires with this object, so no member is touched before the check.
        if (alive.expired())
            return;
        sessionKey_ = 0;
        endSession();
    });
}

void QXEdiscOffers::leaveSessionWhenIdle()
{
    if (sessionKey_ == 0 || !holds_.empty() || !unwrittenLines_.isEmpty() || !retries_.isEmpty())
        return;
    if (const auto context = context_.lock())
        context->sessionRequests().remove(sessionKey_);
    sessionKey_ = 0;
}

/*
 * Holds a status set by hand and announces its changes.
 */
#include "platform/net/ManualReachability.h"

namespace net {

bool ManualReachability::startNotifier()
{
    setNotifierRunning(true);
    return true;
}

void ManualReachability::stopNotifier()
{
    setNotifierRunning(false);
}

void ManualReachability::setStatus(NetworkStatus status)
{
    if (status == status_)
        return;
    // Stored before posting, so a synchronous listener reads the new status.
    status_ = status;
    postReachabilityChanged();
}

} // namespace net

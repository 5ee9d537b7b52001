/*
 * Asks for the reachability status anew on each call; a null reachability object counts as not
 * cellular.
 */
#include "Framework/QXFramework/QXNetworkUtils/QXNetworkUtils.h"

#include "platform/net/Reachability.h"

bool QXNetworkUtils::networkIsRechableUsingWWAN()
{
    const auto reachability = net::Reachability::reachabilityForInternetConnection();
    return reachability && reachability->currentReachabilityStatus() == net::NetworkStatus::ReachableViaWWAN;
}

#pragma once

#include <memory>

class QXClient;

// What the profile contexts need of the application delegate on behalf of their clients.
class QXContextApplication {
public:
    virtual ~QXContextApplication() = default;

    // Prepares a sign-in and ends in exactly one client->reconnectWithDeviceTokenAndState.
    virtual void checkDatabaseStateWithClient(const std::shared_ptr<QXClient>& client) = 0;
    // The counted network-activity indicator.
    virtual void setNetworkActivityIndicatorVisible(bool /*visible*/) {}
    virtual void showLoginView() {}
};

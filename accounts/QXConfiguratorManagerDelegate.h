#pragma once

// What the configuration manager tells the application delegate. Called on the main thread.
class QXConfiguratorManagerDelegate {
public:
    virtual ~QXConfiguratorManagerDelegate() = default;

    // The configuration service's certificate was not trusted: the configuration cannot be
    // loaded. Told once until a fetch succeeds again.
    virtual void configuratorServerError() {}
};

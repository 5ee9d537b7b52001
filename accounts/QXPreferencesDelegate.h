#pragma once

#include <memory>

class QXContext;

// What the preferences need of the application delegate. Called on the main thread.
class QXPreferencesDelegate {
public:
    virtual ~QXPreferencesDelegate() = default;

    // The current profile's context; null when there is none.
    virtual std::shared_ptr<QXContext> context() = 0;
    // The local settings changed while logged out: the next access token must announce them.
    virtual void setForceChangePreferences(bool /*force*/) {}
};

#pragma once

#include <memory>

class QXAudioEngineProtocol;

// What the notification centre asks of the application: whether it is in the foreground and
// active, and its sound player. The application delegate provides it
// (QXNotificationCenter::setApplication).
class QXNotificationCenterApplication {
public:
    virtual ~QXNotificationCenterApplication() = default;
    virtual bool isApplicationActive() const = 0;
    // Null when the application has none.
    virtual std::shared_ptr<QXAudioEngineProtocol> audioEngine() const = 0;
};

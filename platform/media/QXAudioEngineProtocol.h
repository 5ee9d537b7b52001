#pragma once

#include <QString>

// The application's sound player as its users see it: the notification centre plays the sound
// of a notification or vibrates through it. The application delegate owns the one engine.
class QXAudioEngineProtocol {
public:
    virtual ~QXAudioEngineProtocol() = default;
    // `name`: a sound file of the application's resources ("msg_snd.wav").
    virtual void playSound(const QString& name) = 0;
    virtual void vibrate() = 0;
};

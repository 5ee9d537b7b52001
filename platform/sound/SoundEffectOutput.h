#pragma once

#include "platform/media/SoundOutput.h"

#include <QObject>

namespace sound {

// The plugin's root object: the system's default audio output, through short effects held
// decoded in memory.
class SoundEffectOutput : public QObject, public media::SoundOutput {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QXSoundOutput_iid)
    Q_INTERFACES(media::SoundOutput)

public:
    bool hasAudioOutput() override;
    std::unique_ptr<media::SoundPlayer> makePlayer(const QUrl& source) override;
};

} // namespace sound

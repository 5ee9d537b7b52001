#pragma once

#include "platform/media/SoundPlayer.h"

#include <QUrl>
#include <QtPlugin>

#include <memory>

namespace media {

// The system's audio output behind makeSoundPlayer: a plugin (platform/sound) loaded at the
// first sound, so that a process that plays none never maps the multimedia libraries and the
// codecs and sound server clients they pull in.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual bool hasAudioOutput() = 0;
    // A player for the file; null when it cannot make one.
    virtual std::unique_ptr<SoundPlayer> makePlayer(const QUrl& source) = 0;
};

} // namespace media

#define QXSoundOutput_iid "pl.qx.SoundOutput/1"
Q_DECLARE_INTERFACE(media::SoundOutput, QXSoundOutput_iid)

#include "platform/sound/SoundEffectOutput.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

namespace sound {
namespace {

// Short effects (notification sounds) are held decoded in memory by QSoundEffect, so a replay
// starts at once.
class SoundEffectPlayer : public media::SoundPlayer {
public:
    explicit SoundEffectPlayer(const QUrl& source)
    {
        effect_.setSource(source);
        QObject::connect(&effect_, &QSoundEffect::playingChanged, [this] {
            if (!effect_.isPlaying() && started_) {
                started_ = false;
                finished(true);
            }
        });
        QObject::connect(&effect_, &QSoundEffect::statusChanged, [this] {
            if (effect_.status() == QSoundEffect::Error && started_) {
                started_ = false;
                finished(false);
            }
        });
    }

    // A play asked for while the file still loads counts as playing: the effect starts as soon
    // as it is loaded.
    bool isPlaying() const override { return started_; }
    void play() override
    {
        if (effect_.status() == QSoundEffect::Error)
            return;
        started_ = true;
        effect_.play();
    }
    void stop() override
    {
        started_ = false;
        effect_.stop();
    }

private:
    QSoundEffect effect_;
    bool started_ = false;
};

} // namespace

bool SoundEffectOutput::hasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<media::SoundPlayer> SoundEffectOutput::makePlayer(const QUrl& source)
{
    return std::make_unique<SoundEffectPlayer>(source);
}

} // namespace sound

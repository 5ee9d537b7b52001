#include "platform/media/SoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

namespace media {
namespace {

// Short effects (notification sounds) are held decoded in memory by QSoundEffect, so a replay
// starts at once.
class SoundEffectPlayer : public SoundPlayer {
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

SoundPlayerMaker& currentMaker()
{
    static SoundPlayerMaker maker;
    return maker;
}

} // namespace

bool hasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::unique_ptr<SoundPlayer> makeSoundPlayer(const QUrl& source)
{
    if (const auto& maker = currentMaker())
        return maker(source);
    if (!source.isValid() || !hasAudioOutput())
        return nullptr;
    return std::make_unique<SoundEffectPlayer>(source);
}

void setSoundPlayerMaker(SoundPlayerMaker maker)
{
    currentMaker() = std::move(maker);
}

} // namespace media

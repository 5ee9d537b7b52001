#pragma once

#include "platform/media/QXAudioEngineProtocol.h"
#include "platform/media/SoundPlayer.h"

#include <QString>

#include <map>
#include <memory>

// Plays the application's sound resources (":/sounds/<name>"): one prepared player per file,
// kept for the engine's life. A sound already playing is not started again, so two requests at
// once for one file are heard once. Without an audio output nothing is heard and nothing else
// changes. Made once at start-up; main thread only.
class QXDefaultAudioEngine : public QXAudioEngineProtocol {
public:
    QXDefaultAudioEngine() = default;
    ~QXDefaultAudioEngine() override;
    QXDefaultAudioEngine(const QXDefaultAudioEngine&) = delete;
    QXDefaultAudioEngine& operator=(const QXDefaultAudioEngine&) = delete;

    // Nothing for an empty name, a name the resources lack, or during an interruption.
    void playSound(const QString& name) override;
    // There is no vibration motor on the desktop: only logged.
    void vibrate() override;

    // The player's side. Interruptions (another program taking the audio output) have no
    // source on the desktop; the counter stays 0 unless something reports them.
    void audioPlayerDidFinishPlayingSuccessfully(media::SoundPlayer& player, bool successfully);
    void audioPlayerBeginInterruption(media::SoundPlayer& player);
    void audioPlayerEndInterruption(media::SoundPlayer& player);

    quint32 soundIterruptionsCnt() const { return soundIterruptionsCnt_; }
    // The players made so far, by sound name.
    const std::map<QString, std::unique_ptr<media::SoundPlayer>>& soundPlayers() const { return soundPlayers_; }

    // Where a sound name is looked up: the resource URL, empty when there is no such resource.
    static QUrl urlForSound(const QString& name);

private:
    std::map<QString, std::unique_ptr<media::SoundPlayer>> soundPlayers_;
    quint32 soundIterruptionsCnt_ = 0;
};

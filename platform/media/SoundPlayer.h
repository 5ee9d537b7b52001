#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace media {

// One prepared sound file that can be played from the start again and again. Main thread only.
class SoundPlayer {
public:
    using FinishedHandler = std::function<void(SoundPlayer& player, bool successfully)>;

    virtual ~SoundPlayer() = default;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;

    // Called when a play ends by itself: at the end of the sound (true) or because the file
    // turned out unreadable (false). Not called after stop().
    void setFinishedHandler(FinishedHandler handler) { finished_ = std::move(handler); }

protected:
    void finished(bool successfully)
    {
        if (finished_)
            finished_(*this, successfully);
    }

private:
    FinishedHandler finished_;
};

// Makes a player for a sound file (a "qrc:" or "file:" URL); null when it cannot.
using SoundPlayerMaker = std::function<std::unique_ptr<SoundPlayer>(const QUrl& source)>;

// A player for the file through the current maker. The default plays through the system's
// default audio output; on a machine without any audio output (a server, CI) it makes none.
std::unique_ptr<SoundPlayer> makeSoundPlayer(const QUrl& source);
// Replaces the maker (tests record instead of playing); an empty one restores the default.
void setSoundPlayerMaker(SoundPlayerMaker maker);

// Whether the system offers any audio output now.
bool hasAudioOutput();

} // namespace media

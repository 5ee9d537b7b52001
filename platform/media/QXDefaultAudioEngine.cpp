/*
 * Plays sounds from the application's resources by file name. playSound makes a player the first
 * time a name is used, through urlForSound, and keeps it for later calls. Interruptions are
 * counted, and while the count is above zero new sounds are dropped, not queued.
 */
#include "platform/media/QXDefaultAudioEngine.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "resources/QXResources.h"

#include <QFile>

QXDefaultAudioEngine::~QXDefaultAudioEngine() = default;

QUrl QXDefaultAudioEngine::urlForSound(const QString& name)
{
    // Names come from the catalog's rules too: only a plain file name of the sounds folder.
    const QString file = fnd::paths::safeFileName(name);
    if (file.isEmpty() || file != name)
        return {};
    // Has to come before the existence check, which looks in these resources.
    qxInitResources();
    const QString path = QStringLiteral(":/sounds/") + file;
    if (!QFile::exists(path))
        return {};
    // QFile takes the ":/sounds/" form, a URL the "qrc:/sounds/" one, hence the prefix.
    return QUrl(QStringLiteral("qrc") + path);
}

void QXDefaultAudioEngine::playSound(const QString& name)
{
    if (name.isEmpty() || soundIterruptionsCnt_ > 0)
        return;
    auto found = soundPlayers_.find(name);
    if (found == soundPlayers_.end()) {
        const QUrl url = urlForSound(name);
        // Nothing is stored for a missing sound, so the next call looks it up again.
        if (url.isEmpty()) {
            qCDebug(lcQX) << "no sound resource" << name;
            return;
        }
        auto player = media::makeSoundPlayer(url);
        if (!player)
            return;
        player->setFinishedHandler([this](media::SoundPlayer& finished, bool successfully) {
            audioPlayerDidFinishPlayingSuccessfully(finished, successfully);
        });
        found = soundPlayers_.emplace(name, std::move(player)).first;
    }
    // A sound still playing is left to finish; the repeated request neither restarts nor overlaps
    // it.
    if (!found->second->isPlaying())
        found->second->play();
}

void QXDefaultAudioEngine::vibrate()
{
    qCDebug(lcQX) << "vibration asked for; the desktop has none";
}

void QXDefaultAudioEngine::audioPlayerDidFinishPlayingSuccessfully(media::SoundPlayer&, bool successfully)
{
    // The phone hands the audio back to other programs here; the desktop mixes without asking.
    if (!successfully)
        qCDebug(lcQX) << "a sound could not be played";
}

void QXDefaultAudioEngine::audioPlayerBeginInterruption(media::SoundPlayer& player)
{
    player.stop();
    // Two interruptions begun need two ended before sounds play again.
    ++soundIterruptionsCnt_;
}

void QXDefaultAudioEngine::audioPlayerEndInterruption(media::SoundPlayer&)
{
    // An end without a beginning leaves the count at zero.
    if (soundIterruptionsCnt_ > 0)
        --soundIterruptionsCnt_;
}

/*
 * Hands out sound players from one of two sources: a maker set by setSoundPlayerMaker, or else the
 * sound plugin, which is loaded once and kept. A failed load is remembered and not tried again.
 */
#include "platform/media/SoundPlayer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Plugins.h"
#include "platform/media/SoundOutput.h"

namespace media {
namespace {

SoundPlayerMaker& currentMaker()
{
    static SoundPlayerMaker maker;
    return maker;
}

// Loaded at the first sound; null, with one warning, when the plugin cannot be loaded.
SoundOutput* soundOutput()
{
    static bool tried = false;
    static SoundOutput* output = nullptr;
    if (!tried) {
        tried = true;
        QString error;
        output = qobject_cast<SoundOutput*>(fnd::plugins::load(QStringLiteral("qx_sound"), &error));
        if (!output)
            qCWarning(lcQX) << "no sound output: sounds are not played;" << error;
    }
    return output;
}

} // namespace

bool hasAudioOutput()
{
    SoundOutput* output = soundOutput();
    return output && output->hasAudioOutput();
}

std::unique_ptr<SoundPlayer> makeSoundPlayer(const QUrl& source)
{
    // A set maker gets the source as it is, before the URL check and without loading the plugin,
    // so tests need no audio output.
    if (const auto& maker = currentMaker())
        return maker(source);
    if (!source.isValid() || !hasAudioOutput())
        return nullptr;
    return soundOutput()->makePlayer(source);
}

void setSoundPlayerMaker(SoundPlayerMaker maker)
{
    currentMaker() = std::move(maker);
}

} // namespace media

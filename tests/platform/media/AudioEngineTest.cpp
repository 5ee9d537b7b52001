// The application's sound player over a recording stand-in for the audio output.
#include "platform/media/QXDefaultAudioEngine.h"
#include "platform/media/SoundPlayer.h"
#include "tests/support/FreshProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the engine asks of its players; a test ends a sound by hand.
class RecordingPlayer : public media::SoundPlayer {
public:
    explicit RecordingPlayer(std::vector<QString>* log, QUrl source) : log_(log), source_(std::move(source)) {}
    bool isPlaying() const override { return playing_; }
    void play() override
    {
        playing_ = true;
        log_->push_back(QStringLiteral("play ") + source_.toString());
    }
    void stop() override
    {
        playing_ = false;
        log_->push_back(QStringLiteral("stop ") + source_.toString());
    }
    // Plays the part of a sound running out. The flag drops before finished() is called, so
    // whoever is told already sees the player as idle. Nothing is logged, which keeps the log to
    // what the engine asked for.
    void end()
    {
        playing_ = false;
        finished(true);
    }

private:
    std::vector<QString>* log_;
    QUrl source_;
    bool playing_ = false;
};

// Replaces the maker of sound players with one that hands out RecordingPlayers, so each test can
// read the engine's requests from one shared log.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        media::setSoundPlayerMaker([this](const QUrl& source) -> std::unique_ptr<media::SoundPlayer> {
            // Counted before the output check, so attempts that yield no player count as well.
            ++made;
            if (noOutput)
                return nullptr;
            return std::make_unique<RecordingPlayer>(&log, source);
        });
    }
    // The maker outlives the test unless replaced, and its lambda holds a pointer to this fixture.
    void TearDown() override { media::setSoundPlayerMaker({}); }

    RecordingPlayer& player(const QString& name)
    {
        // The cast holds because the maker in SetUp is the source of the players here. The sound
        // must have been played first, or there is no entry to find.
        return static_cast<RecordingPlayer&>(*engine.soundPlayers().at(name));
    }

    // Declared before engine and so destroyed after it: the players the engine keeps hold a
    // pointer to this vector.
    std::vector<QString> log;
    int made = 0;
    bool noOutput = false;
    QXDefaultAudioEngine engine;
};

TEST_F(AudioEngineTest, ASoundPlayingIsNotStartedAgainAndReplaysAfterItsEnd)
{
    engine.playSound(QStringLiteral("msg_snd.wav"));
    engine.playSound(QStringLiteral("msg_snd.wav"));
    // The second call came while the sound was still playing, so it added no line.
    EXPECT_EQ(log, std::vector<QString>{"play qrc:/sounds/msg_snd.wav"});
    EXPECT_EQ(made, 1);

    player(QStringLiteral("msg_snd.wav")).end();
    engine.playSound(QStringLiteral("msg_snd.wav"));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(made, 1) << "one player per sound, kept";
}

TEST_F(AudioEngineTest, NamesWithoutAResourcePlayNothing)
{
    for (const char* name : {"", "missing.wav", "../strings/Localizable.strings", "/etc/passwd", "msg_snd.wav/"}) {
        SCOPED_TRACE(name);
        engine.playSound(QString::fromUtf8(name));
    }
    // Zero shows that these names are turned away before a player is even asked for.
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(engine.soundPlayers().empty());
}

TEST_F(AudioEngineTest, WithoutAudioOutputNothingIsHeardAndALaterOutputIsUsed)
{
    noOutput = true;
    engine.playSound(QStringLiteral("msg_snd.wav"));
    // A failed attempt leaves no entry behind. That is what lets the next call ask for a player
    // again once there is an output.
    EXPECT_TRUE(engine.soundPlayers().empty());
    noOutput = false;
    engine.playSound(QStringLiteral("msg_snd.wav"));
    EXPECT_EQ(log, std::vector<QString>{"play qrc:/sounds/msg_snd.wav"});
}

TEST_F(AudioEngineTest, AnInterruptionStopsThePlayerAndSilencesUntilItEnds)
{
    engine.playSound(QStringLiteral("msg_snd.wav"));
    auto& sound = player(QStringLiteral("msg_snd.wav"));
    engine.audioPlayerBeginInterruption(sound);
    EXPECT_EQ(engine.soundIterruptionsCnt(), 1u);
    engine.playSound(QStringLiteral("msg_snd.wav"));
    // The interruption itself added the stop line. The playSound made during it left no trace,
    // neither a play line nor a sound put off for later.
    EXPECT_EQ(log, (std::vector<QString>{"play qrc:/sounds/msg_snd.wav", "stop qrc:/sounds/msg_snd.wav"}));

    engine.audioPlayerEndInterruption(sound);
    // One end more than there were beginnings: the count must rest at zero. An unsigned count that
    // went below it would wrap to a huge value and keep the engine silent.
    engine.audioPlayerEndInterruption(sound);
    EXPECT_EQ(engine.soundIterruptionsCnt(), 0u);
    engine.playSound(QStringLiteral("msg_snd.wav"));
    EXPECT_EQ(log.size(), 3u);
    engine.vibrate(); // nothing to check on the desktop but that it is harmless
}

// A process that plays no sound never maps the multimedia libraries: the first sound loads the
// audio output, whether or not the machine has a device to play it on.
TEST(SoundOutputLoading, TheFirstSoundLoadsTheAudioOutput)
{
    // A library stays mapped once loaded, so sounds played by earlier tests would spoil the first
    // check in a shared process.
    if (qxtest::ranInFreshProcess("SoundOutputLoading.TheFirstSoundLoadsTheAudioOutput"))
        return;
    const QString multimedia = QStringLiteral("libQt6Multimedia");
    EXPECT_FALSE(qxtest::isLibraryMapped(multimedia)) << "mapped at start";
    // The unplayable source has to come before the real one, as only then can the next line show
    // that it loaded nothing.
    EXPECT_EQ(media::makeSoundPlayer(QUrl()), nullptr);
    EXPECT_FALSE(qxtest::isLibraryMapped(multimedia)) << "mapped for a source that cannot play";
    const auto player = media::makeSoundPlayer(QUrl(QStringLiteral("qrc:/sounds/msg_snd.wav")));
    // On a machine without a device a null player is the right answer, so the result is compared
    // with hasAudioOutput() instead of being required.
    EXPECT_EQ(player != nullptr, media::hasAudioOutput());
    EXPECT_TRUE(qxtest::isLibraryMapped(multimedia));
}

} // namespace

/*
 * Exercises three audio backends behind one interface: one that records each call as an event, one
 * that does nothing audible, and one that plays through SDL_mixer. The recorder has no clock, so
 * its tests move time on by hand and read the event list. The SDL_mixer tests work on sound files
 * written to a scratch folder that stands in as the asset root while a test runs. They also cover
 * effects decoded on a worker thread, files that cannot be played, and a machine without a sound
 * device.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/NullAudio.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/audio/SdlMixerAudio.h"
#include "engine/core/AssetRoot.h"
#include "engine/core/Log.h"
#include "tests/support/ScratchFolder.h"

namespace qb {
namespace {

using Kind = AudioEvent::Kind;

TEST(RecordingAudio, MusicReplacesAndStops) {
    RecordingAudio audio;
    audio.playMusic("sounds/bg1.mp3", true);
    audio.playMusic("sounds/main.mp3", false);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "sounds/main.mp3");
    EXPECT_FALSE(audio.musicLooping());
    audio.advance(1000);  // no duration known: once-music plays until stopped
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "");

    // Two plays and a stop make three events: replacing music adds no stop of its own, and
    // advancing time is not recorded. The stop event names the music it ended, although the
    // current music is already empty by then.
    ASSERT_EQ(audio.events().size(), 3u);
    EXPECT_EQ(audio.events()[0].kind, Kind::MusicPlay);
    EXPECT_TRUE(audio.events()[0].loop);
    EXPECT_EQ(audio.events()[2].kind, Kind::MusicStop);
    EXPECT_EQ(audio.events()[2].path, "sounds/main.mp3");
}

TEST(RecordingAudio, OnceMusicWithADurationEndsLoopedDoesNot) {
    struct Case {
        bool loop;
        double advanced;
        bool playing;
    };
    // The end counts as reached at exactly 2.0 s. Time is advanced in two halves, so it has to add
    // up over calls: 0.95 + 0.95 stays below the duration, 1 + 1 meets it.
    const Case cases[] = {{false, 1.9, true}, {false, 2.0, false}, {true, 10, true}};
    for (const auto& c : cases) {
        RecordingAudio audio;
        audio.setMusicDuration("sounds/win.mp3", 2.0);
        audio.playMusic("sounds/win.mp3", c.loop);
        audio.advance(c.advanced / 2);
        audio.advance(c.advanced / 2);
        EXPECT_EQ(audio.isMusicPlaying(), c.playing) << c.loop << " " << c.advanced;
    }
}

TEST(RecordingAudio, EffectsGetDistinctHandlesAndStop) {
    RecordingAudio audio;
    int a = audio.playEffect("sounds/btn.mp3");
    int b = audio.playEffect("sounds/boom.mp3", true, 1.5f, -0.5f, 0.8f);
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio.playingEffectCount(), 2);

    // Index 1 is the second play. Its options must come back unchanged, next to the handle that
    // was returned to the caller.
    const AudioEvent& played = audio.events()[1];
    EXPECT_EQ(played.handle, b);
    EXPECT_TRUE(played.loop);
    EXPECT_FLOAT_EQ(played.pitch, 1.5f);
    EXPECT_FLOAT_EQ(played.pan, -0.5f);
    EXPECT_FLOAT_EQ(played.gain, 0.8f);

    // Stopping takes only a handle, so the recorder has to look up the file name for the event
    // itself. Stopped effects still count as played below, because count() goes through events and
    // not through what is sounding.
    audio.stopEffect(a);
    audio.stopEffect(12345);  // unknown: recorded, harmless
    EXPECT_FALSE(audio.isEffectPlaying(a));
    EXPECT_TRUE(audio.isEffectPlaying(b));
    EXPECT_EQ(audio.events()[2].path, "sounds/btn.mp3");
    audio.stopAllEffects();
    EXPECT_EQ(audio.playingEffectCount(), 0);
    EXPECT_EQ(audio.count(Kind::EffectPlay), 2);
    EXPECT_EQ(audio.count(Kind::EffectPlay, "sounds/btn.mp3"), 1);
}

TEST(RecordingAudio, KeepsEveryEventAndFilePastItsRoom) {
    RecordingAudio audio;
    // More events than it has room for, and more distinct files with more bytes of names.
    const size_t files = RecordingAudio::kRoomFiles + 10;
    const size_t plays = RecordingAudio::kRoomEvents + 50;
    // Names repeat after `files` plays, so later events refer to files already known, while the
    // first round alone goes past the room for files.
    auto file = [&](size_t i) {
        return "sounds/an_effect_with_a_name_longer_than_most_" + std::to_string(i % files) +
               ".mp3";
    };
    std::vector<int> handles;
    for (size_t i = 0; i < plays; ++i) {
        handles.push_back(audio.playEffect(file(i), i % 2 == 0));
    }
    const auto& events = audio.events();
    ASSERT_EQ(events.size(), plays);
    for (size_t i = 0; i < plays; ++i) {
        EXPECT_EQ(events[i].path, file(i)) << i;
        EXPECT_EQ(events[i].handle, handles[i]) << i;
        EXPECT_EQ(events[i].loop, i % 2 == 0) << i;
    }
    // This is the number of indexes below `plays` that leave 3 when divided by `files`, rounded
    // up. With 10 plays and 4 files it would be (10 - 3 + 3) / 4 = 2, for indexes 3 and 7.
    EXPECT_EQ(audio.count(Kind::EffectPlay, file(3)),
              static_cast<int>((plays - 3 + files - 1) / files));
    audio.clearEvents();
    audio.stopEffect(handles[5]);
    ASSERT_EQ(audio.events().size(), 1u);
    EXPECT_EQ(audio.events()[0].path, file(5)) << "a playing effect keeps its file past a clear";
    EXPECT_EQ(audio.playingEffectCount(), static_cast<int>(plays - 1));
}

// NaN needs a case of its own: every comparison with it is false, so a plain clamp would let it
// through. The event must hold the volume that was kept, not the one that was given.
TEST(AudioVolumes, AreClampedToZeroOne) {
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {-1, 0}, {3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [given, kept] : cases) {
        RecordingAudio rec;
        NullAudio null;
        for (Audio* a : {static_cast<Audio*>(&rec), static_cast<Audio*>(&null)}) {
            a->setMusicVolume(given);
            a->setEffectsVolume(given);
            EXPECT_FLOAT_EQ(a->musicVolume(), kept) << given;
            EXPECT_FLOAT_EQ(a->effectsVolume(), kept) << given;
        }
        EXPECT_FLOAT_EQ(rec.events().back().volume, kept);
    }
}

// Preloads and volume changes reach the listener too, in the order of the calls.
TEST(RecordingAudio, ListenerSeesEveryCall) {
    RecordingAudio audio;
    std::vector<std::string> heard;
    audio.setListener([&](const AudioEvent& e) { heard.push_back(AudioEvent::kindName(e.kind)); });
    audio.preloadMusic("sounds/main.mp3");
    audio.preloadEffect("sounds/btn.mp3");
    audio.playMusic("sounds/main.mp3", true);
    audio.setMusicVolume(0);
    EXPECT_EQ(heard, (std::vector<std::string>{"musicPreload", "effectPreload", "musicPlay",
                                               "musicVolume"}));
    EXPECT_EQ(audio.preloadedEffects().count("sounds/btn.mp3"), 1u);
}

// A short mono 16-bit WAV of silence, enough for SDL_mixer to load and play.
std::string tinyWav(int samples) {
    // Appends the lowest byte first, as WAV requires, whatever the byte order of the machine.
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    std::string w = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus two bytes per sample. For 22050 samples, one second,
    // that is 44136.
    le(w, 36 + samples * 2, 4);
    w += "WAVEfmt ";
    le(w, 16, 4);
    le(w, 1, 2);      // PCM
    le(w, 1, 2);      // mono
    le(w, 22050, 4);  // rate
    le(w, 44100, 4);  // bytes per second
    // Bytes per sample frame, then bits per sample: one channel of 16 bits.
    le(w, 2, 2);
    le(w, 16, 2);
    w += "data";
    le(w, samples * 2, 4);
    w.append(static_cast<size_t>(samples) * 2, '\0');
    return w;
}

class SdlMixerAudioTest : public ::testing::Test {
protected:
    // The folder must exist before write() is called, since that creates no folders. The broken
    // file begins like a WAV, so it fails on its content and not on its first bytes. The old root
    // is kept before it is replaced, so that TearDown can put it back.
    void SetUp() override {
        dir_ = test::scratchFolder("qb_audio_");
        std::filesystem::create_directories(dir_ / "sounds");
        write("sounds/tick.wav", tinyWav(22050));
        write("sounds/broken.wav", "RIFF this is not a sound");
        oldRoot_ = assets::root();
        assets::setRoot(dir_.string());
    }
    void TearDown() override {
        assets::setRoot(oldRoot_);
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream(dir_ / rel, std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;
    std::string oldRoot_;
};

TEST_F(SdlMixerAudioTest, PlaysARealFileOnTheDummyDevice) {
    SdlMixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    audio.preloadEffect("sounds/tick.wav");
    int h = audio.playEffect("sounds/tick.wav", false, 1, 0.5f, 0.5f);
    EXPECT_GT(h, 0);
    EXPECT_NE(audio.playEffect("sounds/tick.wav"), h);
    audio.stopEffect(h);
    audio.stopAllEffects();

    audio.playMusic("sounds/tick.wav", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "sounds/tick.wav");
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
}

// Each path is tried three ways, as effect, preload and music, yet may log one line in all, so a
// failure has to be remembered across the three. The last two paths point outside the asset root.
// The backend is created before the capture, so without a device its own message is not counted
// and none is expected.
TEST_F(SdlMixerAudioTest, BadFilesLogOnceAndPlayNothing) {
    const char* paths[] = {"sounds/missing.mp3", "sounds/broken.wav", "../outside.wav",
                           "/etc/passwd"};
    SdlMixerAudio audio;
    for (const char* path : paths) {
        LogCapture log;
        EXPECT_EQ(audio.playEffect(path), 0) << path;
        audio.preloadEffect(path);
        audio.playMusic(path, false);
        EXPECT_FALSE(audio.isMusicPlaying()) << path;
        EXPECT_EQ(log.lineCount(), audio.isOpen() ? 1 : 0) << log.text();
        EXPECT_TRUE(log.contains(path)) << log.text();
    }
}

// The log is not made for threads: lines about effects that failed on the decoding worker must
// still reach it from the caller's thread, once each.
TEST_F(SdlMixerAudioTest, PreloadFailuresAreLoggedOnceOnTheCallersThread) {
    SdlMixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    std::vector<std::thread::id> from;
    std::string text;
    auto previous = log::setSink([&](LogLevel, std::string_view, std::string_view line) {
        from.push_back(std::this_thread::get_id());
        text.append(line).append("\n");
    });
    // The second round asks again for files that may already have failed, which must not add
    // lines. Waiting afterwards makes sure that the worker is done before the plays are checked.
    for (int round = 0; round < 2; ++round) {
        for (const char* path : {"sounds/tick.wav", "sounds/broken.wav", "sounds/missing.mp3"}) {
            audio.preloadEffect(path);
        }
    }
    audio.waitForPreloads();
    EXPECT_GT(audio.playEffect("sounds/tick.wav"), 0);
    EXPECT_EQ(audio.playEffect("sounds/broken.wav"), 0);
    EXPECT_EQ(audio.playEffect("sounds/missing.mp3"), 0);
    // The sink writes to locals that are destroyed before `audio`, so it has to be taken out
    // before the test ends.
    log::setSink(std::move(previous));

    EXPECT_EQ(from.size(), 2u) << text;
    for (std::thread::id id : from) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_NE(text.find("sounds/broken.wav"), std::string::npos) << text;
    EXPECT_NE(text.find("sounds/missing.mp3"), std::string::npos) << text;
}

// Played at once after the preload, an effect is still queued, being decoded or ready: each
// way it must play, and a backend torn down with decodes pending must stop cleanly.
TEST_F(SdlMixerAudioTest, EffectsPlayAndTearDownWhateverTheWorkerIsDoing) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back("sounds/e" + std::to_string(i) + ".wav");
        write(paths.back(), tinyWav(22050 * 2));
    }
    // Which state an effect is in when it is played depends on timing, so the last, first and
    // middle of the queue are tried, over several runs. Only the first run waits for the worker;
    // the others destroy the backend right after the plays, when decodes may still be pending.
    for (int run = 0; run < 3; ++run) {
        SdlMixerAudio audio;
        ASSERT_TRUE(audio.isOpen());
        for (const auto& path : paths) {
            audio.preloadEffect(path);
        }
        EXPECT_GT(audio.playEffect(paths.back()), 0);
        EXPECT_GT(audio.playEffect(paths.front()), 0);
        EXPECT_GT(audio.playEffect(paths[paths.size() / 2]), 0);
        if (run == 0) {
            audio.waitForPreloads();
            for (const auto& path : paths) {
                EXPECT_GT(audio.playEffect(path), 0) << path;
            }
        }
    }
}

TEST(SdlMixerAudioNoDevice, StaysSilentAndKeepsState) {
    // An audio driver that does not exist stands for a machine without a sound card.
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    std::string saved = old ? old : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        // The capture comes before the backend so that it sees the one line logged on
        // construction. Music and volume must read back as set although nothing can sound, so
        // callers need no special case for a silent machine.
        LogCapture log;
        SdlMixerAudio audio;
        EXPECT_FALSE(audio.isOpen());
        EXPECT_EQ(log.lineCount(), 1);
        EXPECT_EQ(audio.playEffect("sounds/btn.mp3"), 0);
        audio.playMusic("sounds/main.mp3", true);
        EXPECT_EQ(audio.currentMusic(), "sounds/main.mp3");
        audio.setMusicVolume(0);
        EXPECT_FLOAT_EQ(audio.musicVolume(), 0);
    }
    ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
}  // namespace qb

/*
 * Checks the score compiler from source text to finished sound file, and the synthesizer on its
 * own. The compile tests run compileScore, then read the written file back with small MP3 and Ogg
 * readers that work out its length from the stream's own headers. The synth tests go from text
 * through ScoreParser::parse to Synth::render and look at the raw samples. Outputs land in one
 * scratch folder that the tests share, so a leftover from one case is visible to the next.
 */
#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/assetc/audio/ScoreCompiler.h"
#include "tools/assetc/audio/ScoreParser.h"
#include "tools/assetc/audio/Synth.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

fs::path dataDir() {
    return fs::path(QB_SOURCE_DIR) / "tests/data/scores";
}

fs::path scratchDir() {
    fs::path dir = fs::path(testing::TempDir()) / "score_test";
    fs::create_directories(dir);
    return dir;
}

Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned be32(const unsigned char* p) {
    return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
}

// What the frame headers and the LAME header of an MP3 say about it.
struct Mp3Facts {
    int rate = 0;
    int framesWalked = 0;  // every frame header in the file, the LAME header's frame included
    unsigned framesTagged = 0;
    int delay = -1;
    int padding = -1;
    int samplesPerFrame = 0;
};

// Walks the frames from the first byte to the last; any gap or bad header fails the walk.
bool walkMp3(const Bytes& b, Mp3Facts& f) {
    static const int kRates1[] = {44100, 48000, 32000};
    static const int kKbps1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int kKbps2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    size_t at = 0;
    while (at + 4 <= b.size()) {
        const unsigned char* h = &b[at];
        // A header starts with 11 set bits, and the two bits under 0x06 must read 01, which is
        // Layer III. A wrongly computed frame size lands the walk off a frame start and shows up
        // here.
        if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0 || (h[1] & 0x06) != 0x02) {
            return false;
        }
        bool mpeg1 = (h[1] & 0x18) == 0x18;
        int kbpsIndex = h[2] >> 4;
        int rateIndex = (h[2] >> 2) & 3;
        // Index 0 means a free bitrate, 15 is invalid, and rate index 3 is reserved. Refusing them
        // also keeps the lookups below inside their tables of 15 and 3 entries, and the frame size
        // above zero so that the walk advances.
        if (kbpsIndex == 0 || kbpsIndex == 15 || rateIndex == 3) {
            return false;
        }
        int rate = kRates1[rateIndex] / (mpeg1 ? 1 : 2);
        int kbps = (mpeg1 ? kKbps1 : kKbps2)[kbpsIndex];
        int spf = mpeg1 ? 1152 : 576;
        // Bytes in the frame: the division rounds down and the header's padding bit adds one. For
        // MPEG-1 at 128 kbps and 44100 Hz, 1152 / 8 * 128 * 1000 / 44100 gives 417, or 418 when
        // padded.
        size_t size = size_t(spf / 8 * kbps * 1000 / rate + ((h[2] >> 1) & 1));
        if (f.framesWalked == 0) {
            f.rate = rate;
            f.samplesPerFrame = spf;
            std::string first(reinterpret_cast<const char*>(h), std::min(size, b.size() - at));
            size_t tag = first.find("Info");
            tag = tag == std::string::npos ? first.find("Xing") : tag;
            size_t lame = first.find("LAME");
            if (tag == std::string::npos || lame == std::string::npos || lame + 24 > size) {
                return false;
            }
            if ((be32(h + tag + 4) & 1) == 0) {
                return false;
            }
            f.framesTagged = be32(h + tag + 8);
            // Delay and padding are 12 bits each, packed into three bytes: 24 04 50 gives a delay
            // of 0x240 = 576 and a padding of 0x450 = 1104.
            const unsigned char* dp = h + lame + 21;
            f.delay = dp[0] << 4 | dp[1] >> 4;
            f.padding = (dp[1] & 0x0f) << 8 | dp[2];
        }
        ++f.framesWalked;
        at += size;
    }
    // The sizes must add up to the file exactly: a cut last frame steps past the end, and one to
    // three stray bytes stop the loop short of it.
    return at == b.size();
}

// Decodes an MP3 with LAME's own decoder; returns the first channel's samples.
std::vector<short> decodeMp3(const Bytes& b) {
    hip_t hip = hip_decode_init();
    std::vector<short> all;
    std::vector<short> left(1152 * 4), right(1152 * 4);
    std::vector<unsigned char> copy(b);
    for (size_t at = 0; at < copy.size(); at += 1024) {
        size_t len = std::min<size_t>(1024, copy.size() - at);
        int n = hip_decode1(hip, copy.data() + at, len, left.data(), right.data());
        // One call yields at most one frame, while a 1024-byte chunk can complete several. Calls
        // with length 0 drain what the decoder already holds, until 0 asks for more input or a
        // negative value reports an error.
        while (n > 0) {
            all.insert(all.end(), left.begin(), left.begin() + n);
            n = hip_decode1(hip, copy.data(), 0, left.data(), right.data());
        }
        if (n < 0) {
            break;
        }
    }
    hip_decode_exit(hip);
    return all;
}

// The granule position of an Ogg Vorbis stream's last page is its length in samples.
long long oggSamples(const Bytes& b) {
    long long granule = -1;
    size_t at = 0;
    while (at + 27 <= b.size() && std::memcmp(&b[at], "OggS", 4) == 0) {
        granule = 0;
        // The position is eight bytes at offset 6, lowest byte first, so the loop runs from the
        // top byte down: 88 58 01 followed by zeros gives 0x15888 = 88200.
        for (int i = 7; i >= 0; --i) {
            granule = granule << 8 | b[at + 6 + i];
        }
        // The body's length is the sum of the segment table. Three segments of 255, 255 and 10
        // make a body of 520 and a page of 27 + 3 + 520 = 550 bytes.
        size_t segments = b[at + 26];
        size_t body = 0;
        for (size_t s = 0; s < segments && at + 27 + s < b.size(); ++s) {
            body += b[at + 27 + s];
        }
        at += 27 + segments + body;
    }
    return at == b.size() ? granule : -1;
}

std::vector<float> renderText(const std::string& text) {
    std::string error;
    std::optional<assetc::Score> score = assetc::ScoreParser::parse(text, "t.score", error);
    EXPECT_TRUE(score) << error;
    return score ? assetc::Synth::render(*score) : std::vector<float>();
}

}  // namespace

TEST(ScoreCompile, GoodScoresBecomeDecodableSoundsOfTheirLength) {
    struct Case {
        const char* score;
        const char* output;
        int rate;
        long long samples;  // the length the score asks for, or the effect's natural length
    };
    const Case cases[] = {
        {"tune.score", "tune.mp3", 44100, 88200},  // one bar of 4 beats at 120 bpm
        {"splash.score", "splash.mp3", 22050, -1},
        {"tune.score", "tune.ogg", 44100, 88200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        fs::path source = dataDir() / c.score;
        fs::path out = scratchDir() / c.output;
        std::string error;
        ASSERT_TRUE(assetc::compileScore(source, out, error)) << error;
        Bytes bytes = readBytes(out);
        long long expected = c.samples;
        if (expected < 0) {
            std::string text(std::istreambuf_iterator<char>(std::ifstream(source).rdbuf()), {});
            expected = static_cast<long long>(renderText(text).size());
        }
        if (out.extension() == ".ogg") {
            EXPECT_EQ(oggSamples(bytes), expected);
            continue;
        }
        // These facts must add up to the exact length: 78 tagged frames of 1152 samples with a
        // delay of 576 and a padding of 1080 give 89856 - 576 - 1080 = 88200.
        Mp3Facts f;
        ASSERT_TRUE(walkMp3(bytes, f)) << "broken MP3 stream";
        EXPECT_EQ(f.rate, c.rate);
        EXPECT_EQ(static_cast<int>(f.framesTagged) + 1, f.framesWalked);
        // The LAME header lets a decoder trim the encoder's delay and padding exactly.
        EXPECT_EQ(static_cast<long long>(f.framesTagged) * f.samplesPerFrame - f.delay - f.padding,
                  expected);
        std::vector<short> pcm = decodeMp3(bytes);
        // LAME's decoder holds back the last few frames it cannot confirm.
        EXPECT_GE(static_cast<long long>(pcm.size()) + 4 * f.samplesPerFrame, expected);
        short peak = 0;
        for (short s : pcm) {
            peak = std::max<short>(peak, static_cast<short>(std::abs(s)));
        }
        EXPECT_GT(peak, 3000) << "decoded to near silence";
    }
}

// The two outputs differ in name alone, so neither the name nor anything that varies between calls
// may reach the bytes. An Ogg stream carries a serial number, for one, and a random one would fail
// here.
TEST(ScoreCompile, SameScoreGivesSameBytes) {
    for (const char* output : {"a.mp3", "a.ogg"}) {
        SCOPED_TRACE(output);
        std::string error;
        fs::path first = scratchDir() / (std::string("1") + output);
        fs::path second = scratchDir() / (std::string("2") + output);
        ASSERT_TRUE(assetc::compileScore(dataDir() / "tune.score", first, error)) << error;
        ASSERT_TRUE(assetc::compileScore(dataDir() / "tune.score", second, error)) << error;
        EXPECT_EQ(readBytes(first), readBytes(second));
    }
}

TEST(ScoreCompile, FaultsAreRefusedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::string head = "score 1\ntempo 120\ninstrument a\n";
    const Case cases[] = {
        {"tempo 120\n", "bad.score:1: missing header 'score 1'"},
        {"", "bad.score: missing header 'score 1'"},
        {"score 1\ntempo 120\nvolume 3\n", "bad.score:3: unknown directive 'volume'"},
        {"track a\nnotes C4 H4\n", "bad.score:5: unknown note 'H4'"},
        {"track a\nnotes C#10\n", "bad.score:5: unknown note 'C#10'"},
        {"track a\nnotes C4:0\n", "bad.score:5: bad duration '0'"},
        {"track a\nnotes C4:1/0\n", "bad.score:5: bad duration '1/0'"},
        {"track a\nnotes C4:two\n", "bad.score:5: bad duration 'two'"},
        {"track b\n", "bad.score:4: unknown instrument 'b'"},
        {"notes C4\n", "bad.score:4: notes outside a track"},
        {"instrument b wave=pulse\n", "bad.score:4: unknown wave 'pulse'"},
        {"instrument b sustain=2\n", "bad.score:4: sustain '2' is outside 0..1"},
        {"track a\ntempo 90\n", "bad.score:5: header line 'tempo' after the first track"},
        {"loop yes\ntrack a\nnotes C4\n", "bad.score: a looping score needs 'length N bars'"},
        {"length 1 bars\nloop yes\ntrack a\nnotes C4:3 D4:2\n",
         "bad.score:7: notes run past the end of the loop"},
        {"rate 48000\n", "bad.score:4: rate must be 44100 or 22050"},
        {"sweep 0 1 C4\n", "bad.score:4: usage: sweep AT DUR FROM TO"},
    };
    for (const Case& c : cases) {
        // A case about the header has to be the whole file: texts that are empty or begin with
        // score or tempo are used as they stand, and the rest get the head in front.
        std::string text = std::string(c.text).starts_with("score") || !*c.text ||
                                   std::string(c.text).starts_with("tempo")
                               ? c.text
                               : head + c.text;
        SCOPED_TRACE(text);
        fs::path source = scratchDir() / "bad.score";
        std::ofstream(source) << text;
        fs::path out = scratchDir() / "bad.mp3";
        // All the cases share this name, and a leftover file would fail the check that nothing was
        // written.
        fs::remove(out);
        std::string error;
        EXPECT_FALSE(assetc::compileScore(source, out, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(ScoreCompile, RefusesMissingFileAndUnknownFormat) {
    std::string error;
    EXPECT_FALSE(assetc::compileScore(dataDir() / "none.score", scratchDir() / "x.mp3", error));
    EXPECT_NE(error.find("none.score: cannot read"), std::string::npos) << error;
    EXPECT_FALSE(assetc::compileScore(dataDir() / "tune.score", scratchDir() / "x.wav", error));
    EXPECT_NE(error.find("x.wav: a sound must end in .mp3 or .ogg"), std::string::npos) << error;
}

// A note held right up to the loop's end rings on into its release; that ring must reappear
// at the start, or the loop clicks at every turn.
TEST(ScoreSynth, LoopsJoinWithoutAStep) {
    const char* scores[] = {
        "score 1\ntempo 120\nlength 1 bars\nloop yes\n"
        "instrument pad wave=sine hold=1 sustain=1 release=0.3 gain=0.5\n"
        "track pad\nnotes C3:4\n",
        "score 1\ntempo 100\nmeter 3\nlength 2 bars\nloop yes\nchannels 2\n"
        "instrument pad wave=saw hold=1 sustain=1 release=0.5 cutoff=400 gain=0.4 pan=0.5\n"
        "track pad\nnotes E2+B2:3 x2\n",
    };
    for (const char* text : scores) {
        SCOPED_TRACE(text);
        std::string error;
        std::optional<assetc::Score> score = assetc::ScoreParser::parse(text, "t.score", error);
        ASSERT_TRUE(score) << error;
        std::vector<float> pcm = assetc::Synth::render(*score);
        const size_t ch = static_cast<size_t>(score->channels);
        const size_t frames = pcm.size() / ch;
        // The release must not lengthen the loop: the second score has 2 bars of 3 beats at 100
        // bpm, so 6 * 0.6 = 3.6 seconds and no more.
        EXPECT_EQ(frames, static_cast<size_t>(std::llround(score->lengthSeconds * score->rate)));
        for (size_t c = 0; c < ch; ++c) {
            float largestStep = 0.0f;
            for (size_t i = 1; i < frames; ++i) {
                largestStep =
                    std::max(largestStep, std::abs(pcm[i * ch + c] - pcm[(i - 1) * ch + c]));
            }
            // When the loop turns, the last frame is followed by the first. That step may be no
            // larger than the largest one inside the loop, with 1 percent of slack.
            float seam = std::abs(pcm[c] - pcm[(frames - 1) * ch + c]);
            EXPECT_LE(seam, largestStep * 1.01f);
            // Two silent ends would also join without a step, so the first sample must be clearly
            // nonzero.
            EXPECT_GT(std::abs(pcm[c]), 0.01f) << "the ring did not wrap into the start";
        }
    }
}

TEST(ScoreSynth, OneShotsEndInSilence) {
    std::vector<float> pcm = renderText("score 1\nsweep 0 0.2 C5 C6 gain=0.8\n");
    ASSERT_FALSE(pcm.empty());
    EXPECT_EQ(pcm.back(), 0.0f);
}

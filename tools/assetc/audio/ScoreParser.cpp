/*
 * Turns score text into a Score in one pass: comments are cut off, the line is split into words,
 * and the first word picks the handler. Header lines fill score fields, instrument lines store
 * named sounds, and notes and effect lines add voices timed in seconds. State carries over from
 * line to line, so order matters: a tempo before a track or a length in bars or beats, an
 * instrument before the track that names it, a track before its notes. A handler reports a fault
 * through fail(), whose false travels back to parse(), which drops the half-built score.
 */
#include "ScoreParser.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace assetc {

namespace {

// Bounds that keep a faulty score from asking for absurd amounts of audio.
constexpr double kMaxSeconds = 120.0;
// Upper limit for a single note or rest; duration() applies it before tempo comes into play.
constexpr double kMaxBeats = 64.0;
constexpr int kMaxRepeat = 256;
// Tested after a whole notes line has been added, so the list can pass this figure for a moment
// before the parse fails.
constexpr size_t kMaxVoices = 20000;

// Splits on any whitespace, so runs of blanks and tabs give no empty words and the '\r' of a CRLF
// line end disappears.
std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

std::vector<std::string_view> splitOn(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) {
            return parts;
        }
        from = at + 1;
    }
}

// The number must use up the whole text, so "12ms" is refused. from_chars takes no leading '+',
// hence the strip, and it does read "inf" and "nan", which isfinite() turns away; number() can
// then rely on plain comparisons.
bool toDouble(std::string_view text, double& out) {
    if (text.empty()) {
        return false;
    }
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// A comment starts with a '#' that begins a word, so sharps like "C#4" stay notes.
size_t commentStart(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return i;
        }
    }
    return line.size();
}

// "x4" at the end of a notes line repeats it; "x:2" is a hit, not a repeat.
bool isRepeat(std::string_view word) {
    // The size test keeps a bare "x", a hit without a duration, from counting as a repeat.
    return word.size() > 1 && word[0] == 'x' &&
           word.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

double semitonesToRatio(double semitones) {
    return std::pow(2.0, semitones / 12.0);
}

}  // namespace

std::optional<Score> ScoreParser::parse(std::string_view text, const std::string& fileName,
                                        std::string& error) {
    ScoreParser parser(fileName, error);
    // The lineNo test gives empty text one turn, after which finish() reports the lacking header.
    // A last line without '\n' is read too, since a length of npos takes all that is left.
    for (std::string_view rest = text; !rest.empty() || parser.lineNo == 0;) {
        size_t nl = rest.find('\n');
        std::string_view raw = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++parser.lineNo;
        std::string_view content = raw.substr(0, commentStart(raw));
        std::vector<std::string> words = splitWords(content);
        if (!words.empty() && !parser.line(words)) {
            return std::nullopt;
        }
    }
    if (!parser.finish()) {
        return std::nullopt;
    }
    // A member is not moved implicitly on return; without std::move the voice list would be
    // copied.
    return std::move(parser.score);
}

// Both strings are held by reference, so they must outlive the parser. parse() keeps the parser
// local, which guarantees it.
ScoreParser::ScoreParser(const std::string& fileName, std::string& errorOut)
    : file(fileName), error(errorOut) {}

// The result is false in every case, so handlers can write `return fail(...)` or `test ||
// fail(...)`. A lineNo of 0 leaves the line out of the message, which finish() uses for faults
// that belong to the score as a whole.
bool ScoreParser::fail(const std::string& reason) {
    error = file + (lineNo > 0 ? ":" + std::to_string(lineNo) : std::string()) + ": " + reason;
    return false;
}

// Both bounds are themselves allowed. `out` may already hold the new value when the range test
// fails, so callers must not use it after a false result.
bool ScoreParser::number(std::string_view text, double low, double high, const char* what,
                         double& out) {
    if (!toDouble(text, out)) {
        return fail(std::string("bad ") + what + " '" + std::string(text) + "'");
    }
    if (out < low || out > high) {
        std::ostringstream range;
        range << what << " '" << text << "' is outside " << low << ".." << high;
        return fail(range.str());
    }
    return true;
}

bool ScoreParser::line(const std::vector<std::string>& words) {
    const std::string& name = words[0];
    // Blank and comment-only lines never reach this point, so they may stand above the 'score 1'
    // header.
    if (!sawHeader) {
        if (name != "score" || words.size() != 2 || words[1] != "1") {
            return fail("missing header 'score 1' before '" + name + "'");
        }
        sawHeader = true;
        return true;
    }
    if (name == "instrument") {
        return instrument(words);
    }
    if (name == "track") {
        return track(words);
    }
    if (name == "notes") {
        return notes(words);
    }
    if (name == "burst" || name == "sweep" || name == "click") {
        return effect(words);
    }
    // Any other word goes to header(), which is also where an unknown directive gets its error.
    return header(words);
}

bool ScoreParser::header(const std::vector<std::string>& words) {
    const std::string& name = words[0];
    static const char* const kHeaders[] = {"tempo",    "meter", "length", "rate",
                                           "channels", "loop",  "gain",   "seed"};
    bool known = false;
    for (const char* h : kHeaders) {
        known = known || name == h;
    }
    // Tested before sawEvents, so a misspelt word after the first track is reported as unknown and
    // not as misplaced.
    if (!known) {
        return fail("unknown directive '" + name + "'");
    }
    // Notes are turned into seconds, and checked against the loop length, as they are read. A
    // later tempo or length would not reach the voices already made.
    if (sawEvents) {
        return fail("header line '" + name + "' after the first track or effect");
    }
    size_t wanted = name == "length" ? 3 : 2;
    if (words.size() != wanted) {
        return fail("'" + name + "' takes " + std::to_string(wanted - 1) + " value(s)");
    }
    const std::string& value = words[1];
    double v = 0.0;
    if (name == "tempo") {
        return number(value, 20, 400, "tempo", score.tempo);
    }
    if (name == "meter") {
        if (!number(value, 1, 16, "meter", v)) {
            return false;
        }
        // The cast drops the fraction: 3.5 becomes 3, no longer equals v, and is refused by the
        // next line.
        score.meter = static_cast<int>(v);
        return v == score.meter || fail("meter must be a whole number of beats");
    }
    if (name == "rate") {
        if (value != "44100" && value != "22050") {
            return fail("rate must be 44100 or 22050, not '" + value + "'");
        }
        score.rate = value == "44100" ? 44100 : 22050;
        return true;
    }
    if (name == "channels") {
        if (value != "1" && value != "2") {
            return fail("channels must be 1 or 2, not '" + value + "'");
        }
        score.channels = value == "1" ? 1 : 2;
        return true;
    }
    if (name == "loop") {
        if (value != "yes" && value != "no") {
            return fail("loop must be yes or no, not '" + value + "'");
        }
        score.loop = value == "yes";
        return true;
    }
    if (name == "gain") {
        return number(value, 0, 8, "gain", score.gain);
    }
    if (name == "seed") {
        // The upper bound is the largest 32-bit unsigned value, so the cast below cannot overflow.
        if (!number(value, 1, 4294967295.0, "seed", v)) {
            return false;
        }
        score.seed = static_cast<std::uint32_t>(v);
        return true;
    }
    // length N bars|beats|s
    const std::string& unit = words[2];
    // Reached by elimination: a name added to kHeaders without a branch above would be read as a
    // length. The bound is loose because the unit is not yet applied: 200 beats is above 120, yet
    // at tempo 120 it lasts 100 s and passes the final test.
    if (!number(value, 0.001, kMaxSeconds * 10, "length", v)) {
        return false;
    }
    lengthGiven = true;
    lengthInBars = unit == "bars";
    if (unit == "s") {
        score.lengthSeconds = v;
    } else if (unit == "bars" || unit == "beats") {
        if (score.tempo <= 0) {
            return fail("a length in " + unit + " needs a tempo line first");
        }
        if (unit == "bars" && v != std::floor(v)) {
            return fail("length in bars must be whole bars");
        }
        // Converted at once with the tempo and meter known so far, so those lines belong above
        // this one. With meter 4 and tempo 120, 4 bars give 4 * 4 * 60 / 120 = 8 s.
        score.lengthSeconds = v * (unit == "bars" ? score.meter : 1) * 60.0 / score.tempo;
    } else {
        return fail("unknown length unit '" + unit + "' (bars, beats or s)");
    }
    return score.lengthSeconds <= kMaxSeconds || fail("length is longer than 120 s");
}

// Writes over what `into` already holds: keys not named keep their values, and the last of a
// repeated key wins. instrument() passes a new Instrument, track() a copy of a named one, and
// effect() one filled with presets.
bool ScoreParser::settings(const std::vector<std::string>& words, size_t first, Instrument& into) {
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0) {
            return fail("expected key=value, got '" + word + "'");
        }
        std::string key = word.substr(0, eq);
        std::string_view value = std::string_view(word).substr(eq + 1);
        // Describes a key that takes one number. The member pointer selects the field to write, so
        // a further key of this sort needs only a row in the table, with its inclusive bounds.
        struct Field {
            const char* key;
            double Instrument::*field;
            double low, high;
        };
        static const Field kFields[] = {
            {"attack", &Instrument::attack, 0, 10},  {"decay", &Instrument::decay, 0, 30},
            {"sustain", &Instrument::sustain, 0, 1}, {"release", &Instrument::release, 0, 10},
            {"hold", &Instrument::hold, 0.01, 1},    {"highpass", &Instrument::highpass, 0, 20000},
            {"glide", &Instrument::glide, -96, 96},  {"glidetime", &Instrument::glideTime, 0, 30},
            {"tone", &Instrument::tone, 10, 20000},  {"duty", &Instrument::duty, 0.01, 0.99},
            {"gain", &Instrument::gain, 0, 8},       {"pan", &Instrument::pan, -1, 1},
        };
        bool done = false;
        for (const Field& f : kFields) {
            if (key == f.key) {
                if (!number(value, f.low, f.high, f.key, into.*f.field)) {
                    return false;
                }
                done = true;
            }
        }
        if (done) {
            continue;
        }
        if (key == "wave") {
            static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                                  {"square", Wave::Square},
                                                                  {"triangle", Wave::Triangle},
                                                                  {"saw", Wave::Saw},
                                                                  {"noise", Wave::Noise}};
            bool found = false;
            for (const auto& [waveName, wave] : kWaves) {
                if (value == waveName) {
                    into.wave = wave;
                    found = true;
                }
            }
            if (!found) {
                return fail("unknown wave '" + std::string(value) + "'");
            }
        } else if (key == "vibrato") {
            // "5,0.3" means 5 Hz and 0.3 semitones; both parts are required.
            std::vector<std::string_view> parts = splitOn(value, ',');
            if (parts.size() != 2) {
                return fail("vibrato takes rate,depth (Hz, semitones)");
            }
            if (!number(parts[0], 0, 40, "vibrato rate", into.vibratoRate) ||
                !number(parts[1], 0, 24, "vibrato depth", into.vibratoDepth)) {
                return false;
            }
        } else if (key == "cutoff") {
            // "400..4000" moves the cutoff from the first value to the second. A single "800"
            // fills both ends, which keeps it constant.
            size_t dots = value.find("..");
            std::string_view from = value.substr(0, dots);
            std::string_view to = dots == std::string_view::npos ? from : value.substr(dots + 2);
            if (!number(from, 20, 20000, "cutoff", into.cutoffFrom) ||
                !number(to, 20, 20000, "cutoff", into.cutoffTo)) {
                return false;
            }
        } else {
            return fail("unknown setting '" + key + "'");
        }
    }
    return true;
}

bool ScoreParser::instrument(const std::vector<std::string>& words) {
    // Refusing '=' in the name catches a forgotten one: "instrument wave=saw" would otherwise
    // define a sound called "wave=saw".
    if (words.size() < 2 || words[1].find('=') != std::string::npos) {
        return fail("instrument needs a name");
    }
    if (instruments.count(words[1]) != 0) {
        return fail("instrument '" + words[1] + "' is defined twice");
    }
    Instrument sound;
    if (!settings(words, 2, sound)) {
        return false;
    }
    instruments.emplace(words[1], sound);
    return true;
}

// Opens a track at time zero whatever came before, so tracks sound together and not one after
// another. It stays open until the next track line; effect lines in between leave it alone.
bool ScoreParser::track(const std::vector<std::string>& words) {
    sawEvents = true;
    if (score.tempo <= 0) {
        return fail("a track needs a tempo line first");
    }
    if (words.size() < 2) {
        return fail("track needs an instrument");
    }
    auto it = instruments.find(words[1]);
    if (it == instruments.end()) {
        return fail("unknown instrument '" + words[1] + "'");
    }
    // Works on a copy, so settings on the track line do not alter the instrument for later tracks.
    Instrument sound = it->second;
    if (!settings(words, 2, sound)) {
        return false;
    }
    trackSound = sound;
    trackBeat = 0.0;
    trackDuration = 1.0;
    return true;
}

// Reads a letter, an optional '#' or 'b', and a single octave digit. "A4" gives step 9, number 12
// * 5 + 9 = 69 and so 440 Hz.
bool ScoreParser::pitch(std::string_view text, double& hz) {
    static const int kSteps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    auto bad = [&] { return fail("unknown note '" + std::string(text) + "'"); };
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') {
        return bad();
    }
    int step = kSteps[text[0] - 'A'];
    size_t i = 1;
    if (text[i] == '#' || text[i] == 'b') {
        step += text[i] == '#' ? 1 : -1;
        ++i;
    }
    // The length is tested first, so text[i] is not read past the end for input like "A#", which
    // has no octave.
    if (i + 1 != text.size() || text[i] < '0' || text[i] > '9') {
        return bad();
    }
    // The step may leave 0..11 and still be right: "Cb4" has step -1 and gives 59, the same as
    // "B3".
    int midi = 12 * (text[i] - '0' + 1) + step;
    hz = 440.0 * semitonesToRatio(midi - 69);
    return true;
}

// Takes beats as a plain number or a fraction: "3/2" gives 1.5. `den > 0` is tested before the
// division, and `beats` is set to 0 for malformed text.
bool ScoreParser::duration(std::string_view text, double& beats) {
    std::vector<std::string_view> parts = splitOn(text, '/');
    double num = 0.0;
    double den = 1.0;
    bool ok = parts.size() <= 2 && toDouble(parts[0], num) &&
              (parts.size() == 1 || (toDouble(parts[1], den) && den > 0));
    beats = ok ? num / den : 0.0;
    if (!ok || beats <= 0 || beats > kMaxBeats) {
        return fail("bad duration '" + std::string(text) + "'");
    }
    return true;
}

bool ScoreParser::notes(const std::vector<std::string>& words) {
    if (!trackSound) {
        return fail("notes outside a track");
    }
    size_t end = words.size();
    int repeat = 1;
    // A repeat needs at least one token before it, hence the size test.
    if (end > 2 && isRepeat(words[end - 1])) {
        double n = 0.0;
        if (!number(std::string_view(words[end - 1]).substr(1), 1, kMaxRepeat, "repeat", n)) {
            return false;
        }
        if (n != std::floor(n)) {
            return fail("repeat count must be whole");
        }
        repeat = static_cast<int>(n);
        --end;
    }
    // Repeats replay the tokens, not their timings. trackDuration carries over from token to
    // token, pass to pass and line to line: in "C4:1/2 D4" both notes last half a beat.
    for (int r = 0; r < repeat; ++r) {
        for (size_t i = 1; i < end; ++i) {
            std::string_view token = words[i];
            size_t colon = token.find(':');
            if (colon != std::string_view::npos &&
                !duration(token.substr(colon + 1), trackDuration)) {
                return false;
            }
            std::string_view what = token.substr(0, colon);
            double seconds = trackDuration * 60.0 / score.tempo;
            // Taken from the running beat before it advances. The beat moves by the full duration
            // even when the note is held for less.
            double at = trackBeat * 60.0 / score.tempo;
            trackBeat += trackDuration;
            // Rests are held to this limit and the loop limit too, as both tests come before the
            // skip. The 1e-9 below absorbs rounding, since beats such as 1/3 do not add up
            // exactly.
            if (at + seconds > kMaxSeconds) {
                return fail("track runs past 120 s");
            }
            // A note past the end of a loop would wrap into its start: always a slip.
            if (score.loop && lengthGiven && at + seconds > score.lengthSeconds + 1e-9) {
                return fail("notes run past the end of the loop");
            }
            if (what == "r") {
                continue;
            }
            // Notes joined by '+' form a chord: one voice each, all with the same start and
            // length.
            for (std::string_view one : splitOn(what, '+')) {
                Voice v;
                v.sound = *trackSound;
                v.start = at;
                // Shortens the sound without moving the next note. At tempo 120 a half-beat note
                // takes 0.25 s; with hold 0.8 it sounds for 0.2 s before its release.
                v.length = seconds * trackSound->hold;
                if (one == "x") {
                    v.freq = trackSound->tone;
                } else if (!pitch(one, v.freq)) {
                    return false;
                }
                score.voices.push_back(v);
            }
        }
    }
    return score.voices.size() <= kMaxVoices || fail("too many notes");
}

// Adds one voice outside any track. Times are in seconds, so no tempo is needed.
bool ScoreParser::effect(const std::vector<std::string>& words) {
    sawEvents = true;
    const std::string& kind = words[0];
    // Counts the directive itself, so it is also the index of the first key=value word.
    size_t positional = kind == "sweep" ? 5 : kind == "burst" ? 3 : 2;
    const char* usage = kind == "sweep"   ? "sweep AT DUR FROM TO [key=value...]"
                        : kind == "burst" ? "burst AT DUR [key=value...]"
                                          : "click AT [key=value...]";
    if (words.size() < positional) {
        return fail(std::string("usage: ") + usage);
    }
    Voice v;
    if (!number(words[1], 0, kMaxSeconds, "time", v.start)) {
        return false;
    }
    if (kind == "click") {
        v.sound.wave = Wave::Triangle;
        v.sound.tone = 1800.0;
        v.sound.attack = 0.0005;
        v.sound.decay = 0.012;
        v.sound.sustain = 0.0;
        v.sound.release = 0.004;
        v.length = 0.015;
    } else {
        if (!number(words[2], 0.001, kMaxSeconds, "duration", v.length)) {
            return false;
        }
        v.sound.attack = 0.003;
        v.sound.release = 0.05;
        v.sound.sustain = 1.0;
    }
    if (kind == "burst") {
        v.sound.wave = Wave::Noise;
        // Decaying over the whole length towards silence leaves about 2% of the level when the
        // release begins.
        v.sound.decay = v.length;
        v.sound.sustain = 0.0;
    }
    double from = 0.0;
    double to = 0.0;
    if (kind == "sweep") {
        v.sound.wave = Wave::Saw;
        if (!pitch(words[3], from) || !pitch(words[4], to)) {
            return false;
        }
    }
    // Comes after the presets so that the line can override them, and before the frequency is set
    // so that a `tone` given here takes effect.
    if (!settings(words, positional, v.sound)) {
        return false;
    }
    if (kind == "sweep") {
        v.freq = from;
        // Written after settings(), so FROM, TO and DUR win over any glide keys. A3 to A4 is a
        // ratio of 2, hence 12 semitones; pitch() yields only positive values, which the logarithm
        // needs.
        v.sound.glide = 12.0 * std::log2(to / from);
        v.sound.glideTime = v.length;
    } else {
        v.freq = v.sound.tone;
    }
    score.voices.push_back(v);
    return score.voices.size() <= kMaxVoices || fail("too many sounds");
}

bool ScoreParser::finish() {
    if (!sawHeader) {
        lineNo = 0;
        return fail("missing header 'score 1'");
    }
    // The remaining faults belong to no single line, so the number is cleared before fail() builds
    // its message.
    lineNo = 0;
    // Seconds and beats are refused for loops even when they would add up to whole bars.
    if (score.loop && (!lengthGiven || !lengthInBars)) {
        return fail("a looping score needs 'length N bars'");
    }
    if (score.voices.empty()) {
        return fail("the score makes no sound");
    }
    return true;
}

}  // namespace assetc

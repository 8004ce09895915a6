#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Score.h"

namespace assetc {

// Reads the text of a sound score into a Score: header lines, instruments, tracks of notes and
// one-off effects. Any fault stops the reading with "file:line: reason".
class ScoreParser {
public:
    static std::optional<Score> parse(std::string_view text, const std::string& fileName,
                                      std::string& error);

private:
    ScoreParser(const std::string& fileName, std::string& error);

    bool line(const std::vector<std::string>& words);
    bool header(const std::vector<std::string>& words);
    bool instrument(const std::vector<std::string>& words);
    bool track(const std::vector<std::string>& words);
    bool notes(const std::vector<std::string>& words);
    bool effect(const std::vector<std::string>& words);
    bool settings(const std::vector<std::string>& words, size_t first, Instrument& into);
    bool finish();

    bool fail(const std::string& reason);
    bool number(std::string_view text, double low, double high, const char* what, double& out);
    bool pitch(std::string_view text, double& hz);
    bool duration(std::string_view text, double& beats);

    const std::string& file;
    std::string& error;
    int lineNo = 0;
    bool sawHeader = false;
    bool sawEvents = false;
    bool lengthInBars = false;
    bool lengthGiven = false;
    Score score;
    std::map<std::string, Instrument, std::less<>> instruments;
    std::optional<Instrument> trackSound;  // the open track's sound
    double trackBeat = 0.0;                // where the open track's next note goes
    double trackDuration = 1.0;            // a note without ":duration" lasts this long
};

}  // namespace assetc

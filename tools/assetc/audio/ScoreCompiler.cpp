/*
 * Turns a score file into an MP3 or Ogg file: it reads the text, parses it, renders samples,
 * encodes them and writes the result. A step that fails ends the run, and the output is touched
 * last, so a score that does not parse or encode leaves an earlier sound in place.
 */
#include "ScoreCompiler.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "Mp3Encoder.h"
#include "OggEncoder.h"
#include "ScoreParser.h"
#include "Synth.h"

namespace assetc {

namespace {

constexpr std::uintmax_t kMaxScoreBytes = 1 << 20;

bool readText(const std::filesystem::path& source, std::string& text, std::string& error) {
    const std::string name = source.generic_string();
    std::error_code ec;
    // Asked before reading, so an oversized file is refused without being loaded; exactly 1048576
    // bytes still passes.
    std::uintmax_t size = std::filesystem::file_size(source, ec);
    if (ec) {
        error = name + ": cannot read (" + ec.message() + ")";
        return false;
    }
    if (size > kMaxScoreBytes) {
        error = name + ": too large for a score (over 1 MB)";
        return false;
    }
    std::ifstream in(source, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Catches a file that would not open, as that sets the fail bit but not the end-of-file bit.
    if (!in && !in.eof()) {
        error = name + ": cannot read";
        return false;
    }
    return true;
}

// Writes beside the target and renames, so a failed build never leaves half a sound behind.
bool writeBytes(const std::filesystem::path& output, const std::vector<unsigned char>& bytes,
                std::string& error) {
    const std::string name = output.generic_string();
    std::error_code ec;
    if (output.has_parent_path()) {
        // A failure here is not tested, as it shows up below when the temporary file cannot be
        // written.
        std::filesystem::create_directories(output.parent_path(), ec);
    }
    std::filesystem::path temp = output;
    // "boom.ogg" becomes "boom.ogg.part" in the same folder, so the rename need not cross file
    // systems.
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushed by hand because the destructor would swallow a write error. The enclosing block
        // then closes the file before the rename.
        if (!out.flush()) {
            error = name + ": cannot write";
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, output, ec);
    if (ec) {
        // The message is built before the remove, which overwrites ec.
        error = name + ": cannot write (" + ec.message() + ")";
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

bool compileScore(const std::filesystem::path& source, const std::filesystem::path& output,
                  std::string& error) {
    const std::string kind = output.extension().string();
    // The comparison is case-sensitive, so ".MP3" is refused, and that before the source is even
    // read.
    if (kind != ".mp3" && kind != ".ogg") {
        error = output.generic_string() + ": a sound must end in .mp3 or .ogg";
        return false;
    }
    std::string text;
    if (!readText(source, text, error)) {
        return false;
    }
    std::optional<Score> score = ScoreParser::parse(text, source.generic_string(), error);
    if (!score) {
        return false;
    }
    std::vector<float> pcm = Synth::render(*score);
    std::vector<unsigned char> bytes;
    bool encoded = kind == ".mp3"
                       ? Mp3Encoder::encode(pcm, score->rate, score->channels, bytes, error)
                       : OggEncoder::encode(pcm, score->rate, score->channels, bytes, error);
    if (!encoded) {
        // The encoders are not told which file they work on, so its name is added here; readText
        // and writeBytes put theirs in themselves.
        error = source.generic_string() + ": " + error;
        return false;
    }
    return writeBytes(output, bytes, error);
}

}  // namespace assetc

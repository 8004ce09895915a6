#pragma once

#include <filesystem>
#include <string>

namespace assetc {

// Parses a sound score, synthesises it and encodes it as MP3 or Ogg Vorbis, chosen by the
// extension of `output` (".mp3" or ".ogg"). On failure returns false and sets `error` to
// "file:line: reason" (or "file: reason" when no line is to blame); nothing is written then.
bool compileScore(const std::filesystem::path& source, const std::filesystem::path& output,
                  std::string& error);

}  // namespace assetc

#include "ScoreCompiler.h"

namespace assetc {

bool compileScore(const std::filesystem::path& source, const std::filesystem::path&,
                  std::string& error) {
    error = source.string() + ": sound scores are not compiled yet";
    return false;
}

}  // namespace assetc

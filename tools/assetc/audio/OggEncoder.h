#pragma once

#include <string>
#include <vector>

namespace assetc {

// Encodes PCM to Ogg Vorbis (quality 0.3) with a fixed stream serial number, so that the same
// sound always gives the same bytes.
class OggEncoder {
public:
    static bool encode(const std::vector<float>& pcm, int rate, int channels,
                       std::vector<unsigned char>& out, std::string& error);
};

}  // namespace assetc

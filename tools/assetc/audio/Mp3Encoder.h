#pragma once

#include <string>
#include <vector>

namespace assetc {

// Encodes PCM to MP3 with LAME: VBR, a LAME/Xing header that tells decoders how much encoder
// delay and padding to trim (so loops stay gapless), and no ID3 tag (nothing dated).
class Mp3Encoder {
public:
    static bool encode(const std::vector<float>& pcm, int rate, int channels,
                       std::vector<unsigned char>& out, std::string& error);
};

}  // namespace assetc

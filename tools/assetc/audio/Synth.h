#pragma once

#include <vector>

#include "Score.h"

namespace assetc {

// Renders a score to PCM: interleaved floats in [-1, 1], `channels` per frame. The same score
// always gives the same samples. A looping score comes out exactly its length long with the
// sounds that ring past the end mixed back into its start, so the loop has no seam.
class Synth {
public:
    static std::vector<float> render(const Score& score);

private:
    static void addVoice(const Voice& voice, const Score& score, std::uint32_t seed,
                         std::vector<double>& mix);
};

}  // namespace assetc

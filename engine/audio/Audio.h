#pragma once

#include <string>

namespace qb {

// The audio engine. (Filled in by the audio work: music and effects, backends.)
class Audio {
public:
    virtual ~Audio() = default;
};

}  // namespace qb

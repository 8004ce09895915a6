#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/actions/IntervalAction.h"
#include "engine/core/Log.h"

namespace qb {

// The parts of a sequence or spawn without the null ones (which are reported).
inline std::vector<RefPtr<IntervalAction>> withoutNulls(std::vector<RefPtr<IntervalAction>> list,
                                                        std::string_view owner) {
    std::erase_if(list, [owner](const RefPtr<IntervalAction>& a) {
        if (!a) {
            log::warn(std::string(owner) + ": a null action was left out");
        }
        return !a;
    });
    return list;
}

}  // namespace qb

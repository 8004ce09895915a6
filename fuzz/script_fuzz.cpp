// The automation's script parser on arbitrary text: a script parses or gives one error naming
// the file and line, and never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/automation/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = game::automation::Script::parse(
        std::string(reinterpret_cast<const char*>(data), size), "fuzz.qbs", error);
    if (!script && error.rfind("fuzz.qbs:", 0) != 0) {
        __builtin_trap();  // a refusal must say where
    }
    return 0;
}

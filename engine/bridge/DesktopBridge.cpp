/*
 * Formats each message as text and logs it at Debug level, so a higher stderr level hides it
 * there.
 */
#include "engine/bridge/DesktopBridge.h"

#include "engine/core/Log.h"

namespace qb {

std::string DesktopBridge::lineFor(const std::string& name, const Value& value) {
    return "message " + name + " " + value.toJson();
}

void DesktopBridge::send(const std::string& name, const Value& value) {
    log::write(LogLevel::Debug, "bridge", lineFor(name, value));
}

}  // namespace qb

#pragma once

#include "engine/bridge/PlatformBridge.h"

namespace qb {

// The page is the host to talk to: every message is logged to the console (as on the desktop,
// `message <name> <value as JSON>`) and sent to the page as a "hostmessage" DOM event on
// `window`, whose detail is {name, value}, so that a page that hosts the game can listen.
class WebBridge : public PlatformBridge {
public:
    void send(const std::string& name, const Value& value) override;
};

}  // namespace qb

/*
 * Logs each message, then hands it to a JavaScript function that raises a DOM event on the page's
 * window.
 */
#include "engine/platform/web/WebBridge.h"

#include <emscripten.h>

#include "engine/bridge/DesktopBridge.h"
#include "engine/core/Log.h"

namespace qb {

namespace {

EM_JS(void, qb_page_message, (const char* name, const char* json), {
    var value = null;
    try {
        value = JSON.parse(UTF8ToString(json));
    } catch (e) {
        // Text that does not parse as JSON reaches the page as a plain string.
        value = UTF8ToString(json);
    }
    window.dispatchEvent(
        new CustomEvent("hostmessage", {detail : {name : UTF8ToString(name), value : value}}));
});

}  // namespace

void WebBridge::send(const std::string& name, const Value& value) {
    log::write(LogLevel::Info, "bridge", DesktopBridge::lineFor(name, value));
    qb_page_message(name.c_str(), value.toJson().c_str());
}

}  // namespace qb

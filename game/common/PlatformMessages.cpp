#include "game/common/PlatformMessages.h"

#include <string>

#include "engine/bridge/PlatformBridge.h"
#include "engine/scene/Stage.h"

namespace game {

namespace {
void send(const std::string& name, const qb::Value& value) {
    qb::Stage::get().bridge().send(name, value);
}
}  // namespace

qb::Value PlatformMessages::standardMap() {
    return qb::Value::Map{{"test_message", "Hello from your game!"}};
}

void PlatformMessages::loading() {
    send("loading", standardMap());
}
void PlatformMessages::loadingScene() {
    send("loadingScene", standardMap());
}
void PlatformMessages::mainMenu() {
    send("mainMenu", standardMap());
}
void PlatformMessages::selectLevel() {
    send("selectLevel", standardMap());
}
void PlatformMessages::level() {
    send("level", standardMap());
}
void PlatformMessages::pause() {
    send("pause", 0);
}
void PlatformMessages::sucPauseFai() {
    send("sucPauseFai", 0);
}
void PlatformMessages::showLongTimeUnControlAd() {
    send("showLongTimeUnControlAd", 0);
}
void PlatformMessages::ingame() {
    send("ingame", standardMap());
}
void PlatformMessages::exit() {
    send("exit", standardMap());
}
void PlatformMessages::exitNo(int mode) {
    send("exitNo", qb::Value::Map{{"message", mode}});
}
void PlatformMessages::more() {
    send("more", standardMap());
}

}  // namespace game

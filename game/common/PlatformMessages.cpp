#include "game/common/PlatformMessages.h"

#include <string>

#include "engine/bridge/PlatformBridge.h"
#include "engine/scene/Stage.h"

namespace game {

namespace {

// Each message's name and value are made once, at start, so that sending one from a screen's
// timer allocates nothing (the bridge takes the name as a string; a long one would be made anew
// each time).
struct Message {
    std::string name;
    qb::Value value;
};

const qb::Value kStandard = qb::Value::Map{{"test_message", "Hello from your game!"}};

const Message kLoading{"loading", kStandard};
const Message kLoadingScene{"loadingScene", kStandard};
const Message kMainMenu{"mainMenu", kStandard};
const Message kSelectLevel{"selectLevel", kStandard};
const Message kLevel{"level", kStandard};
const Message kPause{"pause", 0};
const Message kSucPauseFai{"sucPauseFai", 0};
const Message kLongTimeUnControlAd{"showLongTimeUnControlAd", 0};
const Message kIngame{"ingame", kStandard};
const Message kExit{"exit", kStandard};
const Message kMore{"more", kStandard};

void send(const std::string& name, const qb::Value& value) {
    qb::Stage::get().bridge().send(name, value);
}

void send(const Message& m) {
    send(m.name, m.value);
}

}  // namespace

const qb::Value& PlatformMessages::standardMap() {
    return kStandard;
}

void PlatformMessages::loading() {
    send(kLoading);
}
void PlatformMessages::loadingScene() {
    send(kLoadingScene);
}
void PlatformMessages::mainMenu() {
    send(kMainMenu);
}
void PlatformMessages::selectLevel() {
    send(kSelectLevel);
}
void PlatformMessages::level() {
    send(kLevel);
}
void PlatformMessages::pause() {
    send(kPause);
}
void PlatformMessages::sucPauseFai() {
    send(kSucPauseFai);
}
void PlatformMessages::showLongTimeUnControlAd() {
    send(kLongTimeUnControlAd);
}
void PlatformMessages::ingame() {
    send(kIngame);
}
void PlatformMessages::exit() {
    send(kExit);
}
void PlatformMessages::exitNo(int mode) {
    send("exitNo", qb::Value::Map{{"message", mode}});
}
void PlatformMessages::more() {
    send(kMore);
}

}  // namespace game

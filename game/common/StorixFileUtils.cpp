/*
 * Reads and writes short text values in the stage's key-value store and turns stored text into
 * numbers and flags.
 */
#include "game/common/StorixFileUtils.h"

#include <cctype>
#include <charconv>

#include "engine/scene/Stage.h"
#include "engine/storage/KeyValueStore.h"

namespace game {

void StorixFileUtils::saveStringDataToSD(const std::string& key, const std::string& value) {
    qb::KeyValueStore& store = qb::Stage::get().store();
    store.setString(key, value);
    store.flush();
}

std::string StorixFileUtils::getDataFromSD(const std::string& key, const std::string& fallback) {
    return qb::Stage::get().store().getString(key, fallback);
}

std::string StorixFileUtils::levelKey(int slot) {
    return "Level" + std::to_string(slot);
}

bool StorixFileUtils::savedSoundOn() {
    return toNumber(getDataFromSD(keys::kSound, "1")) != 0;
}

int StorixFileUtils::toNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    // std::from_chars takes a minus but not a plus, so a plus is stepped over when a digit
    // follows; "+-5" stays unparsed and gives 0.
    if (i + 1 < text.size() && text[i] == '+' &&
        std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
        ++i;
    }
    int value = 0;
    // Parsing ends at the first character that is no digit: " 12abc" gives 12, while 99999999999
    // overflows a 32-bit int and gives 0.
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)end;
    return ec == std::errc() ? value : 0;
}

}  // namespace game

/*
 * Keeps the entries in a sorted map and tells the listener about each set, each removal that found
 * its key, and each flush. A flush hands over to the virtual persist, where a derived store writes
 * the entries out.
 */
#include "engine/storage/KeyValueStore.h"

namespace qb {

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return fallback;
    }
    if (const bool* b = std::get_if<bool>(&it->second)) {
        return *b ? "true" : "false";
    }
    return std::get<std::string>(it->second);
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
    // Replaces the old entry whatever its kind, so a text set over a boolean leaves a text.
    entries_[key] = value;
    notify({StoreEvent::Kind::SetString, key, value, true});
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        return fallback;
    }
    if (const bool* b = std::get_if<bool>(&it->second)) {
        return *b;
    }
    const auto& text = std::get<std::string>(it->second);
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    // Only the two exact words convert; "TRUE" or "1" gives the fallback.
    return fallback;
}

void KeyValueStore::setBool(const std::string& key, bool value) {
    entries_[key] = value;
    notify({StoreEvent::Kind::SetBool, key, value ? "true" : "false", true});
}

void KeyValueStore::remove(const std::string& key) {
    // Removing an absent key sends no event.
    if (entries_.erase(key) != 0) {
        notify({StoreEvent::Kind::Remove, key, {}, true});
    }
}

bool KeyValueStore::has(const std::string& key) const {
    return entries_.count(key) != 0;
}

bool KeyValueStore::flush() {
    ++flushes_;
    // The count has already risen, so flushCount includes failed flushes.
    bool ok = persist();
    notify({StoreEvent::Kind::Flush, {}, {}, ok});
    return ok;
}

void KeyValueStore::notify(StoreEvent e) {
    if (listener_) {
        listener_(e);
    }
}

}  // namespace qb

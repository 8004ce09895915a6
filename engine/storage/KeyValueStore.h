#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

namespace qb {

// One change made to the store, for the game's trace.
struct StoreEvent {
    enum class Kind { SetString, SetBool, Remove, Flush };
    Kind kind = Kind::SetString;
    std::string key;    // empty for Flush
    std::string value;  // SetString: the text; SetBool: "true" / "false"
    bool ok = true;     // Flush: whether the values reached the disk
};

// The persistent key-value store: string and boolean values under text keys. This base keeps the
// values in memory only (tests, headless runs); FileStore adds the disk. Main thread only.
//
// A key holds one kind of value. Reading the other kind converts: getString of a boolean gives
// "true" or "false"; getBool of a text gives true for "true", false for "false", else the default.
class KeyValueStore {
public:
    using Listener = std::function<void(const StoreEvent&)>;

    KeyValueStore() = default;
    virtual ~KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    void setString(const std::string& key, const std::string& value);
    bool getBool(const std::string& key, bool fallback = false) const;
    void setBool(const std::string& key, bool value);
    void remove(const std::string& key);
    bool has(const std::string& key) const;

    // Makes every value so far survive the process. Returns false when it could not (the values
    // stay in memory and the next flush tries again). The memory-only store always succeeds.
    bool flush();

    int flushCount() const { return flushes_; }
    void setListener(Listener listener) { listener_ = std::move(listener); }

    using Entry = std::variant<std::string, bool>;
    using Entries = std::map<std::string, Entry>;
    const Entries& entries() const { return entries_; }

protected:
    // What flush does beyond counting and telling the listener.
    virtual bool persist() { return true; }
    // Loaders replace the whole content without telling the listener.
    void replaceEntries(Entries entries) { entries_ = std::move(entries); }

private:
    void notify(StoreEvent e);

    Entries entries_;
    Listener listener_;
    int flushes_ = 0;
};

}  // namespace qb

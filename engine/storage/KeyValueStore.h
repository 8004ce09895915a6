#pragma once

namespace qb {

// The persistent key-value store. (Filled in by the storage work.)
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
};

}  // namespace qb

#pragma once

#include <string>

#include "engine/storage/FileStore.h"

namespace qb {

// The file store in a folder that the page has mounted on the browser's persistent storage
// (IndexedDB). The browser keeps those files in memory; after each flush that reached them they
// are written through, so what was saved survives a reload and a closed tab. The files and their
// rules (the atomic write, the backup, a damaged file set aside) are the desktop's.
class WebStore : public FileStore {
public:
    explicit WebStore(std::string folder);

protected:
    bool persist() override;
};

}  // namespace qb

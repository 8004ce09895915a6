#include "engine/platform/web/WebStore.h"

#include <emscripten.h>

namespace qb {

namespace {

// The write-through is the browser's and finishes later; site/host.js runs one at a time and
// one more when a flush came while one was running.
EM_JS(void, qb_page_sync_store, (), {
    if (Module.qbSyncStore)
        Module.qbSyncStore();
});

}  // namespace

WebStore::WebStore(std::string folder) : FileStore(std::move(folder)) {}

bool WebStore::persist() {
    bool ok = FileStore::persist();
    if (ok) {
        qb_page_sync_store();
    }
    return ok;
}

}  // namespace qb

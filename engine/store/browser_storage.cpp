#include "engine/store/browser_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// Each returns 0, or -1 with why in `message`. Both are asynchronous imports: the build lists them in
// ASYNCIFY_IMPORTS, and nothing else of the game suspends.
// clang-format off
EM_ASYNC_JS(int, mallcart_storage_load, (const char* folder, char* message, int size), {
  const path = UTF8ToString(folder);
  const fail = (why) => { stringToUTF8(String(why), message, size); return -1; };
  try {
    if (typeof indexedDB === "undefined" || indexedDB === null) return fail("this browser keeps no IndexedDB");
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    Module.mallcartStorageFolder = path;
  } catch (e) {
    return fail(e);
  }
  const error = await new Promise((resolve) => FS.syncfs(true, resolve));
  if (error) return fail(error);
  const kept = FS.readdir(path).filter((name) => name !== "." && name !== "..");
  return kept.length;
});

EM_ASYNC_JS(int, mallcart_storage_flush, (char* message, int size), {
  const fail = (why) => { stringToUTF8(String(why), message, size); return -1; };
  if (!Module.mallcartStorageFolder) return fail("no folder is kept in this browser");
  const error = await new Promise((resolve) => FS.syncfs(false, resolve));
  return error ? fail(error.message || error.name || error) : 0;
});
// clang-format on
#endif

namespace engine {

std::optional<std::string> load_browser_storage(const std::string& folder,
                                                const std::function<void(std::string)>& log) {
#ifdef __EMSCRIPTEN__
  char message[512] = {};
  const int kept = mallcart_storage_load(folder.c_str(), message, sizeof message);
  if (kept < 0) return "the browser's storage cannot be used (" + std::string(message) + ")";
  if (log)
    log(kept == 0 ? "saves: none in this browser yet, starting fresh" : "saves: loaded from this browser");
  return std::nullopt;
#else
  (void)folder;
  (void)log;
  return "there is no browser storage outside the web build";
#endif
}

std::optional<std::string> flush_browser_storage() {
#ifdef __EMSCRIPTEN__
  char message[512] = {};
  if (mallcart_storage_flush(message, sizeof message) < 0)
    return "the browser did not keep it: " + std::string(message);
  return std::nullopt;
#else
  return "there is no browser storage outside the web build";
#endif
}

}  // namespace engine

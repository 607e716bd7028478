#include "engine/store/browser_storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

// What browser_storage_pre.js found before main(): 0 or more files kept, or -1 with why in `message`.
// clang-format off
EM_JS(int, mallcart_storage_loaded, (const char* folder, char* message, int size), {
  const fail = (why) => { stringToUTF8(String(why), message, size); return -1; };
  const saves = Module["mallcartSaves"];
  if (!saves) return fail("the page was built without its saves loader");
  if (saves.folder !== UTF8ToString(folder)) return fail("only " + saves.folder + " is kept in this browser");
  if (!saves.done || saves.error) return fail(saves.error || "IndexedDB did not answer");
  return saves.kept;
});

// Writes the kept folder to IndexedDB and waits: the one call of the game that suspends (the build lists
// it in ASYNCIFY_IMPORTS), so a write is reported only once the browser has it.
EM_ASYNC_JS(int, mallcart_storage_flush, (char* message, int size), {
  const fail = (why) => { stringToUTF8(String(why), message, size); return -1; };
  const saves = Module["mallcartSaves"];
  if (!saves || !saves.done || saves.error) return fail("no folder is kept in this browser");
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
  const int kept = mallcart_storage_loaded(folder.c_str(), message, sizeof message);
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

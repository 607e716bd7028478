#pragma once
// The web build's lasting storage: the browser's IndexedDB behind a folder of the page's in-memory file
// system. Everything the page writes lives in memory until it is flushed, so the settings store flushes
// each committed write here before it reports the write done (SettingsStore::flush_writes_with).
//
// The folder is read from IndexedDB before main() runs (browser_storage_pre.js holds the page back until
// it is). A flush waits for the browser (the build suspends the C++ stack over that one call and resumes it
// with the answer), so a write reported done is in IndexedDB. Outside the browser there is no such
// storage: both calls report that.
#include <functional>
#include <optional>
#include <string>

namespace engine {

// Tells whether `folder` came from this browser's IndexedDB before the game started. One line to
// `log` says whether saves were found ("saves: none in this browser yet, starting fresh" on a first visit
// or after the site's data was cleared). nullopt on success, otherwise why the folder could not be kept
// (then the game plays on from memory and its writes fail the same way).
std::optional<std::string> load_browser_storage(const std::string& folder,
                                                const std::function<void(std::string)>& log);

// Writes the kept folder to IndexedDB; nullopt once the browser has it.
std::optional<std::string> flush_browser_storage();

}  // namespace engine

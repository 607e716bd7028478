#pragma once
#include <string>

namespace app {

// The game's data directory (scenes, levels, config, sounds) when --assets is not given: the directory
// MALLCART_DATA_FROM_BIN (share/mallcart seen from bin/) names relative to the running executable. The
// install tree (prefix/bin/mallcart, prefix/share/mallcart) and the build tree (build/app/mallcart,
// build/share/mallcart) have the same shape; executables further down the build tree (tests, benchmarks)
// find it from a parent directory. Empty when there is none.
std::string default_asset_dir();

// `asset_dir` when given, else default_asset_dir().
std::string resolve_asset_dir(const std::string& asset_dir);

// The data directory a file lies in: its nearest parent folder that holds the game's data, or empty. A file
// of the source tree is judged against the scenes beside it, not against the build's copy of them, which
// names the same prefabs by other paths.
std::string asset_dir_holding(const std::string& file);

// The generated sound clips: <asset_dir>/sounds, or the default data directory's when a copy of the
// source assets given with --assets has none of its own.
std::string sound_dir(const std::string& asset_dir);

}  // namespace app

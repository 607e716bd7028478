#include "app/asset_dir.h"

#include <filesystem>
#include <system_error>

namespace app {
namespace fs = std::filesystem;

namespace {

// A data directory is one that holds the flows: every run starts from one of them.
bool holds_game_data(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "flows", ec);
}

}  // namespace

std::string default_asset_dir() {
#ifdef __EMSCRIPTEN__
  // The page's packed data is unpacked at this place of the browser's file system (scripts/web).
  return "/share/mallcart";
#endif
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    const fs::path candidate = (dir / MALLCART_DATA_FROM_BIN).lexically_normal();
    if (holds_game_data(candidate)) return candidate.string();
    if (dir == dir.root_path()) break;
  }
  return {};
}

std::string resolve_asset_dir(const std::string& asset_dir) {
  return asset_dir.empty() ? default_asset_dir() : asset_dir;
}

std::string asset_dir_holding(const std::string& file) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  if (ec) return {};
  for (fs::path dir = absolute.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (holds_game_data(dir)) return dir.lexically_normal().string();
    if (dir == dir.root_path()) break;
  }
  return {};
}

std::string sound_dir(const std::string& asset_dir) {
  const fs::path own = fs::path(resolve_asset_dir(asset_dir)) / "sounds";
  std::error_code ec;
  if (fs::is_directory(own, ec)) return own.string();
  const std::string fallback = default_asset_dir();
  return fallback.empty() ? own.string() : (fs::path(fallback) / "sounds").string();
}

}  // namespace app

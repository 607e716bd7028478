// Any bytes in the settings file must either open as a working store, or be refused (a database of another
// program, a condition SQLite reports that is not damage) with one line and the file left byte for byte;
// bytes that are a damaged store must survive unchanged in the moved-aside copy.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/store/settings_store.h"

namespace fs = std::filesystem;

namespace {

// One scratch directory per fuzzing process, removed when it exits.
struct WorkDir {
  fs::path path;
  WorkDir() {
    std::string templ = (fs::temp_directory_path() / "mallcart-store-fuzz-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) __builtin_trap();
    path = templ;
  }
  ~WorkDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& work_dir() {
  static const WorkDir dir;
  return dir.path;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = work_dir();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  const fs::path db = dir / "settings.db";
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::ofstream(db, std::ios::binary) << input;

  int moved = 0;
  {
    engine::SettingsStore store([&moved](std::string) { ++moved; });
    if (auto opened = store.open(db); !opened) {
      if (moved != 0 || opened.error().text().find('\n') != std::string::npos || read_file(db) != input)
        __builtin_trap();
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("settings.corrupt-")) __builtin_trap();
      return 0;
    }
    (void)store.all();
    if (!store.write_int("GameEconomy", 1234) || store.read_int("GameEconomy") != 1234) __builtin_trap();
  }
  if (moved > 1) __builtin_trap();
  if (moved == 1) {
    bool kept = false;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.starts_with("settings.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
        kept = read_file(e.path()) == input;
      }
    }
    if (!kept) __builtin_trap();
  }
  engine::SettingsStore reopened;
  if (!reopened.open(db) || reopened.read_int("GameEconomy") != 1234) __builtin_trap();
  return 0;
}

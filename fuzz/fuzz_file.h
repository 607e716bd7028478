#pragma once
// Helpers shared by the fuzz targets that feed bytes through the same file-reading path the game uses.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// One scratch directory per fuzzing process, removed when it exits.
inline const std::filesystem::path& work_dir(const char* prefix) {
  struct Dir {
    std::filesystem::path path;
    explicit Dir(const char* prefix) {
      std::string templ =
          (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
      if (mkdtemp(templ.data()) == nullptr) __builtin_trap();
      path = templ;
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir(prefix);
  return dir.path;
}

// Writes the input to `path` byte for byte.
inline void write_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) __builtin_trap();
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace fuzz

#include "engine/audio/sound_library.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

std::vector<std::string> load_sound_directory(AudioBackend& backend, const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {dir + ": cannot read sound directory: " + ec.message()};

  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : it)
    if (entry.is_regular_file(ec) && entry.path().extension() == ".wav") files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // directory order is unspecified; keep loading deterministic

  std::vector<std::string> errors;
  for (const fs::path& file : files) {
    std::string error = backend.load_clip(file.stem().string(), file.string());
    if (!error.empty()) errors.push_back(std::move(error));
  }
  return errors;
}

}  // namespace engine

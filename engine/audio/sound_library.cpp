/*
 * Collects the paths of a directory's WAV files, sorts them, then loads each one, gathering errors
 * instead of stopping at the first.
 */
#include "engine/audio/sound_library.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace engine {

std::vector<Error> load_sound_directory(AudioBackend& backend, const std::string& dir) {
  namespace fs = std::filesystem;
  // Passing an error code makes a failed open a value to return instead of an exception.
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return {Error{dir, "", "cannot read sound directory: " + ec.message()}};

  std::vector<fs::path> files;
  // Subdirectories are not entered, and the extension match is case-sensitive: "beep.WAV" is
  // skipped.
  for (const fs::directory_entry& entry : it)
    if (entry.is_regular_file(ec) && entry.path().extension() == ".wav") files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // directory order is unspecified; keep loading deterministic

  std::vector<Error> errors;
  for (const fs::path& file : files) {
    Status loaded = backend.load_clip(file.stem().string(), file.string());
    if (!loaded) errors.insert(errors.end(), loaded.errors().begin(), loaded.errors().end());
  }
  return errors;
}

}  // namespace engine

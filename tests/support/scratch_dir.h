#pragma once
// A fresh directory of one test's own under the temp folder (TMPDIR), removed with all it holds when the
// test ends. The name is made by mkdtemp, so a second user, a second checkout or a leftover from a killed
// run never meets it.
#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// The same fresh directory for an owner that outlives a scope (a fixture member, a helper handing out
// paths): the owner removes it. Empty when it could not be made. `tag` names what the files are for, so a
// directory kept by a crash can be traced to its test.
inline std::filesystem::path make_scratch_dir(std::string tag) {
  for (char& c : tag)  // a tag made from a test's name stays one path component
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '-';
  std::string pattern = (std::filesystem::temp_directory_path() / ("mallcart-" + tag + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) : path_(make_scratch_dir(tag)) {}
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Empty when the directory could not be made; tests assert on it before writing.
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport

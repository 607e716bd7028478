#pragma once
// The build order of a flow's scenes: position in the list is the scene's build index.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/error.h"

namespace engine {

struct SceneListEntry {
  std::string name;
  std::string file;  // relative to the asset root
};

struct SceneList {
  std::vector<SceneListEntry> scenes;
  std::optional<int> index_of(std::string_view name) const;
  // Loads {"scenes": [{"name": ..., "file": ...}, ...]}; an error names the file and the JSON pointer.
  static Result<SceneList> load(const std::string& path);
};

}  // namespace engine

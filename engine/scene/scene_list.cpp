/*
 * Turns a JSON list of scenes into entries in file order, so that an entry's position can be
 * looked up by name. Loading stops at the first error and gives no partial list.
 */
#include "engine/scene/scene_list.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/scene/json_file.h"

namespace engine {

// Exact match; load() accepts duplicate names, and the first one wins here.
std::optional<int> SceneList::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

Result<SceneList> SceneList::load(const std::string& path) {
  auto read = read_json_file(path);
  if (!read) return read.errors();
  const nlohmann::json& doc = *read;
  // Scene files are named relative to the assets folder, which holds flows/ and this list.
  const std::string asset_root = std::filesystem::path(path).parent_path().parent_path().string();
  // Test order matters: [] on a const json must not be given a missing key.
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    return Error{path, "/scenes", "expected an array of scenes"};
  SceneList list;
  for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
    const auto& s = doc["scenes"][i];
    const std::string where = "/scenes/" + std::to_string(i);
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
        !s["file"].is_string())
      return Error{path, where, "expected {\"name\": string, \"file\": string}"};
    // An empty string means the path was accepted.
    if (std::string why = asset_path_error(s["file"].get<std::string>(), asset_root); !why.empty())
      return Error{path, where + "/file", why};
    list.scenes.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
  }
  // An empty "scenes" array gives an empty list, not an error.
  return list;
}

}  // namespace engine

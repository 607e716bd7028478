#include "engine/scene/scene_list.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

std::optional<int> SceneList::index_of(std::string_view name) const {
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].name == name) return static_cast<int>(i);
  return std::nullopt;
}

std::optional<SceneList> SceneList::load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot open the scene list";
    return std::nullopt;
  }
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    error = path + ": not valid JSON";
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    error = path + ": /scenes: expected an array of scenes";
    return std::nullopt;
  }
  SceneList list;
  for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
    const auto& s = doc["scenes"][i];
    std::string where = path + ": /scenes/" + std::to_string(i);
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
        !s["file"].is_string()) {
      error = where + ": expected {\"name\": string, \"file\": string}";
      return std::nullopt;
    }
    list.scenes.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
  }
  return list;
}

}  // namespace engine

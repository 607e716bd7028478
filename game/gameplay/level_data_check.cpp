/*
 * Builds a scene file's objects for inspection, walks the tree from each root and collects what
 * every LevelStats says about its own lists. The rules themselves live in LevelStats; this code
 * adds the file and the object's path to each line.
 */
#include "game/gameplay/level_data_check.h"

#include <functional>

#include "engine/scene/scene_file.h"
#include "engine/scene/scene_object.h"
#include "game/gameplay/level_stats.h"

namespace game {

std::vector<std::string> check_level_data(const std::string& path, const std::string& asset_root,
                                          std::vector<std::string>* warnings) {
  auto data = engine::load_scene(path, asset_root);
  // A file that does not load gives an empty list too, so an empty result alone does not prove the
  // levels complete.
  if (!data) return {};
  std::vector<engine::Error> scene_errors;  // told by the scene check; this one looks at the levels' data
  std::vector<std::string> errors;
  // A std::function because the lambda calls itself for the children.
  std::function<void(const engine::SceneObject&, const std::string&)> visit =
      [&](const engine::SceneObject& o, const std::string& at) {
        // Builds the path from the root down: "Levels" and its child "L1" give "Levels/L1".
        const std::string here = at.empty() ? o.name() : at + "/" + o.name();
        for (const LevelStats* stats : o.find_components<LevelStats>())
          for (const std::string& problem : stats->data_problems())
            errors.push_back(path + ": level " + here + ": LevelStats " + problem);
        if (warnings)
          for (const LevelStats* stats : o.find_components<LevelStats>())
            for (const std::string& warning : stats->data_warnings())
              warnings->push_back(path + ": warning: level " + here + ": LevelStats " + warning);
        for (const auto& child : o.children()) visit(*child, here);
      };
  engine::inspect_scene_objects(
      *data, asset_root,
      [&](const std::vector<std::unique_ptr<engine::SceneObject>>& roots) {
        for (const auto& root : roots) visit(*root, "");
      },
      scene_errors);
  return errors;
}

}  // namespace game

#pragma once
// Scene files: JSON describing a tree of objects and their components.
//
// {
//   "name": "GamePlay",
//   "objects": [
//     {"name": "GameManager", "tag": "Untagged", "active": true,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "components": [{"type": "GameManager", "Levels": "Levels", "OnParkingPoints": 1000},
//                     {"type": "Timer", "enabled": true}],
//      "children": [ ... ]},
//     {"prefab": "prefabs/civilian.json", "name": "Civilian 2", "position": [4, 0, 9],
//      "components": [{"type": "CivilianBehaviourScript", "speed": 2}]}
//   ]
// }
//
// References to objects are paths from the scene root ("Canvas/Dialogs/PauseDg"); a reference to a component
// is the path of the object that carries it. A prefab entry takes the single object of the prefab file and
// replaces its name, tag, active flag and transform with the entry's; the entry's components patch the
// prefab's components of the same type (or are added), and its children are added.
//
// Every error names the file and the JSON pointer of the offending value, and a scene with errors creates
// nothing.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace engine {

class SceneObject;
class World;

struct SceneData {
  std::string file;        // as given, for messages
  std::string name;        // "name" of the file, or the file's stem
  nlohmann::json objects;  // prefabs already expanded
  bool prefab = false;     // read from a prefab file: its one object stands at "/object" in messages
};

// Reads and parses a scene file and expands its prefabs (looked up below asset_root), or says what is wrong
// with it: every error found, each naming its file (the scene or a prefab) and the JSON pointer.
Result<SceneData> load_scene(const std::string& path, const std::string& asset_root);

// Creates the scene's objects detached from the World's scene (no hook runs), or gives every error found; on
// any error nothing is kept.
Result<std::vector<std::unique_ptr<SceneObject>>> build_scene_objects(World& world, const SceneData& data);

// Builds the scene's objects in a scratch World of its own (settings from `asset_root`) without running
// anything, hands them to `inspect` (only when they built without errors) and frees them: for checks of what
// a file would put in place. Errors are added to `errors`.
void inspect_scene_objects(
    const SceneData& data, const std::string& asset_root,
    const std::function<void(const std::vector<std::unique_ptr<SceneObject>>&)>& inspect,
    std::vector<Error>& errors);

// Reads, expands and builds a file in a scratch World without running anything. Returns the errors. A prefab
// file ({"object": {...}}) is checked as a scene holding only its object, so a broken prefab is caught on its
// own instead of only inside the scenes that include it.
std::vector<Error> validate_scene_file(const std::string& path, const std::string& asset_root);
// The same for several files of one asset root, in order: a scene that places several of them is expanded
// and built once for all (the files must not change while it runs).
std::vector<std::vector<Error>> validate_scene_files(const std::vector<std::string>& paths,
                                                     const std::string& asset_root);

}  // namespace engine

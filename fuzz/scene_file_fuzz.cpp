// Any bytes given as a scene or prefab file must come back from the validator as error lines that each name a
// file, and a file the validator passes must load without errors, as the game would load it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/register_components.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "fuzz/fuzz_file.h"
#include "game/gameplay/level_data_check.h"

namespace {

const std::string kAssets = MALLCART_ASSET_DIR;

// Each line begins with the file it is about: the scene itself, a prefab below the asset root, or a prefab
// the input names by an absolute path.
bool names_a_file(const std::string& line, const std::string& scene, const std::string& input) {
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos || colon == 0) return false;
  const std::string file = line.substr(0, colon);
  return file == scene || file.starts_with(kAssets + "/") || input.find(file) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app::register_all_components();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (fuzz::work_dir("mallcart-scene-fuzz") / "scene.json").string();
  fuzz::write_file(path, data, size);

  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> errors = engine::error_lines(engine::validate_scene_file(path, kAssets));
  for (const std::string& line : errors)
    if (!names_a_file(line, path, input) || line.find('\n') != std::string::npos) __builtin_trap();
  // The level check runs on what validates, as `mallcart validate` does, and must name the file as well.
  if (errors.empty())
    for (const std::string& line : game::check_level_data(path, kAssets))
      if (!line.starts_with(path + ": ")) __builtin_trap();

  // The loader and the validator must agree: a scene the validator passes builds, one it fails does not.
  auto scene = engine::load_scene(path, kAssets);
  if (!scene) return 0;  // prefab files and broken files: the validator has spoken for them
  engine::WorldSettings settings;
  settings.asset_root = kAssets;
  engine::World world(settings);
  auto built = engine::build_scene_objects(world, *scene);
  if (errors.empty() != static_cast<bool>(built)) __builtin_trap();
  if (built) world.discard_detached(*built);
  return 0;
}

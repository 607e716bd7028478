#pragma once
// The background parse of a scene file while the World shows the loading progress.
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/scene_file.h"

namespace engine {

struct PendingSceneRead {
  std::future<std::pair<std::optional<SceneData>, std::vector<std::string>>> result;
};

}  // namespace engine

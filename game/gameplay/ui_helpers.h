#pragma once
// Small interface look-ups shared by the gameplay behaviours.
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_image.h"

namespace game {

// The fill image on the first child of `object` (the parking button, the shopper wait indicator), or nullptr.
inline engine::UiImage* first_child_fill(const engine::Ref<engine::SceneObject>& object) {
  if (!object || object->child_count() == 0) return nullptr;
  return object->child(0)->find_component<engine::UiImage>();
}

}  // namespace game

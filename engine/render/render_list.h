#pragma once

#include "engine/render/bounds.h"
#include "engine/render/camera_view.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/view_occluder.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

// One sun and a sky/ground ambient: the mall's lighting model.
struct Environment {
  glm::vec3 sun_direction{-0.35f, -1.0f, -0.45f};  // the way the light travels; normalised when used
  glm::vec3 sun_colour{0.95f, 0.92f, 0.85f};
  glm::vec3 ambient_sky{0.42f, 0.44f, 0.50f};     // light on faces pointing up
  glm::vec3 ambient_ground{0.25f, 0.23f, 0.22f};  // light on faces pointing down
  glm::vec3 clear_colour{0.62f, 0.70f, 0.78f};
  bool fog = false;
  glm::vec3 fog_colour{0.62f, 0.70f, 0.78f};
  float fog_start = 60.0f;  // metres from the camera
  float fog_end = 250.0f;
  // Shadows fall inside a square of 2 * shadow_half_size metres around shadow_focus (ahead of the camera).
  bool shadows = true;
  glm::vec3 shadow_focus{0.0f};
  float shadow_half_size = 40.0f;
};

// One mesh drawn once. `material` is borrowed: it must stay alive until the list is drawn.
struct RenderItem {
  MeshPtr mesh;
  const Material* material = nullptr;
  glm::mat4 world{1.0f};
  Aabb world_bounds;  // for culling; empty means "always draw"
};

// Everything one frame shows. Built fresh every frame by the gather pass (or a test).
struct RenderList {
  CameraView camera;
  Environment environment;
  std::vector<RenderItem> items;
  // What solid blocks hide from the camera: such items are not drawn, though they may still cast shadows.
  ViewOcclusion occlusion;
};

}  // namespace engine

#pragma once

#include "engine/render/camera_view.h"
#include "engine/scene/component.h"

#include <glm/glm.hpp>

namespace engine {

class World;

// A view into the scene from its object's pose (looking along the object's forward, +z). Of the active,
// enabled cameras the one with the highest `priority` draws the frame (the first of equals).
class Camera : public Component {
  MALLCART_COMPONENT(Camera)

 public:
  float fov_degrees = 60.0f;  // vertical, degrees [Limit: 1..179]
  float near = 0.3f;          // metres
  float far = 500.0f;         // metres
  int priority = 0;           // of the active, enabled cameras the highest draws
  glm::vec3 background{0.62f, 0.70f, 0.78f};
  bool fog = false;
  glm::vec3 fog_colour{0.62f, 0.70f, 0.78f};
  float fog_start = 60.0f;  // metres
  float fog_end = 250.0f;

  // aspect = width / height of the target.
  CameraView view(float aspect) const;
};

// The camera that draws the World's frame (see Camera), or nullptr when none is active and enabled.
const Camera* drawing_camera(const World& world);

}  // namespace engine

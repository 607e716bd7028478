#pragma once

#include "engine/behaviour/component.h"
#include "engine/render/camera_view.h"

#include <glm/glm.hpp>

namespace engine {

// A view into the scene from its object's pose (looking along the object's forward, +z). Of the active,
// enabled cameras the one with the highest `depth` draws the frame (the first of equals).
class Camera : public Component {
  MALLCART_COMPONENT(Camera)

 public:
  float fieldOfView = 60.0f;    // vertical, degrees [Limit: 1..179]
  float nearClipPlane = 0.3f;   // metres
  float farClipPlane = 500.0f;  // metres
  int depth = 0;
  glm::vec3 backgroundColour{0.62f, 0.70f, 0.78f};
  bool fog = false;
  glm::vec3 fogColour{0.62f, 0.70f, 0.78f};
  float fogStart = 60.0f;  // metres
  float fogEnd = 250.0f;

  // aspect = width / height of the target.
  CameraView view(float aspect) const;
};

}  // namespace engine

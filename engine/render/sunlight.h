#pragma once

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

// The scene's sun: light travels along its object's forward (+z). Also carries the ambient light, which
// belongs to the same outdoor-or-indoor decision. The first active, enabled one lights the frame; without
// one the renderer's defaults apply.
class Sunlight : public Component {
  MALLCART_COMPONENT(Sunlight)

 public:
  glm::vec3 colour{0.95f, 0.92f, 0.85f};
  float intensity = 1.0f;
  glm::vec3 ambient_sky{0.42f, 0.44f, 0.50f};
  glm::vec3 ambient_ground{0.25f, 0.23f, 0.22f};
  bool shadows = true;
  float shadow_distance = 40.0f;  // metres from the shadow focus to the edge of the shadowed square
};

}  // namespace engine

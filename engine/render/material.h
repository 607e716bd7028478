#pragma once

#include <glm/glm.hpp>

#include <string>

namespace engine {

// How a surface looks. Plain data: scene files set it through the renderer component, behaviours change
// `offset` to scroll the texture, and the renderer reads it every frame.
struct Material {
  glm::vec4 colour{1.0f};         // RGBA 0..1, multiplies the texture; alpha < 1 is drawn blended
  std::string texture = "solid";  // a TextureGenerator recipe
  glm::vec2 tiling{1.0f};         // texture repeats per UV unit
  glm::vec2 offset{0.0f};         // texture offset in texture units, added after tiling
  float emission = 0.0f;          // 0 lit by the sun and ambient, 1 shows its own colour (signs, screens)
  bool cast_shadows = true;
};

}  // namespace engine

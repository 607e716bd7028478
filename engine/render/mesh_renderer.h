#pragma once

#include "engine/behaviour/component.h"
#include "engine/render/material.h"

namespace engine {

class MeshFilter;

// Draws its object's MeshFilter with `material` while the object is active and the renderer enabled.
// Behaviours edit the material directly (colour, texture offset); the next frame shows it.
class MeshRenderer : public Component {
  MALLCART_COMPONENT(MeshRenderer)

 public:
  Material material;

  // The filter on the same object, looked up once and again after it is destroyed; null when missing.
  MeshFilter* filter();

 private:
  Ref<MeshFilter> filter_;
};

}  // namespace engine

/*
 * Caches the object's MeshFilter in a Ref and searches again whenever that Ref tests empty.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/mesh_filter.h"

namespace engine {

MeshFilter* MeshRenderer::filter() {
  if (!filter_) filter_ = Ref<MeshFilter>(object().get_component<MeshFilter>());
  return filter_.get();
}

}  // namespace engine

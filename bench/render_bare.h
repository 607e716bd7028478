#pragma once
// The floor under the renderer's cost: one frame's list drawn with the renderer's own shaders, meshes and
// textures, but grouped once up front (one instanced draw per mesh and texture, instance data in static
// buffers), so a frame is only the GL calls and the rasterising they cause. The passes are the renderer's:
// sun depth, camera depth, colour, blended.
#include <memory>

#include "engine/render/render_list.h"
#include "engine/render/renderer.h"

namespace bench {

class BareDraw {
 public:
  // Needs the GL context current; `list` as the renderer would be given it (the camera stays where it is).
  // The shadow map's size and the far-detail rule come from `settings`, so both draw the same meshes.
  BareDraw(const engine::RenderList& list, glm::ivec2 viewport, const engine::RendererSettings& settings,
           bool shadows);
  ~BareDraw();
  BareDraw(const BareDraw&) = delete;
  BareDraw& operator=(const BareDraw&) = delete;

  void draw();
  std::size_t draw_calls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench

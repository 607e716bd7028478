#pragma once

#include "engine/render/image.h"
#include "engine/render/render_list.h"

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct RendererSettings {
  bool shadows = true;
  // Texels per side [Limit: 256..8192]. 1024 over the sun's default 80 m square is about 8 cm a texel,
  // the width of the filtered shadow edge; twice that costs four times the shadow pass on a software
  // rasteriser.
  int shadow_map_size = 1024;
  bool frustum_culling = true;  // and items the list's occlusion hides (ViewOcclusion)
  bool depth_prepass = true;  // opaque depth first, so each pixel is shaded once (at full size only)
  // The scene's size against the viewport, per side [Limit: 0.25..1]: below 1 it is drawn into an
  // off-screen target that size and stretched over the viewport with filtering.
  float render_scale = 1.0f;
  // Far detail: an item whose mesh has coarser copies (generated round shapes) is drawn with its first copy
  // where the sphere around its bounds spans fewer than detail_pixels[0] pixels of the drawn scene, with its
  // second below detail_pixels[1] (large to small; 0 turns a step off). At these sizes a copy's outline
  // strays from the full mesh's by under a pixel. The shadow pass applies the same sizes in shadow-map
  // texels, which makes a figure's parts cast their coarsest copies.
  std::array<float, 2> detail_pixels{24.0f, 8.0f};
  // A caster spanning fewer pixels than this on screen casts no shadow: one far away throws a speck of a
  // few pixels under the map's filtered edge [Limit: >= 0; 0 keeps them all].
  float shadow_min_pixels = 4.0f;
};

// What the last draw() did, for benchmarks, tests and the frame report.
struct FrameStats {
  std::size_t items = 0;           // in the list
  std::size_t visible = 0;         // after frustum culling
  std::size_t occluded = 0;        // in the view volume but hidden behind a ViewOccluder
  std::size_t shadow_casters = 0;  // drawn into the shadow map
  std::size_t shadow_texels = 0;   // of the map, the part in the camera's view that the shadow pass drew
  std::size_t draw_calls = 0;      // instanced draws, every pass
  std::size_t triangles = 0;       // in the main pass
  std::size_t shadow_triangles = 0;  // in the shadow pass
  std::size_t coarse = 0;            // items the main pass drew with a coarser copy of their mesh
  std::size_t meshes = 0;          // GPU copies held
  std::size_t textures = 0;        // generated textures held
  glm::ivec2 scene_size{0};        // pixels the scene was drawn at (the viewport, or less when scaled)
};

// Draws a RenderList with OpenGL 3.3 core: a shadow-map pass from the sun, then the lit colour pass.
// Items sharing a mesh and a texture go in one instanced draw (colour, tiling and offset are per
// instance), so a mall of thousands of boxes costs a few hundred draws. Blended items (alpha < 1) are
// drawn last, far to near. Every call needs the GL context that was current at init().
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds shaders and the shadow map in the current context, or says why it cannot.
  Status init(const RendererSettings& settings);
  bool initialised() const;
  // The GLSL version line that the context's shaders start with ("#version 330 core", or "#version 300 es"
  // on OpenGL ES), for other drawing in the same context.
  static const char* shader_version();
  void set_settings(const RendererSettings& settings);
  const RendererSettings& settings() const;

  // Renders into the bound draw framebuffer (the window's back buffer unless a caller bound another).
  // With `clear_colour` false only depth is cleared, so what the caller drew first (an interface backdrop
  // behind the scene's objects) stays where no object covers it; such a frame is drawn at full size, since
  // a stretched scene would cover the backdrop. Scaled or not, the frame fills the whole viewport.
  void draw(const RenderList& list, glm::ivec2 viewport, bool clear_colour = true);
  // Fills the bound draw framebuffer with `colour` (and clears depth).
  void clear(glm::vec3 colour, glm::ivec2 viewport);
  const FrameStats& stats() const;
  // Waits until the driver has carried out every command so far, so a frame's time includes its pixels.
  void finish() const;

  // Problems met while drawing since the last call (a bad texture recipe, an unreadable font, a malformed
  // mesh), each reported once; the item then draws with a white texture or not at all.
  std::vector<std::string> take_messages();

  // The bound read framebuffer's pixels, row 0 at the top.
  Image read_pixels(glm::ivec2 size) const;
  Status screenshot(const std::string& path, glm::ivec2 size) const;

  // Frees every GL object; needs the context still current. The destructor calls it.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

/*
 * Turns a render list into fixed GL buffers once, then replays them each frame. The constructor
 * culls the items, picks a detail mesh for each and sorts them into shadow, opaque and blended
 * groups, with meshes and textures uploaded once through caches in Impl. draw() walks those groups
 * in pass order and sets the state each pass needs. Matrices and instance data are frozen at
 * construction, while sun direction, light colours, fog and camera position are read from the list
 * on each draw, so the list must outlive the object. Construction, drawing and destruction all
 * need the GL context current.
 */
#include "bench/render_bare.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/frustum.h"
#include "engine/render/gl_api.h"
#include "engine/render/mesh_detail.h"
#include "engine/render/renderer_shaders.h"
#include "engine/render/texture_generator.h"

namespace bench {
namespace {

namespace sh = engine::render_shaders;

// Interleaved vertex as it lies in the vertex buffer. make_group() takes the attribute offsets
// from this struct, so a new or changed field needs a matching attribute pointer there.
struct Vertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::u8vec4 colour;
};

// Per-instance data, copied to the GPU as it is. The normal matrix is stored as three vec4 columns
// to keep a 16-byte step between them; the attributes read only their first three floats.
struct Instance {
  glm::mat4 model;
  glm::vec4 normal_matrix[3];
  glm::vec4 colour;
  glm::vec4 uv;
  glm::vec4 params;
};

// Compile status is not read here. A shader that failed to compile also makes the program fail to
// link, and link() reports that.
GLuint compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  // The renderer's sources start after the platform's version line, as the renderer gives them.
  const char* parts[2] = {engine::gl_api::kShaderHeader, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  return shader;
}

GLuint link(const char* vertex, const char* fragment) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only marked for deletion, so it lives on until the program goes and
  // needs no separate cleanup.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) std::fprintf(stderr, "bare draw: a shader did not link\n");
  return program;
}

// The item must have a material; the constructor skips those without one before calling this.
Instance instance_of(const engine::RenderItem& item) {
  Instance inst{};
  inst.model = item.world;
  // The inverse transpose keeps normals perpendicular under uneven scale: with a scale of (2, 1,
  // 1) a normal's x is multiplied by 0.5, not by 2.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.world)));
  for (int c = 0; c < 3; ++c) inst.normal_matrix[c] = glm::vec4(nm[c], 0.0f);
  const engine::Material& m = *item.material;
  inst.colour = m.colour;
  inst.uv = glm::vec4(m.tiling, m.offset);
  inst.params = glm::vec4(m.emission, 0, 0, 0);
  return inst;
}

}  // namespace

struct BareDraw::Impl {
  // One instanced draw call. The group owns its VAO and instance buffer, while the texture belongs
  // to the cache in Impl and may be shared with other groups.
  struct Group {
    GLuint vao = 0, instances = 0;
    GLsizei indices = 0, count = 0;
    GLuint texture = 0;
    bool mirrored = false;
  };
  glm::ivec2 viewport;
  // Not owned, and read again by each draw().
  const engine::RenderList* list;
  bool shadows;
  int map_size;
  GLuint lit = 0, depth = 0, shadow_fbo = 0, shadow_map = 0;
  // Keyed by address, so a mesh used by several groups or passes is uploaded once.
  std::map<const engine::MeshData*, std::pair<GLuint, GLuint>> meshes;  // vbo, ibo
  std::map<std::string, GLuint> textures;
  std::vector<Group> shadow, opaque, blended;
  glm::mat4 camera_vp{1.0f}, sun_vp{1.0f};
  std::size_t calls = 0;

  GLuint texture(const std::string& recipe) {
    if (auto it = textures.find(recipe); it != textures.end()) return it->second;
    // Static, so all BareDraw objects share one generator.
    static engine::TextureGenerator generator;
    auto generated = generator.generate(recipe);
    // A recipe that yields no image becomes plain white, which leaves colours unchanged when
    // multiplied.
    engine::Image image = generated ? std::move(*generated) : engine::Image(4, 4, {255, 255, 255, 255});
    // GL takes the first row of the data as the bottom of the texture.
    image.flip_rows();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    // The mipmaps are required by the minifying filter set next; without them the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return textures[recipe] = tex;
  }

  std::pair<GLuint, GLuint> mesh(const engine::MeshData& m) {
    if (auto it = meshes.find(&m); it != meshes.end()) return it->second;
    std::vector<Vertex> vertices(m.vertex_count());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      // Meshes without colours get white. Clamping comes before the conversion to bytes because a
      // value such as 1.5 would not fit; 0.2 becomes 51.
      const glm::vec4 c = m.colours.empty() ? glm::vec4(1.0f) : glm::clamp(m.colours[i], 0.0f, 1.0f);
      vertices[i] = {m.positions[i], m.normals[i], m.uvs[i], glm::u8vec4(glm::round(c * 255.0f))};
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(std::uint32_t)),
                 m.indices.data(), GL_STATIC_DRAW);
    return meshes[&m] = {buffers[0], buffers[1]};
  }

  // One VAO per group: the mesh's vertices and the group's own static instance buffer.
  Group make_group(const engine::MeshData& m, const std::vector<Instance>& instances, GLuint tex,
                   bool mirrored) {
    Group g;
    g.indices = GLsizei(m.indices.size());
    g.count = GLsizei(instances.size());
    g.texture = tex;
    g.mirrored = mirrored;
    const auto [vbo, ibo] = mesh(m);
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // The element buffer binding is stored in the VAO, so run() only has to bind the VAO before
    // drawing.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const auto vs = GLsizei(sizeof(Vertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<void*>(offset); };
    glEnableVertexAttribArray(sh::kPosition);
    glVertexAttribPointer(sh::kPosition, 3, GL_FLOAT, GL_FALSE, vs, at(offsetof(Vertex, position)));
    glEnableVertexAttribArray(sh::kNormal);
    glVertexAttribPointer(sh::kNormal, 3, GL_FLOAT, GL_FALSE, vs, at(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(sh::kUv);
    glVertexAttribPointer(sh::kUv, 2, GL_FLOAT, GL_FALSE, vs, at(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(sh::kColour);
    // GL_TRUE scales the bytes back to 0..1 for the shader.
    glVertexAttribPointer(sh::kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, vs, at(offsetof(Vertex, colour)));
    glGenBuffers(1, &g.instances);
    // Each attribute pointer remembers the array buffer bound when it was set. The pointers above
    // therefore stay on the mesh's buffer and those below read the instances.
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STATIC_DRAW);
    const auto is = GLsizei(sizeof(Instance));
    // A mat4 attribute takes four consecutive locations, one per 16-byte column.
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(sh::kModel + c, 4, GL_FLOAT, GL_FALSE, is,
                            at(offsetof(Instance, model) + c * 16));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(sh::kNormalMatrix + c, 3, GL_FLOAT, GL_FALSE, is,
                            at(offsetof(Instance, normal_matrix) + c * 16));
    glVertexAttribPointer(sh::kInstanceColour, 4, GL_FLOAT, GL_FALSE, is, at(offsetof(Instance, colour)));
    glVertexAttribPointer(sh::kUvTransform, 4, GL_FLOAT, GL_FALSE, is, at(offsetof(Instance, uv)));
    glVertexAttribPointer(sh::kParams, 4, GL_FLOAT, GL_FALSE, is, at(offsetof(Instance, params)));
    // Relies on the instance attributes having consecutive locations from kModel to kParams.
    // Divisor 1 advances them once per instance instead of once per vertex.
    for (GLuint loc = sh::kModel; loc <= sh::kParams; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
    // Unbound so that the next mesh() upload, which binds its own element buffer, cannot replace
    // the one stored in this VAO.
    glBindVertexArray(0);
    return g;
  }

  // Depth passes give colour as false and skip the texture binds. Groups are drawn in vector
  // order, which the blended pass depends on.
  void run(const std::vector<Group>& groups, bool colour, bool view_mirrored) {
    for (const Group& g : groups) {
      // A mirroring transform reverses the winding of triangles. Object and view mirroring cancel
      // each other, so only a difference between the two flips the front face.
      glFrontFace(g.mirrored != view_mirrored ? GL_CW : GL_CCW);
      if (colour) glBindTexture(GL_TEXTURE_2D, g.texture);
      glBindVertexArray(g.vao);
      glDrawElementsInstanced(GL_TRIANGLES, g.indices, GL_UNSIGNED_INT, nullptr, g.count);
      ++calls;
    }
  }
};

BareDraw::BareDraw(const engine::RenderList& list, glm::ivec2 viewport,
                   const engine::RendererSettings& settings, bool shadows)
    : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.viewport = viewport;
  s.list = &list;
  const engine::Environment& env = list.environment;
  s.shadows = shadows && env.shadows;
  s.map_size = settings.shadow_map_size;
  s.lit = link(sh::kLitVertex, sh::kLitFragment);
  s.depth = link(sh::kDepthVertex, sh::kDepthFragment);
  s.camera_vp = list.camera.view_projection();
  // The renderer's sun square, without its texel snapping (the camera stands still here).
  const glm::vec3 d = glm::normalize(env.sun_direction);
  // At least 1, so the sun's box never collapses to zero width.
  const float e = std::max(env.shadow_half_size, 1.0f);
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical sun
  // uses z instead of y.
  const glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The eye stands 3e back from the focus and the depth range is 6e, which puts the focus in the
  // middle. With e = 20 the square is 40 wide, the eye 60 away and the far plane at 120.
  s.sun_vp = glm::ortho(-e, e, -e, e, 0.0f, e * 6.0f) *
             glm::lookAt(env.shadow_focus - d * (e * 3.0f), env.shadow_focus, up);

  // Culled once, grouped once: the ideal the renderer's per-frame sorting and batching aims at.
  const engine::Frustum view = engine::Frustum::from_view_projection(s.camera_vp);
  const engine::Frustum sun = engine::Frustum::from_view_projection(s.sun_vp);
  // The renderer's far-detail rule picks the same copies here (grouped by mesh, as the full ones are); the
  // bare draw is always full size, so the rule reads the viewport's height.
  using Key = std::tuple<const engine::MeshData*, std::string, bool>;
  // Mesh alone is enough as a key: the shadow pass binds no texture and draws with culling off, so
  // mirrored and plain copies can share a draw.
  std::map<const engine::MeshData*, std::vector<Instance>> casters;
  std::map<Key, std::vector<Instance>> opaque;
  struct Blended {
    float distance;
    const engine::RenderItem* item;
    const engine::MeshData* mesh;
  };
  std::vector<Blended> blended;
  const std::span<const float> detail(settings.detail_pixels);
  const float scene_high = float(viewport.y);
  // World size of one shadow texel: e = 32 with a 2048 map gives 64 / 2048 = 0.03125.
  const float texel_world = 2.0f * e / float(s.map_size);
  for (const engine::RenderItem& item : list.items) {
    if (!item.material || !item.mesh || item.mesh->empty()) continue;
    // Items with empty bounds cannot be tested against a frustum, so they are kept in both passes'
    // culling.
    const bool bounded = !item.world_bounds.empty();
    const engine::Material& m = *item.material;
    const float size = engine::projected_size(item.world_bounds, list.camera, scene_high);
    // Casters are chosen before the camera cull below, since an object out of view can still throw
    // a shadow into it. Alpha must be above 0.5, so an item at 0.6 both casts a shadow and is
    // blended.
    if (s.shadows && m.cast_shadows && m.colour.a > 0.5f && (!bounded || sun.intersects(item.world_bounds)) &&
        !(size < settings.shadow_min_pixels)) {
      // Shadow detail follows the size in the shadow map rather than on screen. Bounds with a half
      // diagonal of 1 and texels of 0.03125 give 2 / 0.03125 = 64 texels.
      const float texels =
          bounded ? 2.0f * glm::length(item.world_bounds.half_extents()) / texel_world : size;
      casters[engine::mesh_for_size(item.mesh, texels, detail).get()].push_back(instance_of(item));
    }
    if (bounded && !view.intersects(item.world_bounds)) continue;
    const engine::MeshData* mesh = engine::mesh_for_size(item.mesh, size, detail).get();
    // A negative determinant means an odd number of flipped axes.
    const bool mirrored = glm::determinant(glm::mat3(item.world)) < 0.0f;
    if (m.colour.a < 1.0f) {
      // Without bounds, the translation column of the world matrix stands in for the centre.
      const glm::vec3 centre = bounded ? item.world_bounds.centre() : glm::vec3(item.world[3]);
      blended.push_back({glm::distance(centre, list.camera.position), &item, mesh});
    } else {
      opaque[{mesh, m.texture, mirrored}].push_back(instance_of(item));
    }
  }
  for (const auto& [mesh, instances] : casters) s.shadow.push_back(s.make_group(*mesh, instances, 0, false));
  for (const auto& [key, instances] : opaque)
    s.opaque.push_back(
        s.make_group(*std::get<0>(key), instances, s.texture(std::get<1>(key)), std::get<2>(key)));
  // Farthest first, because blending is only right when nearer surfaces are drawn over those
  // behind them.
  std::sort(blended.begin(), blended.end(),
            [](const auto& a, const auto& b) { return a.distance > b.distance; });
  // Only neighbours in the sorted order are merged, since joining distant ones would break back to
  // front: meshes A A B A with equal textures give three draws. The inner loop does the advancing,
  // and the first item always matches itself, so each round takes at least one.
  for (std::size_t i = 0; i < blended.size();) {
    const engine::RenderItem& first = *blended[i].item;
    const engine::MeshData* first_mesh = blended[i].mesh;
    const bool mirrored = glm::determinant(glm::mat3(first.world)) < 0.0f;
    std::vector<Instance> run;
    for (; i < blended.size(); ++i) {
      const engine::RenderItem& item = *blended[i].item;
      if (blended[i].mesh != first_mesh || item.material->texture != first.material->texture ||
          (glm::determinant(glm::mat3(item.world)) < 0.0f) != mirrored)
        break;
      run.push_back(instance_of(item));
    }
    s.blended.push_back(s.make_group(*first_mesh, run, s.texture(first.material->texture), mirrored));
  }

  if (s.shadows) {
    glGenTextures(1, &s.shadow_map);
    glBindTexture(GL_TEXTURE_2D, s.shadow_map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s.map_size, s.map_size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Lookups outside the map read the border depth of 1. With the LEQUAL comparison such points
    // pass for any reference depth up to 1, so they count as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s.shadow_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s.shadow_map, 0);
    // The framebuffer has depth only, so colour drawing and reading are turned off for it.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

BareDraw::~BareDraw() {
  Impl& s = *impl_;
  for (auto* groups : {&s.shadow, &s.opaque, &s.blended})
    for (const Impl::Group& g : *groups) {
      glDeleteVertexArrays(1, &g.vao);
      glDeleteBuffers(1, &g.instances);
    }
  // Meshes and textures are freed from the caches rather than through the groups, which may share
  // them.
  for (const auto& [mesh, buffers] : s.meshes) {
    glDeleteBuffers(1, &buffers.first);
    glDeleteBuffers(1, &buffers.second);
  }
  for (const auto& [recipe, tex] : s.textures) glDeleteTextures(1, &tex);
  if (s.shadow_fbo) glDeleteFramebuffers(1, &s.shadow_fbo);
  if (s.shadow_map) glDeleteTextures(1, &s.shadow_map);
  glDeleteProgram(s.lit);
  glDeleteProgram(s.depth);
}

// Counts the last draw() over all passes, and is 0 before the first. An opaque group counts twice,
// once for depth and once for colour.
std::size_t BareDraw::draw_calls() const { return impl_->calls; }

void BareDraw::draw() {
  Impl& s = *impl_;
  const engine::Environment& env = s.list->environment;
  const engine::CameraView& camera = s.list->camera;
  s.calls = 0;
  const bool view_mirrored = glm::determinant(glm::mat3(camera.view)) < 0.0f;
  glEnable(GL_DEPTH_TEST);
  // LEQUAL rather than LESS, because the colour pass draws the opaque geometry again at the depths
  // the camera depth pass has already stored.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  // glClear obeys the depth mask, so it has to be on before either clear below.
  glDepthMask(GL_TRUE);
  if (s.shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadow_fbo);
    glViewport(0, 0, s.map_size, s.map_size);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides of a surface cast shadows, and the winding of mirrored casters no longer matters.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths away from the sun, more on steep slopes, so that lit surfaces do
    // not shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(s.depth);
    glUniformMatrix4fv(glGetUniformLocation(s.depth, "u_light_view_proj"), 1, GL_FALSE,
                       glm::value_ptr(s.sun_vp));
    s.run(s.shadow, false, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, s.viewport.x, s.viewport.y);
  glClearColor(env.clear_colour.r, env.clear_colour.g, env.clear_colour.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // This pass fills only the depth buffer. It reuses the depth program with the camera's matrix in
  // place of the sun's.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glUseProgram(s.depth);
  glUniformMatrix4fv(glGetUniformLocation(s.depth, "u_light_view_proj"), 1, GL_FALSE,
                     glm::value_ptr(s.camera_vp));
  s.run(s.opaque, false, view_mirrored);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The opaque depths are final by now, so the colour pass only tests against them and hidden
  // fragments fail.
  glDepthMask(GL_FALSE);

  glUseProgram(s.lit);
  auto loc = [&](const char* name) { return glGetUniformLocation(s.lit, name); };
  glUniformMatrix4fv(loc("u_view_proj"), 1, GL_FALSE, glm::value_ptr(s.camera_vp));
  glUniformMatrix4fv(loc("u_light_view_proj"), 1, GL_FALSE, glm::value_ptr(s.sun_vp));
  // Equals 1.5 shadow texels, as a texel is 2 * half size / map size: 3 * 32 / 2048 = 0.046875,
  // against a texel of 0.03125.
  glUniform1f(loc("u_normal_bias"), s.shadows ? 3.0f * env.shadow_half_size / float(s.map_size) : 0.0f);
  glUniform1i(loc("u_texture"), 0);
  glUniform1i(loc("u_shadow_map"), 1);
  glUniform1i(loc("u_shadows"), s.shadows ? 1 : 0);
  // The environment stores the direction the light travels; the shader gets the reverse.
  glUniform3fv(loc("u_to_sun"), 1, glm::value_ptr(-glm::normalize(env.sun_direction)));
  glUniform3fv(loc("u_sun_colour"), 1, glm::value_ptr(env.sun_colour));
  glUniform3fv(loc("u_sky"), 1, glm::value_ptr(env.ambient_sky));
  glUniform3fv(loc("u_ground"), 1, glm::value_ptr(env.ambient_ground));
  glUniform3fv(loc("u_camera_pos"), 1, glm::value_ptr(camera.position));
  glUniform3fv(loc("u_fog_colour"), 1, glm::value_ptr(env.fog_colour));
  glUniform3f(loc("u_fog"), env.fog_start, env.fog_end, env.fog ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadow_map);
  // Back to unit 0 before run(), which binds group textures on whichever unit is active.
  glActiveTexture(GL_TEXTURE0);
  s.run(s.opaque, true, view_mirrored);
  glDepthMask(GL_TRUE);
  if (!s.blended.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones, but write no depth, so they cannot cut out
    // other blended surfaces drawn later.
    glDepthMask(GL_FALSE);
    s.run(s.blended, true, view_mirrored);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  // Leaves no VAO, shadow map or program bound and the default winding set for whatever draws
  // next.
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glFrontFace(GL_CCW);
  glUseProgram(0);
}

}  // namespace bench

#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "engine/render/frustum.h"
#include "engine/render/gl_api.h"
#include "engine/render/mesh_detail.h"
#include "engine/render/renderer_shaders.h"
#include "engine/render/texture_generator.h"

namespace engine {
namespace {

namespace sh = render_shaders;

// Interleaved vertex as uploaded: 36 bytes.
struct GpuVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::u8vec4 colour;
};

// Per-instance attributes; the depth pass reads only `model`.
struct Instance {
  glm::mat4 model;
  glm::vec4 normal_matrix[3];
  glm::vec4 colour;
  glm::vec4 uv;  // tiling.xy, offset.zw
  glm::vec4 params;
};

// One GPU copy, shared by every mesh with the same contents: scenes build a mesh per object from the same
// few shapes (the busy mall: 589 meshes, 9 contents in view), and one copy lets them share instanced draws.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei index_count = 0;
  std::uint64_t hash = 0;
  std::weak_ptr<const MeshData> first;  // the mesh it was made from, to tell equal contents from a hash clash
  GpuMesh() = default;
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  ~GpuMesh() {
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
  }
};

struct MeshEntry {
  std::weak_ptr<const MeshData> source;  // tells a live mesh from a new one at a reused address
  std::shared_ptr<GpuMesh> gpu;
  // The GPU copies of source->coarser, shared by content like the full one; null where a copy is malformed
  // (the full mesh draws there).
  std::vector<std::shared_ptr<GpuMesh>> coarser;

  GpuMesh* level(std::size_t i) const { return i > 0 && coarser[i - 1] ? coarser[i - 1].get() : gpu.get(); }
};

template <typename T>
std::uint64_t hash_bytes(std::uint64_t h, const std::vector<T>& values) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
  for (std::size_t i = 0; i < values.size() * sizeof(T); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return (h ^ values.size()) * 1099511628211ull;
}

std::uint64_t content_hash(const MeshData& m) {
  std::uint64_t h = 14695981039346656037ull;
  h = hash_bytes(h, m.positions);
  h = hash_bytes(h, m.normals);
  h = hash_bytes(h, m.uvs);
  h = hash_bytes(h, m.colours);
  return hash_bytes(h, m.indices);
}

bool same_contents(const MeshData& a, const MeshData& b) {
  return a.positions == b.positions && a.normals == b.normals && a.uvs == b.uvs && a.colours == b.colours &&
         a.indices == b.indices;
}

struct Batch {
  const GpuMesh* mesh;
  GLuint texture;
  bool mirrored;
  std::size_t first;  // into the instance array
  std::size_t count;
  float nearest;  // camera to the closest instance's bounds centre
};

struct Prepared {
  const RenderItem* item;
  GpuMesh* mesh;
  GLuint texture;
  bool mirrored;   // the item's matrix turns its triangles inside out (negative scale)
  float distance;  // camera to bounds centre, for blended items
};

bool draw_order(const Prepared& a, const Prepared& b) {
  if (a.texture != b.texture) return a.texture < b.texture;
  if (a.mesh != b.mesh) return a.mesh < b.mesh;
  if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
  return a.distance < b.distance;
}

// How a batch list is drawn: into the sun's depth map, into the camera's depth only (so the colour pass
// shades each pixel once), or in colour.
enum class Pass { shadow, depth, colour };

constexpr std::uint64_t kSweepInterval = 300;  // frames between dropping GPU copies of released meshes

// A failed shader's place is the stage ("vertex shader", "shader link") and its message the driver's log.
Result<GLuint> compile(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  const char* parts[2] = {gl_api::kShaderHeader, source};
  glShaderSource(shader, 2, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    glDeleteShader(shader);
    return Error{"", type == GL_VERTEX_SHADER ? "vertex shader" : "fragment shader", log};
  }
  return shader;
}

Result<GLuint> link(const char* vertex, const char* fragment) {
  const Result<GLuint> vs = compile(GL_VERTEX_SHADER, vertex);
  if (!vs) return vs;
  const Result<GLuint> fs = compile(GL_FRAGMENT_SHADER, fragment);
  if (!fs) {
    glDeleteShader(*vs);
    return fs;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, *vs);
  glAttachShader(program, *fs);
  glLinkProgram(program);
  glDeleteShader(*vs);
  glDeleteShader(*fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    glDeleteProgram(program);
    return Error{"", "shader link", log};
  }
  return program;
}

GLuint upload_texture(const Image& source) {
  Image image = source;
  image.flip_rows();  // v = 1 is the image's top row, so signs read upright on faces whose v points up
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return tex;
}

// The sun's view for one frame: `draw` renders the shadow map through it into the corner of the map that
// `texels` says, and `lookup` takes a world point to that corner's texture coordinates (as clip space).
struct SunView {
  glm::mat4 draw{1.0f}, lookup{1.0f};
  glm::ivec2 texels{0};
};

// Orthographic sun view over the focus square, cut down to the part of it the camera can see: the map's
// texels stay the size the whole square would give them, so the pass draws fewer of them for the same
// sharpness. Its edges lie on a texel grid fixed in the world, so shadow edges do not shimmer while the
// camera drives.
SunView sun_view(const Environment& env, int map_size, const CameraView& camera, glm::vec2 heights) {
  const glm::vec3 d = glm::normalize(env.sun_direction);
  const float e = std::max(env.shadow_half_size, 1.0f);
  const glm::vec3 up = std::abs(d.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAt(env.shadow_focus - d * (e * 3.0f), env.shadow_focus, up);
  // The camera's view up to the square's far reach, cut to the heights where a surface can take a shadow:
  // a camera looking down at the floor reaches only a small patch of the square.
  glm::vec2 lo(e), hi(-e);
  const float reach = glm::dot(env.shadow_focus - camera.position, camera.forward) + e * 1.42f;
  const ViewHull hull = view_between_heights(camera, reach, heights.x, heights.y);
  bool fitted = hull.valid;
  for (int i = 0; i < hull.count; ++i) {
    const glm::vec2 q(view * glm::vec4(hull.points[std::size_t(i)], 1.0f));
    lo = glm::min(lo, q);
    hi = glm::max(hi, q);
  }
  const float texel = 2.0f * e / float(map_size);
  if (fitted && hull.count == 0) {
    // Nothing in view can be shadowed: one texel is drawn, and every lookup falls on the cleared map.
    lo = glm::vec2(-e);
    hi = lo + texel;
  }
  // Three texels more on each side: a receiver looks up its shadow 1.5 texels off its surface, and the
  // filtered lookup blends in the neighbouring texel.
  lo -= 3.0f * texel;
  hi += 3.0f * texel;
  lo = glm::max(lo, glm::vec2(-e));
  hi = glm::min(hi, glm::vec2(e));
  if (!fitted || !(lo.x < hi.x && lo.y < hi.y)) {
    lo = glm::vec2(-e);
    hi = glm::vec2(e);
  }
  const glm::vec2 origin(view * glm::vec4(0, 0, 0, 1));
  lo = origin + glm::floor((lo - origin) / texel) * texel;
  glm::ivec2 texels = glm::min(glm::ivec2(glm::ceil((hi - lo) / texel)), glm::ivec2(map_size));
  texels = glm::max(texels, glm::ivec2(1));
  hi = lo + glm::vec2(texels) * texel;
  SunView sun;
  sun.texels = texels;
  sun.draw = glm::ortho(lo.x, hi.x, lo.y, hi.y, 0.0f, e * 6.0f) * view;
  const glm::vec2 part = glm::vec2(texels) / float(map_size);
  sun.lookup = glm::translate(glm::mat4(1.0f), glm::vec3(part - 1.0f, 0.0f)) *
               glm::scale(glm::mat4(1.0f), glm::vec3(part, 1.0f)) * sun.draw;
  return sun;
}

}  // namespace

struct Renderer::Impl {
  RendererSettings settings;
  bool ready = false;
  GLuint lit = 0, depth = 0;
  GLuint instance_buffer = 0;
  std::size_t instance_capacity = 0;
  GLuint shadow_fbo = 0, shadow_map = 0;
  int shadow_size = 0;
  GLuint white = 0;
  // The scaled scene's target: colour and depth renderbuffers, made when a scale below 1 is first used.
  GLuint scaled_fbo = 0, scaled_colour = 0, scaled_depth = 0;
  glm::ivec2 scaled_size{0};

  struct Uniforms {
    GLint view_proj, light_view_proj, normal_bias, texture, shadow_map, shadows, to_sun, sun_colour, sky,
        ground, camera_pos, fog_colour, fog;
  } u{};
  GLint depth_light_view_proj = -1;

  std::unordered_map<const MeshData*, MeshEntry> meshes;
  std::unordered_multimap<std::uint64_t, std::weak_ptr<GpuMesh>> by_contents;
  std::unordered_map<std::string, GLuint> textures;
  // Meshes found malformed, reported once; the weak pointer tells one of them from a good mesh made later
  // at the same address.
  std::unordered_map<const MeshData*, std::weak_ptr<const MeshData>> bad_meshes;
  TextureGenerator generator;
  std::vector<std::string> messages;
  FrameStats stats;
  std::uint64_t frame = 0;

  // Scratch kept between frames so a steady scene allocates nothing.
  std::vector<Prepared> opaque, blended, casters;
  std::vector<Instance> instances;
  std::vector<Batch> main_batches, blended_batches, shadow_batches;
  // A software driver builds its pixel code for each new combination of states on the first draw that
  // uses it, a long stall; blending is the one that may first turn up well into a scene.
  bool blending_built = false;

  // The GPU copies of `mesh` and of its coarser copies, uploaded on first sight; null for a mesh it cannot
  // draw.
  const MeshEntry* mesh_for(const MeshPtr& mesh);
  MeshEntry* add_entry(const MeshPtr& mesh, std::shared_ptr<GpuMesh> gpu);
  GLuint texture_for(const std::string& recipe);
  void make_shadow_map(int size);
  void free_shadow_map();
  bool make_scaled_target(glm::ivec2 size);
  void free_scaled_target();
  void fill_instances(const std::vector<Prepared>& items, bool colour_pass, std::vector<Batch>& batches);
  // `view_mirrored`: the camera's view flips handedness, so outward triangles reach the screen clockwise.
  void draw_batches(std::span<const Batch> batches, Pass pass, bool view_mirrored);
  void sweep();
};

MeshEntry* Renderer::Impl::add_entry(const MeshPtr& mesh, std::shared_ptr<GpuMesh> gpu) {
  // Node-based: the entry stays put while the copies below add entries of their own.
  MeshEntry& entry = meshes.emplace(mesh.get(), MeshEntry{mesh, std::move(gpu), {}}).first->second;
  for (const MeshPtr& copy : mesh->coarser) {
    const MeshEntry* coarse = copy.get() != mesh.get() ? mesh_for(copy) : nullptr;
    entry.coarser.push_back(coarse ? coarse->gpu : nullptr);
  }
  return &entry;
}

const MeshEntry* Renderer::Impl::mesh_for(const MeshPtr& mesh) {
  if (!mesh || mesh->empty()) return nullptr;
  auto it = meshes.find(mesh.get());
  if (it != meshes.end()) {
    if (it->second.source.lock() == mesh) return &it->second;
    // The old mesh died and a new one took its address: look it up afresh.
    meshes.erase(it);
  }
  if (auto bad = bad_meshes.find(mesh.get()); bad != bad_meshes.end()) {
    if (bad->second.lock() == mesh) return nullptr;
    bad_meshes.erase(bad);
  }
  if (const std::string fault = mesh->check(); !fault.empty()) {
    bad_meshes.emplace(mesh.get(), mesh);
    messages.push_back("renderer: skipped a " + std::to_string(mesh->vertex_count()) + "-vertex " + fault);
    return nullptr;
  }
  const std::uint64_t hash = content_hash(*mesh);
  for (auto [at, end] = by_contents.equal_range(hash); at != end; ++at) {
    std::shared_ptr<GpuMesh> shared = at->second.lock();
    const MeshPtr first = shared ? shared->first.lock() : nullptr;
    if (first && same_contents(*first, *mesh)) return add_entry(mesh, std::move(shared));
  }

  std::vector<GpuVertex> vertices(mesh->vertex_count());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const glm::vec4 c = mesh->colours.empty() ? glm::vec4(1.0f) : glm::clamp(mesh->colours[i], 0.0f, 1.0f);
    vertices[i] = {mesh->positions[i], mesh->normals[i], mesh->uvs[i], glm::u8vec4(glm::round(c * 255.0f))};
  }
  auto made = std::make_shared<GpuMesh>();
  GpuMesh& gpu = *made;
  gpu.first = mesh;
  gpu.hash = hash;
  gpu.index_count = static_cast<GLsizei>(mesh->indices.size());
  glGenVertexArrays(1, &gpu.vao);
  glBindVertexArray(gpu.vao);
  glGenBuffers(1, &gpu.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GpuVertex)), vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &gpu.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  const auto stride = GLsizei(sizeof(GpuVertex));
  glEnableVertexAttribArray(sh::kPosition);
  glVertexAttribPointer(sh::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, position)));
  glEnableVertexAttribArray(sh::kNormal);
  glVertexAttribPointer(sh::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
  glEnableVertexAttribArray(sh::kUv);
  glVertexAttribPointer(sh::kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
  glEnableVertexAttribArray(sh::kColour);
  glVertexAttribPointer(sh::kColour, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(GpuVertex, colour)));
  for (GLuint loc = sh::kModel; loc <= sh::kParams; ++loc) {
    glEnableVertexAttribArray(loc);
    glVertexAttribDivisor(loc, 1);
  }
  glBindVertexArray(0);
  by_contents.emplace(hash, made);
  return add_entry(mesh, std::move(made));
}

GLuint Renderer::Impl::texture_for(const std::string& recipe) {
  if (auto it = textures.find(recipe); it != textures.end()) return it->second;
  const auto image = generator.generate(recipe);
  GLuint tex = white;
  if (image) {
    tex = upload_texture(*image);
  } else {
    messages.push_back("renderer: " + image.error().text() + "; drawing it white");
  }
  textures.emplace(recipe, tex);
  return tex;
}

void Renderer::Impl::make_shadow_map(int size) {
  free_shadow_map();
  glGenTextures(1, &shadow_map);
  glBindTexture(GL_TEXTURE_2D, shadow_map);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#if !MALLCART_GL_ES
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1, 1, 1, 1};  // outside the map counts as lit
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
#else
  // ES 3.0 clamps to the edge only; the lit shader treats outside the map as lit itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#endif
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map, 0);
  const GLenum no_colour = GL_NONE;  // depth only
  glDrawBuffers(1, &no_colour);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  shadow_size = size;
}

void Renderer::Impl::free_shadow_map() {
  if (shadow_fbo) glDeleteFramebuffers(1, &shadow_fbo);
  if (shadow_map) glDeleteTextures(1, &shadow_map);
  shadow_fbo = shadow_map = 0;
  shadow_size = 0;
}

bool Renderer::Impl::make_scaled_target(glm::ivec2 size) {
  if (scaled_fbo && scaled_size == size) return true;
  free_scaled_target();
  glGenRenderbuffers(1, &scaled_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, scaled_colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glGenRenderbuffers(1, &scaled_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, scaled_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &scaled_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, scaled_fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaled_colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaled_depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete) {
    free_scaled_target();
    messages.push_back("renderer: the driver refused an off-screen target of " + std::to_string(size.x) +
                       " x " + std::to_string(size.y) + "; drawing at full size");
    return false;
  }
  scaled_size = size;
  return true;
}

void Renderer::Impl::free_scaled_target() {
  if (scaled_fbo) glDeleteFramebuffers(1, &scaled_fbo);
  if (scaled_colour) glDeleteRenderbuffers(1, &scaled_colour);
  if (scaled_depth) glDeleteRenderbuffers(1, &scaled_depth);
  scaled_fbo = scaled_colour = scaled_depth = 0;
  scaled_size = glm::ivec2(0);
}

// Appends instances for `items` (already ordered) and groups runs with the same mesh (and texture, in
// the colour pass) into batches.
void Renderer::Impl::fill_instances(const std::vector<Prepared>& items, bool colour_pass,
                                    std::vector<Batch>& batches) {
  batches.clear();
  for (const Prepared& p : items) {
    const RenderItem& item = *p.item;
    const Material& mat = *item.material;
    Instance inst{};
    inst.model = item.world;
    if (colour_pass) {
      const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.world)));
      for (int c = 0; c < 3; ++c) inst.normal_matrix[c] = glm::vec4(nm[c], 0.0f);
      inst.colour = mat.colour;
      inst.uv = glm::vec4(mat.tiling, mat.offset);
      inst.params = glm::vec4(mat.emission, 0, 0, 0);
    }
    const GLuint tex = colour_pass ? p.texture : 0;
    const bool mirrored = colour_pass && p.mirrored;
    if (batches.empty() || batches.back().mesh != p.mesh || batches.back().texture != tex ||
        batches.back().mirrored != mirrored) {
      batches.push_back({p.mesh, tex, mirrored, instances.size(), 0, p.distance});
    }
    batches.back().nearest = std::min(batches.back().nearest, p.distance);
    instances.push_back(inst);
    ++batches.back().count;
  }
}

void Renderer::Impl::draw_batches(std::span<const Batch> batches, Pass pass, bool view_mirrored) {
  const bool colour_pass = pass == Pass::colour;
  GLuint bound = ~0u;
  for (const Batch& b : batches) {
    // The depth pass culls exactly as the colour pass does, or it would hide what the colour pass shows.
    if (pass != Pass::shadow) glFrontFace(b.mirrored != view_mirrored ? GL_CW : GL_CCW);
    glBindVertexArray(b.mesh->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    const auto stride = GLsizei(sizeof(Instance));
    const std::size_t base = b.first * sizeof(Instance);
    auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
      glVertexAttribPointer(sh::kModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(Instance, model) + c * sizeof(glm::vec4)));
    for (GLuint c = 0; c < 3; ++c)
      glVertexAttribPointer(sh::kNormalMatrix + c, 3, GL_FLOAT, GL_FALSE, stride,
                            at(offsetof(Instance, normal_matrix) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(sh::kInstanceColour, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, colour)));
    glVertexAttribPointer(sh::kUvTransform, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, uv)));
    glVertexAttribPointer(sh::kParams, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, params)));
    if (colour_pass && b.texture != bound) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, b.texture);
      bound = b.texture;
    }
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->index_count, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    ++stats.draw_calls;
  }
  glBindVertexArray(0);
}

void Renderer::Impl::sweep() {
  std::erase_if(meshes, [](const auto& entry) { return entry.second.source.expired(); });
  std::erase_if(by_contents, [](const auto& entry) { return entry.second.expired(); });
  std::erase_if(bad_meshes, [](const auto& entry) { return entry.second.expired(); });
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() { shutdown(); }

Status Renderer::init(const RendererSettings& settings) {
  shutdown();
  Impl& s = *impl_;
  s.settings = settings;
  if (const int version = gl_api::context_version(); version < gl_api::kNeededVersion)
    return Error{"", "",
                 std::string(gl_api::kApiName) + " " + std::to_string(gl_api::kNeededVersion / 10) + "." +
                     std::to_string(gl_api::kNeededVersion % 10) + " or newer is needed, the context offers " +
                     std::to_string(version / 10) + "." + std::to_string(version % 10)};
  // The shaders are the renderer's own text, so a failure is the driver's: its log is the message.
  const Result<GLuint> lit = link(render_shaders::kLitVertex, render_shaders::kLitFragment);
  if (!lit) return lit.errors();
  s.lit = *lit;
  const Result<GLuint> depth = link(render_shaders::kDepthVertex, render_shaders::kDepthFragment);
  if (!depth) {
    glDeleteProgram(s.lit);
    s.lit = 0;
    return depth.errors();
  }
  s.depth = *depth;
  auto loc = [&](const char* name) { return glGetUniformLocation(s.lit, name); };
  s.u = {loc("u_view_proj"),  loc("u_light_view_proj"), loc("u_normal_bias"), loc("u_texture"),
         loc("u_shadow_map"), loc("u_shadows"),         loc("u_to_sun"),      loc("u_sun_colour"),
         loc("u_sky"),        loc("u_ground"),          loc("u_camera_pos"),  loc("u_fog_colour"),
         loc("u_fog")};
  s.depth_light_view_proj = glGetUniformLocation(s.depth, "u_light_view_proj");
  glGenBuffers(1, &s.instance_buffer);
  s.white = upload_texture(Image(4, 4, {255, 255, 255, 255}));
  s.ready = true;
  set_settings(settings);
  return Ok{};
}

bool Renderer::initialised() const { return impl_->ready; }

const char* Renderer::shader_version() { return gl_api::kShaderVersion; }

void Renderer::set_settings(const RendererSettings& settings) {
  Impl& s = *impl_;
  s.settings = settings;
  s.settings.shadow_map_size = std::clamp(settings.shadow_map_size, 256, 8192);
  s.settings.render_scale =
      std::isfinite(settings.render_scale) ? std::clamp(settings.render_scale, 0.25f, 1.0f) : 1.0f;
  if (!s.ready) return;
  if (!s.settings.shadows) {
    s.free_shadow_map();
  } else if (s.shadow_size != s.settings.shadow_map_size) {
    s.make_shadow_map(s.settings.shadow_map_size);
  }
}

const RendererSettings& Renderer::settings() const { return impl_->settings; }
const FrameStats& Renderer::stats() const { return impl_->stats; }

void Renderer::finish() const {
  if (impl_->ready) glFinish();
}

std::vector<std::string> Renderer::take_messages() { return std::exchange(impl_->messages, {}); }

void Renderer::draw(const RenderList& list, glm::ivec2 viewport, bool clear_colour) {
  Impl& s = *impl_;
  if (!s.ready) return;
  ++s.frame;
  s.stats = {};
  s.stats.items = list.items.size();
  const Environment& env = list.environment;
  const bool shadows = s.settings.shadows && env.shadows && s.shadow_fbo;
  const glm::mat4 camera_vp = list.camera.view_projection();
  const Frustum view_frustum = Frustum::from_view_projection(camera_vp);
  // Shadows fall only on drawn surfaces, which lie inside the items' bounds; an unbounded item could be
  // anywhere, so the heights stay open then.
  glm::vec2 heights(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
  for (const RenderItem& item : list.items) {
    if (!shadows) break;
    if (!item.material) continue;
    if (item.world_bounds.empty()) {
      heights = glm::vec2(-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
      break;
    }
    heights =
        glm::vec2(std::min(heights.x, item.world_bounds.min.y), std::max(heights.y, item.world_bounds.max.y));
  }
  const SunView sun = shadows ? sun_view(env, s.shadow_size, list.camera, heights) : SunView{};
  const Frustum sun_frustum = Frustum::from_view_projection(sun.draw);
  s.stats.shadow_texels = std::size_t(sun.texels.x) * std::size_t(sun.texels.y);

  // Far detail is judged at the size the scene is drawn (the scaled target's, as worked out below), and
  // in the shadow pass by the caster's size in texels of the map.
  const bool scaling = s.settings.render_scale < 1.0f && clear_colour && viewport.x > 0 && viewport.y > 0;
  const float scene_high =
      scaling ? std::max(std::round(float(viewport.y) * s.settings.render_scale), 1.0f) : float(viewport.y);
  const float texel_world =
      shadows ? 2.0f * std::max(env.shadow_half_size, 1.0f) / float(s.shadow_size) : 0.0f;
  const std::span<const float> detail(s.settings.detail_pixels);

  s.opaque.clear();
  s.blended.clear();
  s.casters.clear();
  for (const RenderItem& item : list.items) {
    if (!item.material) continue;
    const bool bounded = !item.world_bounds.empty();
    bool seen = !s.settings.frustum_culling || !bounded || view_frustum.intersects(item.world_bounds);
    // Wholly behind a solid block it is not drawn; its shadow may still fall where the camera looks.
    if (seen && bounded && s.settings.frustum_culling && list.occlusion.hides(item.world_bounds)) {
      seen = false;
      ++s.stats.occluded;
    }
    bool casts = shadows && item.material->cast_shadows && item.material->colour.a > 0.5f &&
                 (!bounded || sun_frustum.intersects(item.world_bounds));
    // Out of view too, the mesh and its coarser copies go up and the texture is made now, on the scene's
    // first frame: turning round or driving on later does not stall on them.
    const MeshEntry* entry = s.mesh_for(item.mesh);
    if (!entry) continue;
    const float size = projected_size(item.world_bounds, list.camera, scene_high);
    casts = casts && !(size < s.settings.shadow_min_pixels);
    GpuMesh* mesh = entry->level(detail_level(size, detail, entry->coarser.size()));
    if (!seen && !casts) {
      s.texture_for(item.material->texture);
      continue;
    }
    Prepared p{&item, mesh, 0, glm::determinant(glm::mat3(item.world)) < 0.0f, 0.0f};
    if (casts) {
      Prepared caster = p;
      if (bounded && !entry->coarser.empty()) {
        const float texels = 2.0f * glm::length(item.world_bounds.half_extents()) / texel_world;
        caster.mesh = entry->level(detail_level(texels, detail, entry->coarser.size()));
      }
      s.casters.push_back(caster);
      s.stats.shadow_triangles += std::size_t(caster.mesh->index_count) / 3;
    }
    if (!seen) continue;
    s.stats.coarse += mesh != entry->gpu.get();
    p.texture = s.texture_for(item.material->texture);
    const glm::vec3 centre = bounded ? item.world_bounds.centre() : glm::vec3(item.world[3]);
    p.distance = glm::distance(centre, list.camera.position);
    if (item.material->colour.a < 1.0f) {
      s.blended.push_back(p);
    } else {
      s.opaque.push_back(p);
    }
  }
  s.stats.visible = s.opaque.size() + s.blended.size();
  s.stats.shadow_casters = s.casters.size();

  std::sort(s.opaque.begin(), s.opaque.end(), draw_order);
  std::sort(s.blended.begin(), s.blended.end(),
            [](const Prepared& a, const Prepared& b) { return a.distance > b.distance; });
  std::sort(s.casters.begin(), s.casters.end(), [](const Prepared& a, const Prepared& b) { return a.mesh < b.mesh; });

  s.instances.clear();
  s.fill_instances(s.opaque, true, s.main_batches);
  s.fill_instances(s.blended, true, s.blended_batches);
  s.fill_instances(s.casters, false, s.shadow_batches);
  // Near batches first: the depth test then spares the pixels they cover behind them.
  std::stable_sort(s.main_batches.begin(), s.main_batches.end(),
                   [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
  std::optional<Batch> build_blending;
  if (!s.blending_built && s.blended_batches.empty() && !s.main_batches.empty()) {
    // One instance with an all-zero matrix: every triangle collapses to a point and covers no pixel.
    build_blending = s.main_batches.front();
    build_blending->first = s.instances.size();
    build_blending->count = 1;
    s.instances.push_back(Instance{});
  }
  s.blending_built = s.blending_built || !s.main_batches.empty() || !s.blended_batches.empty();
  for (const Prepared& p : s.opaque) s.stats.triangles += std::size_t(p.mesh->index_count) / 3;
  for (const Prepared& p : s.blended) s.stats.triangles += std::size_t(p.mesh->index_count) / 3;

  glBindBuffer(GL_ARRAY_BUFFER, s.instance_buffer);
  const std::size_t bytes = s.instances.size() * sizeof(Instance);
  if (bytes > s.instance_capacity) {
    s.instance_capacity = std::max(bytes, s.instance_capacity * 2);
  }
  // Orphaning the store lets the driver hand out fresh memory instead of waiting for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.instance_capacity), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), s.instances.data());

  GLint target_fbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target_fbo);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  if (shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.shadow_fbo);
    // The whole map is cleared (to "lit"), and only the part in view is drawn.
    glViewport(0, 0, sun.texels.x, sun.texels.y);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both faces: open planes (floors, signs) cast too; the offset keeps lit surfaces out of their own shadow.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(s.depth);
    glUniformMatrix4fv(s.depth_light_view_proj, 1, GL_FALSE, glm::value_ptr(sun.draw));
    s.draw_batches(s.shadow_batches, Pass::shadow, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  }

  // A scaled scene goes to the off-screen target and is stretched over the viewport at the end.
  glm::ivec2 scene_size = viewport;
  if (s.settings.render_scale < 1.0f && clear_colour && viewport.x > 0 && viewport.y > 0) {
    const glm::ivec2 scaled =
        glm::max(glm::ivec2(glm::round(glm::vec2(viewport) * s.settings.render_scale)), glm::ivec2(1));
    if (scaled != viewport && s.make_scaled_target(scaled)) scene_size = scaled;
  }
  const bool scaled = scene_size != viewport;
  s.stats.scene_size = scene_size;
  glBindFramebuffer(GL_FRAMEBUFFER, scaled ? s.scaled_fbo : GLuint(target_fbo));
  glViewport(0, 0, scene_size.x, scene_size.y);
  glClearColor(env.clear_colour.r, env.clear_colour.g, env.clear_colour.b, 1.0f);
  glClear(clear_colour ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
  const bool view_mirrored = glm::determinant(glm::mat3(list.camera.view)) < 0.0f;

  // A software rasteriser spends most of a full-size frame shading pixels: laying the opaque depth down
  // first costs a second pass over the vertices and saves shading every covered pixel more than once. A
  // scaled scene has a quarter of the pixels or fewer over the same vertices, and there the second pass
  // costs more than it saves (level 15's busy mall at half size: about a third of the frame).
  const bool prepass = s.settings.depth_prepass && !scaled && !s.main_batches.empty();
  if (prepass) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glUseProgram(s.depth);
    glUniformMatrix4fv(s.depth_light_view_proj, 1, GL_FALSE, glm::value_ptr(camera_vp));
    s.draw_batches(s.main_batches, Pass::depth, view_mirrored);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);  // the colour pass meets the same depths (LEQUAL) and has nothing to add
  }

  glUseProgram(s.lit);
  glUniformMatrix4fv(s.u.view_proj, 1, GL_FALSE, glm::value_ptr(camera_vp));
  glUniformMatrix4fv(s.u.light_view_proj, 1, GL_FALSE, glm::value_ptr(sun.lookup));
  glUniform1f(s.u.normal_bias, texel_world * 1.5f);
  glUniform1i(s.u.texture, 0);
  glUniform1i(s.u.shadow_map, 1);
  glUniform1i(s.u.shadows, shadows ? 1 : 0);
  glUniform3fv(s.u.to_sun, 1, glm::value_ptr(-glm::normalize(env.sun_direction)));
  glUniform3fv(s.u.sun_colour, 1, glm::value_ptr(env.sun_colour));
  glUniform3fv(s.u.sky, 1, glm::value_ptr(env.ambient_sky));
  glUniform3fv(s.u.ground, 1, glm::value_ptr(env.ambient_ground));
  glUniform3fv(s.u.camera_pos, 1, glm::value_ptr(list.camera.position));
  glUniform3fv(s.u.fog_colour, 1, glm::value_ptr(env.fog_colour));
  glUniform3f(s.u.fog, env.fog_start, env.fog_end, env.fog ? 1.0f : 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? s.shadow_map : 0);
  // A shadow sampler with no depth texture bound is undefined; the uniform switch keeps it unread.
  s.draw_batches(s.main_batches, Pass::colour, view_mirrored);
  glDepthMask(GL_TRUE);

  if (!s.blended_batches.empty() || build_blending) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (build_blending) {
      s.draw_batches(std::span(&*build_blending, 1), Pass::colour, view_mirrored);
      --s.stats.draw_calls;  // it shows nothing
    }
    s.draw_batches(s.blended_batches, Pass::colour, view_mirrored);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glFrontFace(GL_CCW);
  glUseProgram(0);
  if (scaled) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scaled_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target_fbo));
    glBlitFramebuffer(0, 0, scene_size.x, scene_size.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target_fbo));
    glViewport(0, 0, viewport.x, viewport.y);
  }

  if (s.frame % kSweepInterval == 0) s.sweep();
  s.stats.meshes = s.by_contents.size();
  s.stats.textures = s.textures.size();
}

void Renderer::clear(glm::vec3 colour, glm::ivec2 viewport) {
  glViewport(0, 0, viewport.x, viewport.y);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(colour.r, colour.g, colour.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Image Renderer::read_pixels(glm::ivec2 size) const {
  Image image(std::max(size.x, 0), std::max(size.y, 0));
  if (image.rgba.empty()) return image;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  image.flip_rows();
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window has no alpha to keep
  return image;
}

Status Renderer::screenshot(const std::string& path, glm::ivec2 size) const {
  return write_png(read_pixels(size), path);
}

void Renderer::shutdown() {
  Impl& s = *impl_;
  if (!s.ready) return;
  s.meshes.clear();
  s.by_contents.clear();
  s.bad_meshes.clear();
  for (auto& [recipe, tex] : s.textures)
    if (tex != s.white) glDeleteTextures(1, &tex);
  s.textures.clear();
  glDeleteTextures(1, &s.white);
  s.free_shadow_map();
  s.free_scaled_target();
  glDeleteBuffers(1, &s.instance_buffer);
  glDeleteProgram(s.lit);
  glDeleteProgram(s.depth);
  s.lit = s.depth = s.instance_buffer = s.white = 0;
  s.blending_built = false;
  s.instance_capacity = 0;
  s.ready = false;
}

}  // namespace engine

/*
 * Builds a navigation mesh from triangles and obstacles with Recast, tile by tile, or loads it
 * from a cache file. build() validates the input, derives a key from the geometry, the settings
 * and the recipe version, and looks for a file under that key; otherwise build_mesh() runs and its
 * mesh is written back. There prepare() flattens the geometry once, several threads run
 * build_tile() on that read-only data, and the calling thread then adds the tiles to Detour and
 * calls finish(). Build failures come back as text in the result, while trouble with the cache is
 * only a note.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "engine/nav/nav_hash.h"
#include "engine/nav/nav_mesh_impl.h"

namespace engine {
namespace {

// Bump whenever the pipeline below changes what it produces, so cached images from older builds are ignored.
constexpr std::uint32_t kRecipeVersion = 1;
// Detour packs salt, tile and polygon bits into 32-bit references and needs at least 10 salt bits.
constexpr int kTileAndPolyBits = 22;
// At most 16384 tiles, which leaves at least 8 of the 22 bits, or 256 polygons, for each tile.
constexpr int kMaxTileBits = 14;

// Keeps only the first error Recast logs, which build_tile() adds to its own message. Each tile
// has its own context, so threads do not write to a shared one.
class BuildContext : public rcContext {
 public:
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string first_error;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && first_error.empty()) first_error.assign(msg, static_cast<std::size_t>(len));
  }
};

// Frees the Recast object on every way out of build_tile(). An allocation can fail, so `p` has to
// be tested before the object is used. Copying is deleted because two owners would free the same
// object.
template <class T, void (*Free)(T*)>
struct RcPtr {
  T* p;
  explicit RcPtr(T* v) : p(v) {}
  ~RcPtr() { Free(p); }
  RcPtr(const RcPtr&) = delete;
  RcPtr& operator=(const RcPtr&) = delete;
  T& operator*() const { return *p; }
  T* operator->() const { return p; }
};
using Heightfield = RcPtr<rcHeightfield, rcFreeHeightField>;
using CompactHeightfield = RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield>;
using ContourSet = RcPtr<rcContourSet, rcFreeContourSet>;
using PolyMesh = RcPtr<rcPolyMesh, rcFreePolyMesh>;
using PolyMeshDetail = RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail>;

// Flat copies of the geometry in the form Recast takes. All workers read it at the same time
// without a lock, so nothing may change it after prepare().
struct Prepared {
  std::vector<float> verts;          // xyz
  std::vector<int> tris;             // three per triangle
  std::vector<unsigned char> areas;  // per triangle
  std::vector<float> tri_bounds;     // min x, min z, max x, max z per triangle
  std::vector<std::vector<float>> obstacle_verts;
  std::vector<float> obstacle_bounds;   // min x, min z, max x, max z per obstacle
  std::vector<float> obstacle_heights;  // min y, max y per obstacle
  float bmin[3];
  float bmax[3];
};

// Uses the indices and reads footprint[0] without testing them, so the geometry must have passed
// validate(), which build() calls first.
Prepared prepare(const NavGeometry& g, const NavMeshSettings& s) {
  Prepared p;
  p.verts.reserve(g.vertices.size() * 3);
  for (const glm::vec3 v : g.vertices) p.verts.insert(p.verts.end(), {v.x, v.y, v.z});
  // Only the vertices set the bounds, so an obstacle beyond them does not enlarge the tile grid.
  rcCalcBounds(p.verts.data(), static_cast<int>(g.vertices.size()), p.bmin, p.bmax);
  p.bmax[1] += s.agent_height;  // headroom above the highest floor, so a flat floor is not a zero-height field

  // The smallest upward share of a unit normal that still counts as walkable. For a limit of 45
  // degrees it is about 0.707: a face tilted by 60 degrees has 0.5 and is refused.
  const float min_up = std::cos(s.agent_max_slope / 180.0f * 3.14159265f);
  p.tris.assign(g.indices.begin(), g.indices.end());
  for (std::size_t t = 0; t < g.triangle_count(); ++t) {
    const glm::vec3 a = g.vertices[g.indices[3 * t]];
    const glm::vec3 b = g.vertices[g.indices[3 * t + 1]];
    const glm::vec3 c = g.vertices[g.indices[3 * t + 2]];
    const glm::vec3 e0 = b - a;
    const glm::vec3 e1 = c - a;
    const glm::vec3 n(e0.y * e1.z - e0.z * e1.y, e0.z * e1.x - e0.x * e1.z, e0.x * e1.y - e0.y * e1.x);
    // A triangle without area has length 0. The test below then marks it unwalkable before any
    // division by zero.
    const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Either winding counts: a floor authored upside down is still a floor.
    p.areas.push_back(len > 0.0f && std::abs(n.y) / len >= min_up ? RC_WALKABLE_AREA : RC_NULL_AREA);
    p.tri_bounds.insert(p.tri_bounds.end(), {std::min({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}),
                                             std::max({a.x, b.x, c.x}), std::max({a.z, b.z, c.z})});
  }
  for (const NavObstacle& o : g.obstacles) {
    std::vector<float> v;
    float lo[2] = {o.footprint[0].x, o.footprint[0].y};
    float hi[2] = {lo[0], lo[1]};
    for (const glm::vec2 q : o.footprint) {
      // The footprint's second coordinate is world z. Recast looks only at x and z of these
      // points; the height range is passed separately, so the y here only fills the slot.
      v.insert(v.end(), {q.x, o.min_y, q.y});
      lo[0] = std::min(lo[0], q.x);
      lo[1] = std::min(lo[1], q.y);
      hi[0] = std::max(hi[0], q.x);
      hi[1] = std::max(hi[1], q.y);
    }
    p.obstacle_verts.push_back(std::move(v));
    p.obstacle_bounds.insert(p.obstacle_bounds.end(), {lo[0], lo[1], hi[0], hi[1]});
    p.obstacle_heights.insert(p.obstacle_heights.end(), {o.min_y, o.max_y});
  }
  return p;
}

// Turns metres into whole cells. bmin and bmax cover the whole geometry here; build_tile()
// replaces x and z and keeps y, so all tiles measure heights from the same level.
rcConfig base_config(const NavMeshSettings& s, const Prepared& p) {
  rcConfig c{};
  c.cs = s.cell_size;
  c.ch = s.cell_height;
  c.walkableSlopeAngle = s.agent_max_slope;
  // Height and radius round up and climb rounds down, so the agent is not taken for smaller or
  // more able than it is. With cells 0.5 high, a height of 1.75 becomes 4 cells and a climb of
  // 0.75 becomes 1.
  c.walkableHeight = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
  c.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / s.cell_height));
  c.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
  c.maxEdgeLen = static_cast<int>(s.max_edge_length / s.cell_size);
  c.maxSimplificationError = 1.3f;
  // Square metres divided by the area of a cell: 2 square metres with 0.25 m cells give 32 cells.
  c.minRegionArea = static_cast<int>(s.min_region_area / (s.cell_size * s.cell_size));
  c.mergeRegionArea = 400;
  c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  c.tileSize = s.tile_size;
  // Each tile is computed with a margin, because erosion and region building near an edge depend
  // on what lies beyond it. Without the margin, neighbouring tiles would not meet. A radius of 2
  // cells gives a border of 5, so a 64-cell tile is built 74 cells wide.
  c.borderSize = c.walkableRadius + 3;
  c.width = c.tileSize + 2 * c.borderSize;
  c.height = c.width;
  c.detailSampleDist = s.cell_size * 6.0f;
  c.detailSampleMaxError = s.cell_height;
  rcVcopy(c.bmin, p.bmin);
  rcVcopy(c.bmax, p.bmax);
  return c;
}

// Has three outcomes: tile data, an error, or neither. The last means there is nothing to walk on
// in this tile, and build_mesh() skips it.
struct TileResult {
  unsigned char* data = nullptr;  // dtAlloc'd; owned until handed to the mesh
  int size = 0;
  int polys = 0;
  std::string error;
};

// `b` holds min x, min z, max x, max z, while `lo` and `hi` are xyz, so z is index 2 there. Boxes
// that only touch count as overlapping.
bool overlaps(const float* b, const float* lo, const float* hi) {
  return b[0] <= hi[0] && b[2] >= lo[0] && b[1] <= hi[2] && b[3] >= lo[2];
}

// Runs the Recast steps for one grid cell. Several threads call it at once: it only reads the
// shared input, and `cfg` is a copy whose bounds it rewrites.
TileResult build_tile(const Prepared& p, const NavMeshSettings& s, rcConfig cfg, int tx, int ty) {
  TileResult out;
  BuildContext ctx;
  const float tile_world = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  // With 64 cells of 0.25 m a tile is 16 m wide, and a border of 5 cells adds 1.25 m. Tile 1
  // covers 16 to 32 m from the origin and is built from 14.75 to 33.25 m.
  cfg.bmin[0] = p.bmin[0] + static_cast<float>(tx) * tile_world - pad;
  cfg.bmin[2] = p.bmin[2] + static_cast<float>(ty) * tile_world - pad;
  cfg.bmax[0] = p.bmin[0] + static_cast<float>(tx + 1) * tile_world + pad;
  cfg.bmax[2] = p.bmin[2] + static_cast<float>(ty + 1) * tile_world + pad;

  std::vector<int> tris;
  std::vector<unsigned char> areas;
  const std::size_t tri_count = p.areas.size();
  for (std::size_t t = 0; t < tri_count; ++t) {
    if (!overlaps(&p.tri_bounds[4 * t], cfg.bmin, cfg.bmax)) continue;
    tris.insert(tris.end(), p.tris.begin() + static_cast<std::ptrdiff_t>(3 * t),
                p.tris.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
    areas.push_back(p.areas[t]);
  }
  // Empty space is no error: the result has neither data nor a message.
  if (tris.empty()) return out;
  // Moves `out` away, so its result has to be returned straight away.
  const auto failed = [&](const char* stage) {
    out.error = std::string("tile ") + std::to_string(tx) + "," + std::to_string(ty) + ": " + stage +
                (ctx.first_error.empty() ? "" : " (" + ctx.first_error + ")");
    return std::move(out);
  };

  Heightfield hf(rcAllocHeightfield());
  if (!hf.p || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return failed("heightfield");
  }
  // Steep triangles go in as well, marked unwalkable, because they still block the way and limit
  // the headroom over the floors below.
  if (!rcRasterizeTriangles(&ctx, p.verts.data(), static_cast<int>(p.verts.size() / 3), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *hf, cfg.walkableClimb)) {
    return failed("rasterise");
  }
  // This filter makes low steps walkable again and would undo the ledge filter's work, so it has
  // to run before the two that take area away.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

  CompactHeightfield chf(rcAllocCompactHeightfield());
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
    return failed("compact heightfield");
  }
  // Obstacles are cut before erosion so agents keep their radius clear of them as they do of walls. A floor
  // is cut where an agent standing on it would reach into the volume: floor heights (min_y - height, max_y].
  for (std::size_t i = 0; i < p.obstacle_verts.size(); ++i) {
    if (!overlaps(&p.obstacle_bounds[4 * i], cfg.bmin, cfg.bmax)) continue;
    const std::vector<float>& v = p.obstacle_verts[i];
    // With a height of 2 and an obstacle from 1 to 3, floors between -1 and 3 are cut. A floor at
    // 0 is included because the agent's head would reach 2, inside the volume.
    rcMarkConvexPolyArea(&ctx, v.data(), static_cast<int>(v.size() / 3), p.obstacle_heights[2 * i] - s.agent_height,
                         p.obstacle_heights[2 * i + 1], RC_NULL_AREA, *chf);
  }
  if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return failed("erode");
  // The region step grows its regions from this distance field, so it must be built after erosion
  // and before the regions.
  if (!rcBuildDistanceField(&ctx, *chf)) return failed("distance field");
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return failed("regions");

  ContourSet cset(rcAllocContourSet());
  if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    return failed("contours");
  }
  // All ground may be too steep or cut away, so a tile without contours is empty, not failed.
  if (cset->nconts == 0) return out;
  PolyMesh pmesh(rcAllocPolyMesh());
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return failed("polygons");
  PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
  if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    return failed("detail mesh");
  }
  if (pmesh->npolys == 0) return out;
  for (int i = 0; i < pmesh->npolys; ++i) {
    pmesh->flags[i] = 1;  // the query filter only passes polygons with a flag set
    // All polygons share one area id, so the query filter weighs them alike.
    pmesh->areas[i] = 0;
  }

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // In metres, straight from the settings, unlike the values in `cfg`, which are counted in cells.
  params.walkableHeight = s.agent_height;
  params.walkableRadius = s.agent_radius;
  params.walkableClimb = s.agent_max_climb;
  params.tileX = tx;
  params.tileY = ty;
  params.tileLayer = 0;
  // Recast has already taken the border off these bounds, so the tile covers only its own grid
  // cell; cfg.bmin would include the margin.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // The block comes from dtAlloc and belongs to the caller from here, until the mesh takes it over
  // or release_all() frees it.
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return failed("tile data");
  out.polys = pmesh->npolys;
  return out;
}

// `exists` is false when the file cannot be opened. It separates a plain cache miss, which needs
// no note, from an empty or damaged file, which gets one.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes beside the target and renames, so a crash mid-write never leaves a half image under the real name.
std::string write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "cannot create " + path.parent_path().string() + ": " + ec.message();
  std::filesystem::path tmp = path;
  // Builds run on loading threads too, and a superseded load's may still be writing the same image: each
  // write gets a file of its own.
  static std::atomic<unsigned> writes{0};
  // The process id keeps two running programs apart, and the counter two writes in the same one.
  tmp += ".tmp" + std::to_string(static_cast<long>(::getpid())) + "." + std::to_string(++writes);
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream keeps its error state, so this one test covers a failed open, write or flush.
    if (!out.flush()) {
      std::filesystem::remove(tmp, ec);
      return "cannot write " + tmp.string();
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return "cannot rename into " + path.string();
  }
  return {};
}

// Expects settings and geometry that have passed validation. `progress` may be null.
NavBuildResult build_mesh(const NavGeometry& geometry, const NavMeshSettings& settings,
                          std::atomic<float>* progress) {
  NavBuildResult result;
  const Prepared prepared = prepare(geometry, settings);
  const rcConfig cfg = base_config(settings, prepared);
  int gw = 0;
  int gh = 0;
  rcCalcGridSize(prepared.bmin, prepared.bmax, cfg.cs, &gw, &gh);
  // Rounds up to whole tiles: 130 cells with 64-cell tiles give (130 + 63) / 64 = 3. At least one
  // tile is kept even when the grid has no width.
  const int tw = std::max(1, (gw + cfg.tileSize - 1) / cfg.tileSize);
  const int th = std::max(1, (gh + cfg.tileSize - 1) / cfg.tileSize);
  const int tiles = tw * th;
  // The exponent of the tile count rounded up to a power of two: 6 tiles round to 8 and need 3
  // bits. The remaining 19 bits then go to polygons.
  const int tile_bits = static_cast<int>(std::bit_width(std::bit_ceil(static_cast<unsigned>(tiles)))) - 1;
  if (tile_bits > kMaxTileBits) {
    result.error = "walkable area needs " + std::to_string(tw) + " x " + std::to_string(th) +
                   " tiles, more than a mesh holds; raise tile_size or cell_size";
    return result;
  }
  const int max_polys = 1 << (kTileAndPolyBits - tile_bits);

  // Sized before the threads start and not resized while they run, so each worker writes to its
  // own slot without a lock.
  std::vector<TileResult> built(static_cast<std::size_t>(tiles));
  std::atomic<int> next{0};
  std::atomic<int> tiles_done{0};
  const auto worker = [&] {
    // The atomic counter hands out each tile index once. In a grid 3 tiles wide, index 5 is column
    // 2 of row 1.
    for (int i = next++; i < tiles; i = next++) {
      built[static_cast<std::size_t>(i)] = build_tile(prepared, settings, cfg, i % tw, i / tw);
      const int done = ++tiles_done;
      if (progress) progress->store(static_cast<float>(done) / static_cast<float>(tiles));
    }
  };
  // The browser build has no threads (they would need a cross-origin-isolated page): one worker.
#ifndef __EMSCRIPTEN__
  int threads = settings.build_threads > 0 ? settings.build_threads
                                           : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  // More threads than tiles would find nothing to do.
  threads = std::min(threads, tiles);
#endif
  {
#ifndef __EMSCRIPTEN__
    // A jthread joins when it is destroyed, so leaving this block waits for all tiles to be
    // finished before `built` is read.
    std::vector<std::jthread> pool;
    // Starts at 1 because the calling thread works too.
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
#endif
    worker();
  }

  // Tiles are added in grid order whatever thread built them, so the result never depends on scheduling.
  const auto release_all = [&] {
    // Tiles the mesh already owns have a null pointer here, and dtFree() ignores null, so this can
    // be called at any stage.
    for (TileResult& t : built) {
      dtFree(t.data);
      t.data = nullptr;
    }
  };
  // Checks all tiles before the mesh is created. The failure reported is the first in grid order,
  // whichever thread met one first.
  for (const TileResult& t : built) {
    if (!t.error.empty() || t.polys > max_polys) {
      result.error = !t.error.empty() ? t.error : "a tile has more polygons than a mesh of this size allows; lower tile_size";
      release_all();
      return result;
    }
  }
  dtNavMeshParams params{};
  // Detour finds the tile for a position from this origin and the tile width, so both must match
  // the values build_tile() used to place the tiles.
  rcVcopy(params.orig, prepared.bmin);
  params.tileWidth = static_cast<float>(cfg.tileSize) * cfg.cs;
  params.tileHeight = params.tileWidth;
  params.maxTiles = 1 << tile_bits;
  params.maxPolys = max_polys;
  std::unique_ptr<dtNavMesh, NavMesh::Impl::FreeMesh> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    release_all();
    result.error = "cannot initialise the navmesh";
    return result;
  }
  for (TileResult& t : built) {
    if (!t.data) continue;
    // After a failure the block is still ours, so release_all() frees it together with the ones
    // not yet added.
    if (dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
      release_all();
      result.error = "cannot add a built tile to the navmesh";
      return result;
    }
    // The mesh owns the block now; dropping the pointer keeps release_all() from freeing it twice.
    t.data = nullptr;
  }
  auto impl = std::make_unique<NavMesh::Impl>();
  if (!impl->finish(mesh.release())) {
    result.error = "cannot set up navmesh queries";
    return result;
  }
  // Empty tiles are skipped without an error, so a mesh with no ground at all is caught only here.
  if (impl->polygons == 0) {
    result.error = "no walkable area: every surface is too steep, too low under a ceiling or cut away";
    return result;
  }
  result.mesh = NavMeshAccess::create(std::move(impl));
  return result;
}

}  // namespace

// Returns the first broken rule, or an empty string. The cell sizes are checked first because
// later rules divide by them, and isfinite() keeps NaN and infinity out.
std::string NavMeshSettings::validate() const {
  const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  const auto non_negative = [](float v) { return std::isfinite(v) && v >= 0.0f; };
  if (!positive(cell_size) || cell_size > 10.0f) return "cell_size must be in (0, 10] m";
  if (!positive(cell_height) || cell_height > 10.0f) return "cell_height must be in (0, 10] m";
  if (!non_negative(agent_radius) || agent_radius / cell_size >= 250.0f) return "agent_radius must be >= 0 and under 250 cells";
  // With cells 0.2 m high this allows heights from 0.6 to 50 m.
  if (!positive(agent_height) || agent_height < 3.0f * cell_height || agent_height / cell_height > 250.0f) {
    return "agent_height must span 3 to 250 cell heights";
  }
  if (!non_negative(agent_max_climb) || agent_max_climb > agent_height) return "agent_max_climb must be in [0, agent_height]";
  if (!non_negative(agent_max_slope) || agent_max_slope > 89.0f) return "agent_max_slope must be in [0, 89] degrees";
  if (tile_size < 16 || tile_size > 1024) return "tile_size must be in [16, 1024] cells";
  if (!non_negative(min_region_area)) return "min_region_area must be >= 0";
  if (!non_negative(max_edge_length)) return "max_edge_length must be >= 0";
  if (build_threads < 0) return "build_threads must be >= 0";
  return {};
}

// build_threads is left out because the mesh does not depend on it. Any new setting that changes
// the mesh has to be added, or a cached image built with another value would be found under the
// same key.
std::uint64_t NavMeshSettings::hash() const {
  nav_detail::Fnv1a h;
  for (const float v : {cell_size, cell_height, agent_radius, agent_height, agent_max_climb, agent_max_slope,
                        min_region_area, max_edge_length}) {
    h.value(v);
  }
  h.value(tile_size);
  return h.digest();
}

// Pads the key to 16 hex digits, so 0xAB gives navmesh-00000000000000ab.bin. That is 28 characters
// and a terminator, which fits the buffer.
std::filesystem::path NavMeshBuilder::cache_file(const std::filesystem::path& cache_dir, std::uint64_t key) {
  char name[40];
  std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
  return cache_dir / name;
}

NavBuildResult NavMeshBuilder::build(const NavGeometry& geometry, const NavMeshSettings& settings,
                                     const NavBuildOptions& options) {
  const auto started = std::chrono::steady_clock::now();
  // Every return passes through here, so failed builds and cache hits carry their time as well.
  const auto finish = [&](NavBuildResult r) {
    r.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return r;
  };
  NavBuildResult result;
  if (std::string why = settings.validate(); !why.empty()) {
    result.error = "navmesh settings: " + why;
    return finish(std::move(result));
  }
  if (std::string why = geometry.validate(); !why.empty()) {
    result.error = "navmesh geometry: " + why;
    return finish(std::move(result));
  }
  if (geometry.empty()) {
    result.error = "navmesh geometry: no triangles";
    return finish(std::move(result));
  }
  nav_detail::Fnv1a key;
  key.value(kRecipeVersion);
  key.value(geometry.hash());
  key.value(settings.hash());

  std::filesystem::path file;
  std::string note;
  if (!options.cache_dir.empty()) {
    file = cache_file(options.cache_dir, key.digest());
    bool exists = false;
    const std::vector<std::uint8_t> bytes = read_file(file, exists);
    if (exists) {
      // The key is also stored inside the image, so a file that carries the wrong name is refused.
      // A refused image does not end the build; the reason is kept as a note and the mesh is built
      // anew.
      NavMeshLoad load = NavMesh::deserialize(bytes, file.string(), key.digest());
      if (load.mesh) {
        result.mesh = std::move(load.mesh);
        result.from_cache = true;
        result.key = key.digest();
        // No tile is built on this way out, so the progress is set to its end here.
        if (options.progress) options.progress->store(1.0f);
        return finish(std::move(result));
      }
      note = "cached navmesh ignored, rebuilding: " + load.error;
    }
  }
  // Replaces the whole result, so the key and the note have to be set after it.
  result = build_mesh(geometry, settings, options.progress);
  result.key = key.digest();
  result.note = note;
  // A mesh that cannot be cached is still returned; the reason is added to the note, after any
  // earlier one.
  if (result.mesh && !file.empty()) {
    if (std::string why = write_file(file, result.mesh->serialize(result.key)); !why.empty()) {
      result.note += (result.note.empty() ? "" : "; ") + ("navmesh cache not written: " + why);
    }
  }
  return finish(std::move(result));
}

}  // namespace engine

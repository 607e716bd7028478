/*
 * Answers queries on a Detour navigation mesh and turns that mesh into a byte image and back.
 * Points given by callers are first matched to a polygon by locate(), and the searches, walks and
 * island lookups start from that polygon. finish() must run after the last tile is added: it
 * creates the query object and labels the connected polygons, and is_reachable(), the counts and
 * the bounds read what it stored. serialize() writes a header and one checksummed record per tile;
 * deserialize() reads them back in the same order, checks each tile before Detour gets it, and
 * then calls finish() too.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>

#include "engine/nav/nav_hash.h"
#include "engine/nav/nav_mesh_impl.h"

// put() and Reader copy raw object bytes, so an image has the byte order of the host that wrote
// it.
static_assert(std::endian::native == std::endian::little, "navmesh images are written little-endian");

namespace engine {
namespace {

// Relies on x, y and z lying side by side in glm::vec3, so Detour can read it as float[3]. The
// pointer is good only while the vector lives.
const float* ptr(const glm::vec3& v) { return &v.x; }
glm::vec3 vec(const float* p) { return {p[0], p[1], p[2]}; }

constexpr std::uint32_t kImageMagic = 0x564E434Du;  // "MCNV"
// deserialize() compares it for equality, so raising it makes older images unreadable; the builder
// then ignores the cached file and rebuilds.
constexpr std::uint32_t kImageVersion = 1;

// Rounds up to a multiple of four, as Detour pads the sections of a tile: 5 gives 8, and 8 stays
// 8. The result is an int, so check_tile() limits the counts before it calls this.
constexpr int align4(std::size_t n) { return static_cast<int>((n + 3) & ~std::size_t{3}); }

// Copies each float out with memcpy because the image bytes need not be aligned for float access.
bool finite_floats(const unsigned char* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    float f;
    std::memcpy(&f, p + sizeof(float) * i, sizeof f);
    if (!std::isfinite(f)) return false;
  }
  return true;
}

// Checks a tile image before Detour sees it: Detour trusts tile data completely, so a wrong count or index
// in a damaged image would read or write out of bounds, and an empty detail mesh leaves its nearest-point
// query without a triangle to start from. The checksum only tells an accident from a sound tile; a tile
// crafted with a fresh checksum must still pass every check here. `max_polys` is the mesh's per-tile limit
// (its polygon ids have no room for more). Returns an empty string when the tile is sound.
std::string check_tile(const unsigned char* data, std::size_t size, int max_polys) {
  if (size < sizeof(dtMeshHeader)) return "tile shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "tile header has a wrong magic or version";
  if (h.polyCount > max_polys) return "tile has more polygons than the mesh gives a tile";
  // The tree's quantisation factor has to be positive only when there are tree nodes, because
  // Detour scales the query box by it to compare against them.
  if (!finite_floats(reinterpret_cast<const unsigned char*>(h.bmin), 3) ||
      !finite_floats(reinterpret_cast<const unsigned char*>(h.bmax), 3) || !std::isfinite(h.bvQuantFactor) ||
      !std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) ||
      !std::isfinite(h.walkableClimb) || (h.bvNodeCount > 0 && !(h.bvQuantFactor > 0.0f))) {
    return "tile header has a number that is not finite";
  }
  // These limits come before the size sums, so the products below stay inside an int.
  // detailMeshCount has to equal polyCount because detail mesh i is paired with polygon i further
  // down. Off-mesh connections are refused, which is why the size sum has no section for them.
  if (h.vertCount < 3 || h.polyCount < 1 || h.maxLinkCount < 1 || h.detailMeshCount != h.polyCount ||
      h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount != 0 ||
      h.vertCount > 0xffff || h.polyCount > 0xffff || h.maxLinkCount > (1 << 24) || h.detailVertCount > (1 << 24) ||
      h.detailTriCount > (1 << 24) || h.bvNodeCount > 2 * h.polyCount) {
    return "tile header has impossible counts";
  }
  // The sections follow the order in which Detour lays out a tile: header, vertices, polygons,
  // links, detail meshes, detail vertices, detail triangles, search tree. The offsets below depend
  // on it.
  const int header = align4(sizeof(dtMeshHeader));
  const int verts = align4(sizeof(float) * 3 * static_cast<std::size_t>(h.vertCount));
  const int polys = align4(sizeof(dtPoly) * static_cast<std::size_t>(h.polyCount));
  const int links = align4(sizeof(dtLink) * static_cast<std::size_t>(h.maxLinkCount));
  const int dmeshes = align4(sizeof(dtPolyDetail) * static_cast<std::size_t>(h.detailMeshCount));
  const int dverts = align4(sizeof(float) * 3 * static_cast<std::size_t>(h.detailVertCount));
  const int dtris = align4(4 * static_cast<std::size_t>(h.detailTriCount));
  const int bv = align4(sizeof(dtBVNode) * static_cast<std::size_t>(h.bvNodeCount));
  const std::size_t expected = static_cast<std::size_t>(header) + verts + polys + links + dmeshes + dverts + dtris + bv;
  // Once the sizes agree, every section offset used below lies inside the buffer, so the loops
  // need no length checks of their own.
  if (expected != size) return "tile size does not match its header";

  if (!finite_floats(data + header, 3 * static_cast<std::size_t>(h.vertCount)) ||
      !finite_floats(data + header + verts + polys + links + dmeshes,
                     3 * static_cast<std::size_t>(h.detailVertCount))) {
    return "tile has a vertex that is not finite";
  }
  const unsigned char* p = data + header + verts;
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly poly;
    std::memcpy(&poly, p + sizeof(dtPoly) * static_cast<std::size_t>(i), sizeof poly);
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND) {
      return "polygon " + std::to_string(i) + " has a bad shape";
    }
    for (int k = 0; k < poly.vertCount; ++k) {
      if (poly.verts[k] >= h.vertCount) return "polygon " + std::to_string(i) + " uses a missing vertex";
      // 0 means no neighbour and DT_EXT_LINK marks an edge towards another tile; any other value
      // is the neighbour's index plus one. With 4 polygons, 4 names polygon 3 and passes, while 5
      // is refused.
      const unsigned short nei = poly.neis[k];
      if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount) {
        return "polygon " + std::to_string(i) + " links to a missing polygon";
      }
    }
  }
  const unsigned char* pd = data + header + verts + polys + links;
  const unsigned char* tris = pd + dmeshes + dverts;
  for (int i = 0; i < h.detailMeshCount; ++i) {
    dtPolyDetail d;
    std::memcpy(&d, pd + sizeof(dtPolyDetail) * static_cast<std::size_t>(i), sizeof d);
    dtPoly poly;
    std::memcpy(&poly, data + header + verts + sizeof(dtPoly) * static_cast<std::size_t>(i), sizeof poly);
    // Added in 64 bits because a base near the top of the 32-bit range would wrap: 0xFFFFFFFF + 1
    // would come out as 0 and pass.
    if (static_cast<std::uint64_t>(d.vertBase) + d.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
        static_cast<std::uint64_t>(d.triBase) + d.triCount > static_cast<std::uint64_t>(h.detailTriCount)) {
      return "detail mesh " + std::to_string(i) + " runs past the detail data";
    }
    if (d.triCount < 1) return "detail mesh " + std::to_string(i) + " has no triangles";
    for (unsigned t = 0; t < d.triCount; ++t) {
      // A detail triangle takes four bytes: three vertex indices and a flags byte, which is not
      // checked.
      const unsigned char* tri = tris + 4 * (static_cast<std::size_t>(d.triBase) + t);
      for (int k = 0; k < 3; ++k) {
        // Indices below the polygon's vertex count name its own corners and the following ones its
        // detail vertices. A quad with 2 detail vertices accepts 0 to 5.
        if (tri[k] >= poly.vertCount + d.vertCount) return "detail mesh " + std::to_string(i) + " uses a missing vertex";
      }
    }
  }
  const unsigned char* bvp = tris + dtris;
  for (int i = 0; i < h.bvNodeCount; ++i) {
    dtBVNode n;
    std::memcpy(&n, bvp + sizeof(dtBVNode) * static_cast<std::size_t>(i), sizeof n);
    // A leaf holds a polygon index; a negative value is how many nodes to skip when the box
    // misses. With 7 nodes, -3 at node 4 lands on 7, which ends the walk and is allowed, but -4 is
    // not. INT32_MIN is ruled out first because it cannot be negated.
    const bool ok = n.i >= 0 ? n.i < h.polyCount : (n.i != INT32_MIN && i + static_cast<std::int64_t>(-n.i) <= h.bvNodeCount);
    if (!ok) return "search tree node " + std::to_string(i) + " points outside the tree";
  }
  return {};
}

// A cursor over the image. A read or take that does not fit leaves the offset where it was, so an
// error can report the place where the missing data should start.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> b) : bytes_(b) {}
  template <class T>
  bool read(T& out) {
    if (bytes_.size() - offset_ < sizeof(T)) return false;
    std::memcpy(&out, bytes_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
    return true;
  }
  const std::uint8_t* take(std::size_t n) {
    // offset_ stays at or below the size, so this subtraction cannot wrap, whereas offset_ + n
    // could for a huge n.
    if (bytes_.size() - offset_ < n) return nullptr;
    // Points into the caller's bytes without copying, so it is valid only as long as they are.
    const std::uint8_t* p = bytes_.data() + offset_;
    offset_ += n;
    return p;
  }
  std::size_t offset() const { return offset_; }
  bool at_end() const { return offset_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Appends the object's bytes as they lie in memory, so T must be trivially copyable and
// Reader::read() must be called with the same types in the same order.
template <class T>
void put(std::vector<std::uint8_t>& out, const T& v) {
  // resize + memcpy rather than insert: optimised builds of GCC 12 see a false overflow in the insert.
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &v, sizeof(T));
}

}  // namespace

// Fewer than two corners give 0, so a failed path has no length.
float NavPath::length() const {
  float total = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const glm::vec3 d = corners[i] - corners[i - 1];
    total += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  return total;
}

// Takes ownership of `built` at once, so the mesh is freed with the Impl even when this returns
// false. A tile added afterwards would have no labels and would be missing from the counts.
bool NavMesh::Impl::finish(dtNavMesh* built) {
  mesh.reset(built);
  query.reset(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kMaxSearchNodes))) return false;

  const dtNavMesh& m = *mesh;
  // One label list per tile slot. Unused slots keep an empty list, which is how tile_count() tells
  // them apart.
  islands.assign(static_cast<std::size_t>(m.getMaxTiles()), {});
  polygons = 0;
  bool first = true;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    islands[static_cast<std::size_t>(t)].assign(static_cast<std::size_t>(tile->header->polyCount), -1);
    polygons += tile->header->polyCount;
    for (int k = 0; k < 3; ++k) {
      // The first tile sets the box instead of widening it, so whatever bmin and bmax held before
      // has no influence.
      bmin[k] = first ? tile->header->bmin[k] : std::min(bmin[k], tile->header->bmin[k]);
      bmax[k] = first ? tile->header->bmax[k] : std::max(bmax[k], tile->header->bmax[k]);
    }
    first = false;
  }

  // Flood fill over polygon links: two points are mutually reachable exactly when they share a label.
  island_total = 0;
  // An explicit stack instead of recursion, so the size of an island does not decide the call
  // depth. A polygon is labelled before it is pushed, so it enters the stack once.
  std::vector<dtPolyRef> stack;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header) continue;
    const dtPolyRef base = m.getPolyRefBase(tile);
    for (int p = 0; p < tile->header->polyCount; ++p) {
      if (islands[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] >= 0) continue;
      // A polygon still at -1 here was not reached from any earlier one, so it starts a new
      // island. Three separate floors get labels 0, 1 and 2, and island_total ends at 3.
      const int label = island_total++;
      islands[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] = label;
      // The polygon index sits in the low bits of a reference, so OR-ing it into the tile's base
      // gives the full reference.
      stack.push_back(base | static_cast<dtPolyRef>(p));
      while (!stack.empty()) {
        const dtPolyRef ref = stack.back();
        stack.pop_back();
        const dtMeshTile* rt = nullptr;
        const dtPoly* rp = nullptr;
        // The lookup without validation is enough because references on the stack come from the
        // mesh's own tiles and links.
        m.getTileAndPolyByRefUnsafe(ref, &rt, &rp);
        for (unsigned l = rp->firstLink; l != DT_NULL_LINK; l = rt->links[l].next) {
          const dtPolyRef next = rt->links[l].ref;
          if (!next) continue;
          int& slot = islands[m.decodePolyIdTile(next)][m.decodePolyIdPoly(next)];
          if (slot < 0) {
            slot = label;
            stack.push_back(next);
          }
        }
      }
    }
  }
  return true;
}

// Returns -1 for a zero or stale reference, which callers must not treat as a label.
int NavMesh::Impl::island_of(dtPolyRef ref) const {
  if (!ref || !mesh->isValidPolyRef(ref)) return -1;
  return islands[mesh->decodePolyIdTile(ref)][mesh->decodePolyIdPoly(ref)];
}

// Returns 0 both when the query fails and when no polygon lies in the box. Detour reports the
// second case as success and leaves `nearest` unwritten, so callers must test the reference before
// they read the point.
dtPolyRef NavMesh::Impl::locate(const float* p, const float* half_extents, float* nearest) const {
  dtPolyRef ref = 0;
  if (dtStatusFailed(query->findNearestPoly(p, half_extents, &filter, &ref, nearest))) return 0;
  return ref;
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, because unique_ptr cannot delete the type that the
// header only declares.
NavMesh::~NavMesh() = default;

std::optional<glm::vec3> NavMesh::nearest_point(glm::vec3 p, glm::vec3 half_extents) const {
  float out[3];
  if (!impl_->locate(ptr(p), ptr(half_extents), out)) return std::nullopt;
  return vec(out);
}

// Finds a corridor of polygons first, then pulls a straight path through it. `path` keeps its
// default `failed` status and no corners until the last step, so each early return reports a
// failure.
NavPath NavMesh::find_path(glm::vec3 from, glm::vec3 to) const {
  NavPath path;
  float start[3];
  float end[3];
  const dtPolyRef start_ref = impl_->locate(ptr(from), ptr(kDefaultSearchExtents), start);
  const dtPolyRef end_ref = impl_->locate(ptr(to), ptr(kDefaultSearchExtents), end);
  if (!start_ref || !end_ref) return path;

  std::vector<dtPolyRef> polys(Impl::kMaxPathPolys);
  int count = 0;
  const dtStatus status = impl_->query->findPath(start_ref, end_ref, start, end, &impl_->filter, polys.data(), &count,
                                                 Impl::kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return path;
  // A corridor longer than the buffer is cut off, so the last polygon is compared with the
  // destination's as well as the partial flag.
  const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(count) - 1] != end_ref;
  if (partial) {
    float clamped[3];
    // The corridor stops short of the destination, so the end moves to the point of the last
    // polygon nearest to it. The final corner then lies on the mesh.
    if (dtStatusFailed(impl_->query->closestPointOnPoly(polys[static_cast<std::size_t>(count) - 1], end, clamped, nullptr))) {
      return path;
    }
    dtVcopy(end, clamped);
  }
  // Three floats per corner, while corner_count and kMaxCorners count points.
  std::vector<float> corners(3 * Impl::kMaxCorners);
  int corner_count = 0;
  if (dtStatusFailed(impl_->query->findStraightPath(start, end, polys.data(), count, corners.data(), nullptr, nullptr,
                                                    &corner_count, Impl::kMaxCorners))) {
    return path;
  }
  path.corners.reserve(static_cast<std::size_t>(corner_count));
  for (int i = 0; i < corner_count; ++i) path.corners.push_back(vec(&corners[3 * static_cast<std::size_t>(i)]));
  path.status = partial ? NavPathStatus::partial : NavPathStatus::complete;
  return path;
}

// A start off the mesh or a failed walk is reported as a hit at fraction 0 with no normal, so a
// caller that looks only at `hit` sees the way as blocked. The walk begins at the matched point,
// and the fraction is measured from there.
NavRaycastHit NavMesh::raycast(glm::vec3 from, glm::vec3 to) const {
  NavRaycastHit result;
  float start[3];
  const dtPolyRef start_ref = impl_->locate(ptr(from), ptr(kDefaultSearchExtents), start);
  if (!start_ref) {
    result.hit = true;
    result.fraction = 0.0f;
    result.position = from;
    return result;
  }
  constexpr int kMaxVisited = 256;
  dtPolyRef visited[kMaxVisited];
  dtRaycastHit hit{};
  hit.path = visited;
  hit.maxPath = kMaxVisited;
  if (dtStatusFailed(impl_->query->raycast(start_ref, start, ptr(to), &impl_->filter, 0, &hit))) {
    result.hit = true;
    result.fraction = 0.0f;
    result.position = vec(start);
    return result;
  }
  // Detour sets t to FLT_MAX when the walk reaches its end, so a value up to 1 means a wall.
  result.hit = hit.t <= 1.0f;
  result.fraction = result.hit ? hit.t : 1.0f;
  const glm::vec3 s = vec(start);
  // From (0, 0, 0) to (10, 0, 0) with a fraction of 0.4 this gives (4, 0, 0).
  glm::vec3 at = s + (to - s) * result.fraction;
  // The interpolated point has the height of the straight line, not of the floor. Projecting it
  // onto the last visited polygon puts it on the surface; if that fails, the interpolated point
  // stands.
  if (hit.pathCount > 0) {
    float on[3];
    if (dtStatusSucceed(impl_->query->closestPointOnPoly(visited[hit.pathCount - 1], ptr(at), on, nullptr))) at = vec(on);
  }
  result.position = at;
  if (result.hit) result.normal = vec(hit.hitNormal);
  return result;
}

// Does the matching half of raycast() once. The polygon reference belongs to this mesh, so a Start
// must not be passed to another one.
NavMesh::Start NavMesh::locate_start(glm::vec3 from) const {
  Start start;
  float on[3];
  if (const dtPolyRef ref = impl_->locate(ptr(from), ptr(kDefaultSearchExtents), on)) {
    start.polygon = ref;
    start.on = vec(on);
  }
  return start;
}

// Must give the same answer as raycast().hit, so an unmatched start and a failed walk both count
// as leaving, and the threshold on t is the same. A change to one has to be made in the other.
bool NavMesh::leaves_mesh(const Start& from, glm::vec3 to) const {
  if (!from.polygon) return true;
  constexpr int kMaxVisited = 256;  // as raycast: the walk's length limit is part of its answer
  dtPolyRef visited[kMaxVisited];
  dtRaycastHit hit{};
  hit.path = visited;
  hit.maxPath = kMaxVisited;
  if (dtStatusFailed(impl_->query->raycast(static_cast<dtPolyRef>(from.polygon), ptr(from.on), ptr(to),
                                           &impl_->filter, 0, &hit)))
    return true;
  return hit.t <= 1.0f;
}

bool NavMesh::is_reachable(glm::vec3 from, glm::vec3 to) const {
  float a[3];
  float b[3];
  const int ia = impl_->island_of(impl_->locate(ptr(from), ptr(kDefaultSearchExtents), a));
  const int ib = impl_->island_of(impl_->locate(ptr(to), ptr(kDefaultSearchExtents), b));
  // Points that match no polygon both have island -1, so without the first test two points off the
  // mesh would count as connected.
  return ia >= 0 && ia == ib;
}

int NavMesh::tile_count() const {
  int n = 0;
  for (const auto& t : impl_->islands) n += t.empty() ? 0 : 1;
  return n;
}
int NavMesh::polygon_count() const { return impl_->polygons; }
int NavMesh::island_count() const { return impl_->island_total; }
glm::vec3 NavMesh::bounds_min() const { return vec(impl_->bmin); }
glm::vec3 NavMesh::bounds_max() const { return vec(impl_->bmax); }

// Layout: magic at byte 0, version at 4, key at 8, mesh parameters at 16, then the tile count and
// the tile records. Each record is a size, a digest and the tile's bytes. deserialize() has to
// change along with it.
std::vector<std::uint8_t> NavMesh::serialize(std::uint64_t key) const {
  const dtNavMesh& m = *impl_->mesh;
  const dtNavMeshParams* params = m.getParams();
  std::vector<std::uint8_t> out;
  put(out, kImageMagic);
  put(out, kImageVersion);
  put(out, key);
  put(out, *params);
  // The count precedes the records, so the tiles are walked twice. Both loops must skip the same
  // tiles, or the count would not match what follows and the image would be refused.
  std::uint32_t tiles = 0;
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (tile && tile->header && tile->dataSize > 0) ++tiles;
  }
  put(out, tiles);
  for (int t = 0; t < m.getMaxTiles(); ++t) {
    const dtMeshTile* tile = m.getTile(t);
    if (!tile || !tile->header || tile->dataSize <= 0) continue;
    nav_detail::Fnv1a h;
    h.bytes(tile->data, static_cast<std::size_t>(tile->dataSize));
    put(out, static_cast<std::uint32_t>(tile->dataSize));
    put(out, h.digest());
    out.insert(out.end(), tile->data, tile->data + tile->dataSize);
  }
  return out;
}

// Returns either a mesh or an error text. The tile data is copied, so the mesh does not need
// `bytes` afterwards.
NavMeshLoad NavMesh::deserialize(std::span<const std::uint8_t> bytes, std::string_view source,
                                 std::optional<std::uint64_t> expected_key) {
  NavMeshLoad load;
  Reader r(bytes);
  // Moves `load` out, so its result has to be returned straight away.
  const auto fail = [&](const std::string& what, std::size_t at) {
    load.error = std::string(source) + ": byte " + std::to_string(at) + ": " + what;
    return std::move(load);
  };
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  std::uint64_t key = 0;
  dtNavMeshParams params{};
  std::uint32_t tiles = 0;
  if (!r.read(magic) || magic != kImageMagic) return fail("not a navmesh image", 0);
  if (!r.read(version) || version != kImageVersion) return fail("unsupported image version", 4);
  if (!r.read(key)) return fail("truncated header", r.offset());
  if (expected_key && key != *expected_key) return fail("image was built from other geometry", 8);
  const std::size_t params_at = r.offset();
  if (!r.read(params) || !r.read(tiles)) return fail("truncated header", r.offset());
  // Tiles narrower than a tenth of a metre (16 cells of 6 mm) no build of ours makes, and a query box spans
  // (box / tile width)^2 tile slots that Detour visits one by one: a crafted width of 1e-30 turns one
  // nearest-point query into a hang. Coordinates past a thousand kilometres are no mall.
  constexpr float kMinTileSide = 0.1f, kMaxTileSide = 1e5f, kMaxCoordinate = 1e6f;
  // Written as !(x <= limit) because any comparison with NaN is false: this form refuses NaN,
  // while x > limit would let it through.
  if (!(std::fabs(params.orig[0]) <= kMaxCoordinate) || !(std::fabs(params.orig[1]) <= kMaxCoordinate) ||
      !(std::fabs(params.orig[2]) <= kMaxCoordinate) || !(params.tileWidth >= kMinTileSide) ||
      !(params.tileHeight >= kMinTileSide) || !(params.tileWidth <= kMaxTileSide) ||
      !(params.tileHeight <= kMaxTileSide) || params.maxTiles < 1 || params.maxPolys < 1 ||
      params.maxTiles > (1 << 20) || tiles > static_cast<std::uint32_t>(params.maxTiles)) {
    return fail("bad mesh parameters", params_at);
  }
  // A polygon id holds the tile index, the polygon index and at least ten bits of salt in 32 bits. Detour
  // works out the salt's share in unsigned arithmetic, so parameters that leave none wrap around and are
  // accepted, and then ids of different polygons collide.
  const auto bits = [](std::uint32_t n) { return static_cast<int>(std::bit_width(std::bit_ceil(n)) - 1); };
  // Each count is rounded up to a power of two and its exponent taken. 100 tiles need 7 bits
  // (128), which leaves 15 for polygons, up to 32768 per tile; 22 of the 32 bits are then used.
  if (bits(static_cast<std::uint32_t>(params.maxTiles)) + bits(static_cast<std::uint32_t>(params.maxPolys)) >
      22)
    return fail("bad mesh parameters (too many tiles and polygons for a polygon id)", params_at);
  // Owned from the start, so each failure return below frees the mesh along with the tiles already
  // added.
  std::unique_ptr<dtNavMesh, Impl::FreeMesh> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) return fail("mesh parameters rejected", params_at);

  for (std::uint32_t t = 0; t < tiles; ++t) {
    // Taken before the record is read, so every error about a tile names the byte where its record
    // starts.
    const std::size_t at = r.offset();
    std::uint32_t size = 0;
    std::uint64_t digest = 0;
    if (!r.read(size) || !r.read(digest)) return fail("truncated tile " + std::to_string(t), at);
    const std::uint8_t* data = r.take(size);
    if (!data) return fail("truncated tile " + std::to_string(t), at);
    nav_detail::Fnv1a h;
    h.bytes(data, size);
    if (h.digest() != digest) return fail("tile " + std::to_string(t) + " is damaged (checksum)", at);
    if (const std::string why = check_tile(data, size, params.maxPolys); !why.empty()) {
      return fail("tile " + std::to_string(t) + ": " + why, at);
    }
    // Detour writes links into the tile and, with DT_TILE_FREE_DATA, releases it with dtFree, so
    // it gets its own block from dtAlloc rather than a pointer into `bytes`.
    auto* copy = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!copy) return fail("out of memory", at);
    std::memcpy(copy, data, size);
    if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(size), DT_TILE_FREE_DATA, 0, nullptr))) {
      // addTile() takes the block over only when it succeeds, so after a failure it is still ours
      // to free.
      dtFree(copy);
      return fail("tile " + std::to_string(t) + " does not fit the mesh", at);
    }
  }
  if (!r.at_end()) return fail("unexpected data after the last tile", r.offset());

  auto impl = std::make_unique<Impl>();
  if (!impl->finish(mesh.release())) return fail("cannot set up queries", 0);
  load.mesh = NavMeshAccess::create(std::move(impl));
  return load;
}

}  // namespace engine

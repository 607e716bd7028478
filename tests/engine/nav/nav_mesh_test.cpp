/*
 * Checks the navmesh from build to stored file: geometry goes through NavMeshBuilder, the
 * resulting mesh is queried for points, walks and paths, then written to an image, read back, and
 * cached on disk. The query tests share one prebuilt mesh of a walled floor and an island, and
 * their expected numbers follow from its measures. The image tests patch bytes at known offsets
 * and renew the tile checksum where the damage has to get past it. The cache tests build
 * repeatedly into one directory per test, so the order of their builds matters: the first fills
 * what later ones find.
 */
#include "engine/nav/nav_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <iterator>
#include <vector>

#include "engine/nav/nav_mesh_builder.h"
#include "nav_test_geometry.h"
#include "tests/support/scratch_dir.h"

namespace {

using engine::NavGeometry;
using engine::NavMesh;
using engine::NavMeshBuilder;
using engine::NavMeshSettings;
using engine::NavPathStatus;
using nav_test::kIdentity;

// Leaves height out, since the mesh surface may sit a little off the floor; the nearest-point test
// allows it 0.15 m.
float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The tests only query the mesh, so one build serves the whole suite. release() takes it out of
// its unique_ptr, which leaves TearDownTestSuite to delete it.
class WalledFloor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { mesh_ = nav_test::build(nav_test::walled_floor_with_island()).release(); }
  static void TearDownTestSuite() {
    delete mesh_;
    mesh_ = nullptr;
  }
  static NavMesh* mesh_;
};
NavMesh* WalledFloor::mesh_ = nullptr;

TEST_F(WalledFloor, NearestPointSnapsToTheFloorAndNothingFarAway) {
  // A point 1.5 m above the floor is within the default search reach and snaps down. The two
  // misses are 20 m up, and at x = 25, which is 10 m past the first floor's edge at 15 and 15 m
  // short of the island's at 40.
  const auto on = mesh_->nearest_point({3, 1.5f, 4});
  ASSERT_TRUE(on);
  EXPECT_NEAR(on->x, 3, 0.01);
  EXPECT_NEAR(on->y, 0, 0.15);
  EXPECT_NEAR(on->z, 4, 0.01);
  EXPECT_FALSE(mesh_->nearest_point({3, 20, 4}));
  EXPECT_FALSE(mesh_->nearest_point({25, 0, 0}));
}

TEST_F(WalledFloor, ObstacleIsCutOutWithTheAgentRadiusAroundIt) {
  // The wall occupies |x| <= 0.5; the agent radius (0.5) keeps the walkable edge at |x| >= 1.
  const auto snapped = mesh_->nearest_point({0.1f, 0, 2});
  ASSERT_TRUE(snapped);
  EXPECT_GE(std::abs(snapped->x), 0.95f);
  // The ray stops at the walkable edge x = -1, not at the wall's face at -0.5, and the normal
  // points back along -x towards the start.
  const engine::NavRaycastHit hit = mesh_->raycast({-5, 0, 2}, {5, 0, 2});
  EXPECT_TRUE(hit.hit);
  EXPECT_NEAR(hit.position.x, -1.0, 0.15);
  EXPECT_LT(hit.normal.x, -0.9);
  // z = 12.5 runs through the gap: the margin around the wall ends at 10.5 and the one along the
  // floor's edge starts at 14.5. An unobstructed ray reports its target as the position, here x =
  // 5.
  const engine::NavRaycastHit clear = mesh_->raycast({-5, 0, 12.5f}, {5, 0, 12.5f});
  EXPECT_FALSE(clear.hit);
  EXPECT_NEAR(clear.position.x, 5, 0.01);
}

// The floor probe answers what the full walk answers: through the wall, along open floor, off the mesh at
// either end, from a start far off the mesh, and one start shared by several walks.
TEST_F(WalledFloor, LeavesMeshAgreesWithTheWalk) {
  const std::vector<std::pair<glm::vec3, glm::vec3>> walks = {
      {{-5, 0, 2}, {5, 0, 2}},    {{-5, 0, 12.5f}, {5, 0, 12.5f}}, {{-5, 0, 2}, {-5, 0, 8}},
      {{-5, 0, 2}, {-30, 0, 2}},  {{25, 0, 0}, {5, 0, 0}},         {{3, 20, 4}, {3, 0, 4}},
      {{-3, 0, -3}, {-3, 0, -3}}, {{-8, 0, 0}, {8, 0, 0}},
  };
  for (const auto& [from, to] : walks) {
    // The start is located once and used for two targets, so the second answer must not depend on
    // the first. Only agreement with raycast() is checked, which is why starts off the mesh need
    // no expected value of their own.
    const NavMesh::Start start = mesh_->locate_start(from);
    EXPECT_EQ(mesh_->leaves_mesh(start, to), mesh_->raycast(from, to).hit)
        << from.x << " " << from.y << " " << from.z << " -> " << to.x << " " << to.y << " " << to.z;
    EXPECT_EQ(mesh_->leaves_mesh(start, from + glm::vec3(1, 0, 1)),
              mesh_->raycast(from, from + glm::vec3(1, 0, 1)).hit);
  }
}

TEST_F(WalledFloor, PathGoesAroundTheWall) {
  const engine::NavPath path = mesh_->find_path({-8, 0, 0}, {8, 0, 0});
  ASSERT_EQ(path.status, NavPathStatus::complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(flat_distance(path.corners.front(), {-8, 0, 0}), 0, 0.01);
  EXPECT_NEAR(flat_distance(path.corners.back(), {8, 0, 0}), 0, 0.01);
  // Around the 10 m half wall: at least the two legs to its end, much longer than the 16 m straight line.
  EXPECT_GT(path.length(), 2 * std::sqrt(8.0f * 8.0f + 10.5f * 10.5f) - 0.5f);
  // The first and last corners are the end points at z = 0 and are left out. The size check above
  // guarantees at least one corner in between.
  for (std::size_t i = 1; i + 1 < path.corners.size(); ++i) {
    EXPECT_GE(std::abs(path.corners[i].z), 10.0f) << "corner " << i << " cuts through the wall";
  }
}

TEST_F(WalledFloor, IslandIsUnreachableAndReportedAsPartial) {
  EXPECT_TRUE(mesh_->is_reachable({-8, 0, 0}, {8, 0, 0}));
  EXPECT_FALSE(mesh_->is_reachable({-8, 0, 0}, {45, 0, 0}));
  EXPECT_FALSE(mesh_->is_reachable({-8, 0, 0}, {100, 0, 0}));  // off the mesh entirely
  // The wall does not split the first floor, because the 5 m gaps join its halves; the second
  // island is the separate floor at x = 45.
  EXPECT_EQ(mesh_->island_count(), 2);
  // A goal on another island still gives a usable path to the closest reachable place, while a
  // goal with no mesh near it gives failed. Callers have to tell the two apart by status.
  const engine::NavPath path = mesh_->find_path({-8, 0, 0}, {45, 0, 0});
  EXPECT_EQ(path.status, NavPathStatus::partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_LT(path.corners.back().x, 15.0f);  // ends on the near floor's edge, closest to the island
  EXPECT_GT(path.corners.back().x, 13.0f);
  EXPECT_EQ(mesh_->find_path({-8, 0, 0}, {100, 0, 0}).status, NavPathStatus::failed);
}

TEST(NavMeshBuild, TopOfAHighBoxIsAnIslandAndALowStepIsClimbable) {
  NavGeometry g = nav_test::open_floor(20);
  g.add_box(kIdentity, {-5, 0.5f, 0}, {4, 1.0f, 4});  // 1 m: too high to step on
  g.add_box(kIdentity, {5, 0.15f, 0}, {4, 0.3f, 4});  // 0.3 m: under the 0.4 m climb
  const auto mesh = nav_test::build(g);
  // The small search extents keep the floor, more than a metre below, out of reach, so a result
  // can only be the top of the box.
  const auto high = mesh->nearest_point({-5, 1.2f, 0}, {0.5f, 0.3f, 0.5f});
  ASSERT_TRUE(high);
  EXPECT_NEAR(high->y, 1.0, 0.15);
  EXPECT_FALSE(mesh->is_reachable({0, 0, 8}, {-5, 1, 0}));
  EXPECT_TRUE(mesh->is_reachable({0, 0, 8}, {5, 0.3f, 0}));
}

TEST(NavMeshBuild, EitherTriangleWindingIsWalkable) {
  NavGeometry g;
  // In this order the triangle normals point to -y. A slope test that took the normal as given
  // would reject the square and leave no mesh to query.
  g.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  g.indices = {0, 1, 2, 0, 2, 3};  // facing down
  const auto mesh = nav_test::build(g);
  EXPECT_TRUE(mesh->nearest_point({5, 0, 5}, {0.1f, 0.5f, 0.1f}));
}

TEST(NavMeshBuild, BadInputIsRefusedWithTheFaultNamed) {
  // Pairs an input with a fragment the error has to contain; name only labels a failure. Rows with
  // bad geometry use default settings and rows with bad settings use the open floor, so one thing
  // is wrong at a time.
  struct Case {
    const char* name;
    NavGeometry geometry;
    NavMeshSettings settings;
    const char* expected;
  };
  NavGeometry nan_vertex = nav_test::open_floor();
  nan_vertex.vertices[2].y = std::nanf("");
  NavGeometry bad_index = nav_test::open_floor();
  // Index 4 now points past the last vertex; the message has to give both the position in the list
  // and the value found there.
  bad_index.indices[4] = 99;
  NavGeometry ragged = nav_test::open_floor();
  ragged.indices.pop_back();
  NavGeometry flat_obstacle = nav_test::open_floor();
  flat_obstacle.add_obstacle_box(kIdentity, {0, 0, 0}, {1, 0, 1});
  NavGeometry wall_only;
  wall_only.add_box(kIdentity, {0, 5, 0}, {0.2f, 10, 10});  // steep sides, top too narrow for an agent
  NavMeshSettings zero_cell;
  zero_cell.cell_size = 0;
  NavMeshSettings steep;
  steep.agent_max_slope = 90;
  NavMeshSettings tiny_tiles;
  tiny_tiles.tile_size = 4;
  const Case cases[] = {
      {"nan vertex", nan_vertex, {}, "vertex 2 is not finite"},
      {"index past end", bad_index, {}, "index 4 (99)"},
      {"ragged indices", ragged, {}, "not a multiple of 3"},
      {"flat obstacle", flat_obstacle, {}, "obstacle 0"},
      {"empty", NavGeometry{}, {}, "no triangles"},
      {"nothing walkable", wall_only, {}, "no walkable area"},
      {"zero cell", nav_test::open_floor(), zero_cell, "cell_size"},
      {"steep", nav_test::open_floor(), steep, "agent_max_slope"},
      {"tiny tiles", nav_test::open_floor(), tiny_tiles, "tile_size"},
  };
  for (const Case& c : cases) {
    const engine::NavBuildResult r = NavMeshBuilder::build(c.geometry, c.settings);
    EXPECT_FALSE(r.mesh) << c.name;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(NavMeshBuild, ResultDoesNotDependOnTheNumberOfThreads) {
  NavGeometry g = nav_test::walled_floor_with_island();
  NavMeshSettings one;
  one.tile_size = 32;  // many tiles
  one.build_threads = 1;
  // Copied from one, so that the tile size stays the same and the thread count is the sole
  // difference.
  NavMeshSettings four = one;
  four.build_threads = 4;
  const auto a = nav_test::build(g, one);
  const auto b = nav_test::build(g, four);
  // More tiles than the four threads, so the parallel build has real work to put in order. Equal
  // bytes then cover tile order as well as content.
  EXPECT_GT(a->tile_count(), 4);
  EXPECT_EQ(a->serialize(7), b->serialize(7));
}

// --- images and the cache ---

std::uint64_t fnv(const std::uint8_t* p, std::size_t n) {
  // This is 64-bit FNV-1a: xor the byte in, then multiply. It has to match the checksum stored
  // before each tile, or the patched tiles below would be refused as damaged before their contents
  // are looked at.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// Image layout: magic, version, key, mesh parameters (28 bytes), tile count, then per tile: size, checksum, data.
constexpr std::size_t kFirstTile = 4 + 4 + 8 + 28 + 4;

TEST(NavMeshImage, RoundTripKeepsEveryQueryResult) {
  const auto mesh = nav_test::build(nav_test::walled_floor_with_island());
  const std::vector<std::uint8_t> bytes = mesh->serialize(42);
  engine::NavMeshLoad load = NavMesh::deserialize(bytes, "mem", 42);
  ASSERT_TRUE(load.mesh) << load.error;
  EXPECT_EQ(load.mesh->polygon_count(), mesh->polygon_count());
  EXPECT_EQ(load.mesh->island_count(), mesh->island_count());
  EXPECT_EQ(load.mesh->find_path({-8, 0, 0}, {8, 0, 0}).corners, mesh->find_path({-8, 0, 0}, {8, 0, 0}).corners);
  // Writing the loaded mesh again catches a field that was lost on the way but that none of the
  // queries above touch.
  EXPECT_EQ(load.mesh->serialize(42), bytes);
  // An intact image is still refused under another key, so a mesh made from different input is not
  // taken for this one.
  EXPECT_FALSE(NavMesh::deserialize(bytes, "mem", 43).mesh);
}

TEST(NavMeshImage, DamagedImagesAreRefusedWithSourceAndOffset) {
  const auto mesh = nav_test::build(nav_test::open_floor());
  const std::vector<std::uint8_t> good = mesh->serialize(1);
  // The highest byte patched at a fixed offset is 160: 48 bytes up to the first tile, 12 for its
  // size and checksum, 100 for its header.
  ASSERT_GT(good.size(), kFirstTile + 12 + 100);

  std::vector<std::uint8_t> bad_magic = good;
  bad_magic[0] ^= 0xff;
  std::vector<std::uint8_t> flipped = good;
  // Changes one bit of tile data and leaves the stored checksum alone, so the checksum is what has
  // to notice.
  flipped[kFirstTile + 12 + 100] ^= 0x10;
  std::vector<std::uint8_t> extra = good;
  extra.push_back(0);
  // A tile whose checksum matches but whose header claims far more polygons than its bytes hold.
  std::vector<std::uint8_t> forged = good;
  std::uint32_t tile_size = 0;
  // Copied with memcpy because nothing aligns a field inside a byte vector. The size is reused for
  // the second patched tile, which starts from the same image.
  std::memcpy(&tile_size, &forged[kFirstTile], 4);
  std::uint8_t* tile = &forged[kFirstTile + 12];
  const int poly_count_offset = 6 * 4;  // after magic, version, x, y, layer, user id
  const int huge = 60000;
  std::memcpy(tile + poly_count_offset, &huge, 4);
  const std::uint64_t digest = fnv(tile, tile_size);
  std::memcpy(&forged[kFirstTile + 4], &digest, 8);

  // A tile whose checksum matches but whose first detail mesh has no triangles: Detour's nearest-point
  // query would then read through a null triangle.
  std::vector<std::uint8_t> no_triangles = good;
  {
    std::uint8_t* t = &no_triangles[kFirstTile + 12];
    std::int32_t polys = 0, verts = 0, links = 0;
    std::memcpy(&polys, t + 6 * 4, 4);
    std::memcpy(&verts, t + 7 * 4, 4);
    std::memcpy(&links, t + 8 * 4, 4);
    // Header 100 bytes, vertices 12 each, polygons 32, links 12; in a detail mesh the triangle count is
    // byte 9.
    const std::size_t detail = 100 + 12 * static_cast<std::size_t>(verts) +
                               32 * static_cast<std::size_t>(polys) + 12 * static_cast<std::size_t>(links);
    // With 4 vertices, 1 polygon and 4 links, for example, the detail mesh starts at 100 + 48 + 32
    // + 48 = 228 and the byte cleared is 237.
    t[detail + 9] = 0;
    const std::uint64_t d = fnv(t, tile_size);
    std::memcpy(&no_triangles[kFirstTile + 4], &d, 8);
  }

  // Mesh parameters whose polygon ids would leave no bits for the salt (Detour wraps that around and accepts
  // it), and tiles a thousand times narrower than any build makes (a query would visit each slot).
  std::vector<std::uint8_t> huge_max_polys = good;
  // Lies between 2^28 and 2^29, so the polygon part of an id alone would need 29 of its bits.
  const std::int32_t max_polys = 318701568;
  // The mesh parameters start at byte 16, after magic, version and key. The polygon limit is their
  // last field, at 24; the tile width patched below follows the three floats of the origin, at 12.
  std::memcpy(&huge_max_polys[4 + 4 + 8 + 24], &max_polys, 4);
  std::vector<std::uint8_t> tiny_tiles = good;
  const float tile_width = 1e-30f;
  std::memcpy(&tiny_tiles[4 + 4 + 8 + 12], &tile_width, 4);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* expected;
  };
  // The cut at 20 bytes keeps magic, version and key (16 bytes) and ends inside the mesh
  // parameters, while the cut of 5 bytes at the end reaches the tile data.
  const Case cases[] = {
      {"empty detail mesh", no_triangles, "detail mesh 0 has no triangles"},
      {"polygon ids overflow", huge_max_polys, "too many tiles and polygons"},
      {"tiny tiles", tiny_tiles, "bad mesh parameters"},
      {"empty", {}, "byte 0: not a navmesh image"},
      {"bad magic", bad_magic, "byte 0: not a navmesh image"},
      {"header cut", {good.begin(), good.begin() + 20}, "truncated header"},
      {"tile cut", {good.begin(), good.end() - 5}, "truncated tile 0"},
      {"flipped bit", flipped, "damaged (checksum)"},
      {"trailing data", extra, "after the last tile"},
      {"forged counts", forged, "tile 0:"},
  };
  for (const Case& c : cases) {
    const engine::NavMeshLoad load = NavMesh::deserialize(c.bytes, "cache/x.bin");
    EXPECT_FALSE(load.mesh) << c.name;
    // rfind with position 0 matches at the very start or not at all, so the source name and the
    // offset have to lead the message.
    EXPECT_EQ(load.error.rfind("cache/x.bin: byte ", 0), 0u) << c.name << ": " << load.error;
    EXPECT_NE(load.error.find(c.expected), std::string::npos) << c.name << ": " << load.error;
  }
  // Every truncation point is refused cleanly.
  for (std::size_t n = 0; n < good.size(); n += 97) {
    EXPECT_FALSE(NavMesh::deserialize({good.data(), n}, "cut").mesh) << n;
  }
}

class NavMeshCache : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty root, dir_ would become a relative path and the test would write into the
    // working directory.
    ASSERT_FALSE(root_.path().empty());
    // Not made yet inside the scratch root: the code under test makes it.
    dir_ = root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  testsupport::ScratchDir root_{"nav-cache"};
  std::filesystem::path dir_;
};

TEST_F(NavMeshCache, SecondBuildLoadsTheStoredImage) {
  const NavGeometry g = nav_test::walled_floor_with_island();
  const engine::NavBuildResult first = NavMeshBuilder::build(g, {}, {dir_});
  ASSERT_TRUE(first.mesh) << first.error;
  EXPECT_FALSE(first.from_cache);
  // A failed cache write is reported in note and not as an error, so an empty note is part of the
  // proof that the image was stored.
  EXPECT_TRUE(first.note.empty()) << first.note;
  EXPECT_TRUE(std::filesystem::exists(NavMeshBuilder::cache_file(dir_, first.key)));

  const engine::NavBuildResult second = NavMeshBuilder::build(g, {}, {dir_});
  ASSERT_TRUE(second.mesh) << second.error;
  EXPECT_TRUE(second.from_cache);
  EXPECT_EQ(second.mesh->serialize(0), first.mesh->serialize(0));
}

TEST_F(NavMeshCache, OtherGeometryOrSettingsGetTheirOwnImage) {
  const NavGeometry g = nav_test::walled_floor_with_island();
  NavGeometry moved = g;
  moved.obstacles[0].footprint[0].x += 0.5f;
  NavMeshSettings wider;
  wider.agent_radius = 0.8f;
  NavMeshSettings threads;
  threads.build_threads = 3;  // does not change the mesh, so shares the image
  // Builds into the shared directory and returns just the key. Besides giving the key, the first
  // call stores the image that the last check loads.
  const auto key = [&](const NavGeometry& geo, const NavMeshSettings& s) {
    return NavMeshBuilder::build(geo, s, {dir_}).key;
  };
  const std::uint64_t base = key(g, {});
  EXPECT_NE(key(moved, {}), base);
  EXPECT_NE(key(g, wider), base);
  EXPECT_EQ(key(g, threads), base);
  EXPECT_TRUE(NavMeshBuilder::build(g, threads, {dir_}).from_cache);
}

TEST_F(NavMeshCache, DamagedImageIsRebuiltAndReplaced) {
  const NavGeometry g = nav_test::walled_floor_with_island();
  const engine::NavBuildResult first = NavMeshBuilder::build(g, {}, {dir_});
  const std::filesystem::path file = NavMeshBuilder::cache_file(dir_, first.key);
  // Half a file keeps the start of the image, so the loader has to find the damage by length.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);

  const engine::NavBuildResult again = NavMeshBuilder::build(g, {}, {dir_});
  ASSERT_TRUE(again.mesh) << again.error;
  EXPECT_FALSE(again.from_cache);
  EXPECT_NE(again.note.find(file.string()), std::string::npos) << again.note;
  EXPECT_NE(again.note.find("truncated"), std::string::npos) << again.note;
  // A third build that loads from the cache shows that the damaged file was replaced and not
  // merely passed over.
  EXPECT_TRUE(NavMeshBuilder::build(g, {}, {dir_}).from_cache);
}

TEST_F(NavMeshCache, UnwritableCacheStillBuildsAndSaysWhy) {
  std::filesystem::create_directories(dir_);
  // A plain file in the directory's place stops the write even for a user whom permission bits
  // would not hold back. The temporary stream closes at the end of the statement, so the file
  // exists before the build.
  std::ofstream(dir_ / "blocker") << "a file where the cache directory should be";
  const engine::NavBuildResult r = NavMeshBuilder::build(nav_test::open_floor(), {}, {dir_ / "blocker"});
  ASSERT_TRUE(r.mesh) << r.error;
  EXPECT_NE(r.note.find("navmesh cache not written"), std::string::npos) << r.note;
}

}  // namespace

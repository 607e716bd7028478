// Navigation costs on a mall-sized floor: building the navmesh (fresh and from the cache) and stepping
// crowds of walkers, on the bare crowd and through the scene's components in a World frame. Each scene is a
// row of the tables below.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh_box.h"
#include "engine/nav/nav_mesh_builder.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/world.h"
#include "engine/setup/world_builder.h"
#include "tests/support/scratch_dir.h"

namespace {

// 200 m x 150 m floor: shop blocks along both long sides and across the middle, a pillar grid, and
// kiosks set at angles in the aisles. Boxes are placed at `position`, turned by `yaw` about the vertical.
struct MallBox {
  glm::vec3 position;
  float yaw;  // degrees
  glm::vec3 center;
  glm::vec3 size;
  bool carve;
};

std::vector<MallBox> mall_boxes() {
  std::vector<MallBox> boxes;
  boxes.push_back({{0, 0, 0}, 0.0f, {0, 0, 0}, {200, 0, 150}, false});
  for (int i = 0; i < 14; ++i) {
    const float x = -91.0f + 14.0f * static_cast<float>(i);
    boxes.push_back({{x, 2, -66}, 0.0f, {0, 0, 0}, {12, 4, 16}, true});
    boxes.push_back({{x, 2, 66}, 0.0f, {0, 0, 0}, {12, 4, 16}, true});
    if (i % 3 != 1) boxes.push_back({{x, 2, 0}, 0.0f, {0, 0, 0}, {12, 4, 10}, true});
  }
  for (float x = -90; x <= 90; x += 15) {
    for (float z = -45; z <= 45; z += 15) {
      if (z != 0) boxes.push_back({{x, 2, z}, 0.0f, {0, 0, 0}, {1, 4, 1}, true});
    }
  }
  for (int i = 0; i < 24; ++i) {
    const float x = -84.0f + 7.5f * static_cast<float>(i);
    const float z = (i % 2 ? 22.0f : -22.0f) + static_cast<float>(i % 3);
    boxes.push_back({{x, 0, z}, 17.0f * static_cast<float>(i), {0, 0.6f, 0}, {3, 1.2f, 1.5f}, true});
  }
  return boxes;
}

engine::NavGeometry mall_floor() {
  engine::NavGeometry g;
  for (const MallBox& b : mall_boxes()) {
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), b.position), glm::radians(b.yaw),
                                    glm::vec3(0, 1, 0));
    if (b.carve) {
      g.add_obstacle_box(m, b.center, b.size);
    } else {
      g.add_plane(m, b.center, {b.size.x, b.size.z});
    }
  }
  return g;
}

struct BuildScene {
  const char* name;
  int threads;  // 0: one per core (up to 8)
  bool cached;
};
constexpr BuildScene kBuildScenes[] = {
    {"build/mall_floor/1_thread", 1, false},
    {"build/mall_floor/all_threads", 0, false},
    {"build/mall_floor/from_cache", 0, true},
};

void run_build(benchmark::State& state, const BuildScene& scene) {
  const engine::NavGeometry g = mall_floor();
  engine::NavMeshSettings s;
  s.build_threads = scene.threads;
  engine::NavBuildOptions options;
  const testsupport::ScratchDir dir("nav-bench");
  if (scene.cached) {
    options.cache_dir = dir.path();
    if (!engine::NavMeshBuilder::build(g, s, options).mesh) state.SkipWithError("warm-up build failed");
  }
  int polygons = 0;
  for (auto _ : state) {
    engine::NavBuildResult r = engine::NavMeshBuilder::build(g, s, options);
    if (!r.mesh || r.from_cache != scene.cached) {
      state.SkipWithError(r.error.empty() ? "cache not used as expected" : r.error.c_str());
      break;
    }
    polygons = r.mesh->polygon_count();
    benchmark::DoNotOptimize(r.mesh.get());
  }
  state.counters["polygons"] = polygons;
}

struct CrowdScene {
  const char* name;
  int agents;
};
constexpr CrowdScene kCrowdScenes[] = {
    {"crowd/mall_floor/50", 50},
    {"crowd/mall_floor/100", 100},
    {"crowd/mall_floor/200", 200},
    {"crowd/mall_floor/400", 400},
};

class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : s_(seed) {}
  float unit() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / 16777216.0f;
  }

 private:
  std::uint32_t s_;
};

engine::NavMesh& shared_mall_mesh() {
  static const std::unique_ptr<engine::NavMesh> mesh = engine::NavMeshBuilder::build(mall_floor(), {}).mesh;
  return *mesh;
}

glm::vec3 random_point(Lcg& rng) { return {rng.unit() * 190.0f - 95.0f, 0.0f, rng.unit() * 100.0f - 50.0f}; }

// Walkers patrol: each one heads for a random point and is given the next when it gets within a metre.
void run_crowd(benchmark::State& state, const CrowdScene& scene) {
  engine::NavMesh& mesh = shared_mall_mesh();
  engine::NavCrowd crowd(mesh, scene.agents);
  Lcg rng(12345);
  std::vector<engine::NavAgentId> ids;
  engine::NavAgentParams params;
  params.max_speed = 1.5f;
  while (static_cast<int>(ids.size()) < scene.agents) {
    const engine::NavAgentId id = crowd.add_agent(random_point(rng), params);
    if (!id) continue;
    if (crowd.set_destination(id, random_point(rng))) {
      ids.push_back(id);
    } else {
      crowd.remove_agent(id);
    }
  }
  constexpr float kFrame = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) crowd.update(kFrame);  // first paths planned, walkers under way
  using Clock = std::chrono::steady_clock;
  Clock::duration in_update{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    crowd.update(kFrame);
    in_update += Clock::now() - t0;
    for (const engine::NavAgentId id : ids) {
      if (crowd.remaining_distance(id) < 1.0f) crowd.set_destination(id, random_point(rng));
    }
  }
  // The update alone; the benchmark time also holds the patrol's distance reads and new destinations.
  const double us = std::chrono::duration<double, std::micro>(in_update).count() / static_cast<double>(state.iterations());
  state.counters["update_us"] = us;
  state.counters["update_us_per_agent"] = us / scene.agents;
}

// The same patrol through the scene components: NavMeshBox geometry, NavAgent walkers and a whole World
// frame (the NavSystem's update with its transform reads and writes; nothing else runs in this World).
void run_world_crowd(benchmark::State& state, const CrowdScene& scene) {
  engine::World world;
  engine::WorldBuilder().navigation().install(world);
  engine::NavSystem& nav = *world.service<engine::NavSystem>();
  for (const MallBox& b : mall_boxes()) {
    engine::SceneObject& o = world.create_object("Box");
    o.set_position(b.position);
    o.set_rotation(glm::angleAxis(glm::radians(b.yaw), glm::vec3(0, 1, 0)));
    auto& box = o.add_component<engine::NavMeshBox>();
    box.center = b.center;
    box.size = b.size;
    box.carve = b.carve;
  }
  Lcg rng(12345);
  std::vector<engine::NavAgent*> agents;
  for (int i = 0; i < scene.agents; ++i) {
    engine::SceneObject& o = world.create_object("Walker");
    o.set_position(random_point(rng));
    auto& agent = o.add_component<engine::NavAgent>();
    agent.speed = 1.5f;
    agents.push_back(&agent);
  }
  constexpr double kFrame = 1.0 / 60.0;
  world.tick(kFrame);  // builds the mesh and puts the walkers on it
  if (!nav.last_build().built) {
    state.SkipWithError(nav.last_build().error.c_str());
    return;
  }
  int walking = 0;
  for (engine::NavAgent* a : agents) {
    // A walker dropped where the mesh is out of reach stands still; it still costs its share of the update.
    if (a->on_mesh() && a->set_destination(random_point(rng))) ++walking;
  }
  state.counters["walking"] = walking;
  for (int i = 0; i < 120; ++i) world.tick(kFrame);
  using Clock = std::chrono::steady_clock;
  Clock::duration in_frame{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    world.tick(kFrame);
    in_frame += Clock::now() - t0;
    for (engine::NavAgent* a : agents) {
      if (!a->route_pending() && a->remaining_distance() < 1.0f) a->set_destination(random_point(rng));
    }
  }
  const double us = std::chrono::duration<double, std::micro>(in_frame).count() / static_cast<double>(state.iterations());
  state.counters["frame_us"] = us;
  state.counters["frame_us_per_agent"] = us / scene.agents;
}

}  // namespace

int main(int argc, char** argv) {
  for (const BuildScene& s : kBuildScenes) {
    benchmark::RegisterBenchmark(s.name, [&s](benchmark::State& st) { run_build(st, s); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (const CrowdScene& s : kCrowdScenes) {
    benchmark::RegisterBenchmark(s.name, [&s](benchmark::State& st) { run_crowd(st, s); })->Unit(benchmark::kMicrosecond);
  }
  for (const CrowdScene& s : kCrowdScenes) {
    const std::string name = std::string("world_") + s.name;
    benchmark::RegisterBenchmark(name.c_str(), [&s](benchmark::State& st) { run_world_crowd(st, s); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Navigation costs on a mall-sized floor: building the navmesh (fresh and from the cache) and stepping
// crowds of walkers. Each scene is a row of the tables below.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/nav/nav_crowd.h"
#include "engine/nav/nav_mesh_builder.h"

namespace {

// 200 m x 150 m floor: shop blocks along both long sides and across the middle, a pillar grid, and
// kiosks set at angles in the aisles.
engine::NavGeometry mall_floor() {
  const glm::mat4 id(1.0f);
  engine::NavGeometry g;
  g.add_plane(id, {0, 0, 0}, {200, 150});
  for (int i = 0; i < 14; ++i) {
    const float x = -91.0f + 14.0f * static_cast<float>(i);
    g.add_obstacle_box(id, {x, 2, -66}, {12, 4, 16});
    g.add_obstacle_box(id, {x, 2, 66}, {12, 4, 16});
    if (i % 3 != 1) g.add_obstacle_box(id, {x, 2, 0}, {12, 4, 10});
  }
  for (float x = -90; x <= 90; x += 15) {
    for (float z = -45; z <= 45; z += 15) {
      if (z != 0) g.add_obstacle_box(id, {x, 2, z}, {1, 4, 1});
    }
  }
  for (int i = 0; i < 24; ++i) {
    const float x = -84.0f + 7.5f * static_cast<float>(i);
    const float z = (i % 2 ? 22.0f : -22.0f) + static_cast<float>(i % 3);
    const glm::mat4 turn = glm::rotate(glm::translate(id, {x, 0, z}), glm::radians(17.0f * static_cast<float>(i)),
                                       glm::vec3(0, 1, 0));
    g.add_obstacle_box(turn, {0, 0.6f, 0}, {3, 1.2f, 1.5f});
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
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mallcart-nav-bench";
  if (scene.cached) {
    options.cache_dir = dir;
    std::filesystem::remove_all(dir);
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
  if (scene.cached) std::filesystem::remove_all(dir);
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

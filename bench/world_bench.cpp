// Frame cost of the mall world: a 40 m x 200 m corridor with civilians walking waypoint loops (agent mover,
// navigation crowd, animator, reaction triggers) and traffic cars on their path loops (kinematic bodies with
// obstacle sensors), built from the game's own prefabs. Each scene is a row of the table below; the
// counters give the cost of one whole frame and its share per agent.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "app/register_components.h"
#include "engine/nav/nav_agent.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "engine/setup/world_builder.h"
#include "packages/waypoint/path_mover.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kAssets = std::string(MALLCART_SOURCE_DIR) + "/assets";
constexpr double kFrame = 1.0 / 60.0;

struct Crowd {
  const char* name;
  int civilians;
  int cars;
};
constexpr Crowd kCrowds[] = {
    {"corridor/50_civilians/10_cars", 50, 10},   {"corridor/100_civilians/10_cars", 100, 10},
    {"corridor/200_civilians/10_cars", 200, 10}, {"corridor/400_civilians/10_cars", 400, 10},
    {"corridor/200_civilians/20_cars", 200, 20}, {"corridor/200_civilians/40_cars", 200, 40},
};

nlohmann::json loop_path(const std::string& name, float x0, float x1, float z0, float z1) {
  nlohmann::json points = nlohmann::json::array();
  const float corners[4][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}};
  for (int i = 0; i < 4; ++i)
    points.push_back({{"name", "P" + std::to_string(i)}, {"position", {corners[i][0], 0, corners[i][1]}}});
  return {{"name", name}, {"components", {{{"type", "WaypointPath"}, {"loop", true}}}}, {"children", points}};
}

// Civilians walk rectangles on the left 30 m of the corridor, six abreast, one row every 5.2 m; cars drive long
// loops on the right 10 m. The corridor grows with the crowd so that no two civilians share a rectangle: the
// per-civilian figures compare crowds of the same density, not a crowd packed twice as tight.
constexpr float kRowPitch = 5.2f;
float corridor_length(const Crowd& crowd) {
  return std::max(200.0f, static_cast<float>((crowd.civilians + 5) / 6) * kRowPitch + 10.0f);
}

nlohmann::json corridor(const Crowd& crowd) {
  using nlohmann::json;
  const float length = corridor_length(crowd);
  json objects = json::array();
  objects.push_back({{"name", "NavSurface"}, {"components", {{{"type", "NavArea"}, {"voxel_size", 0.3}}}}});
  objects.push_back({{"name", "Floor"},
                     {"position", {0, 0, 0}},
                     {"components",
                      {{{"type", "BoxShape"}, {"size", {40.0f, 1.0f, length}}, {"center", {0, -0.5, 0}}},
                       {{"type", "NavMeshBox"}, {"size", {40.0f, 0.0f, length}}}}}});
  json paths = json::array();
  for (int i = 0; i < crowd.civilians; ++i) {
    const float x = -18.0f + static_cast<float>(i % 6) * 4.5f;
    const float z = -length / 2.0f + 5.0f + static_cast<float>(i / 6) * kRowPitch;
    paths.push_back(loop_path("Walk" + std::to_string(i), x, x + 3.5f, z, z + 4.0f));
    objects.push_back(
        {{"prefab", "prefabs/civilian.json"},
         {"name", "Civilian" + std::to_string(i)},
         {"position", {x, 0, z}},
         {"components", {{{"type", "AgentMover"}, {"path", "Paths/Walk" + std::to_string(i)}}}}});
  }
  for (int i = 0; i < crowd.cars; ++i) {
    const float lane = 12.0f + static_cast<float>(i % 2) * 4.0f;
    const float z = -95.0f + static_cast<float>(i / 2) * 9.0f;
    paths.push_back(loop_path("Road" + std::to_string(i), lane, lane + 2.5f, z, z + 8.0f));
    objects.push_back(
        {{"prefab", "prefabs/traffic_car.json"},
         {"name", "Car" + std::to_string(i)},
         {"position", {lane, 0, z}},
         {"components", {{{"type", "PathMover"}, {"path", "Paths/Road" + std::to_string(i)}}}}});
  }
  objects.push_back({{"name", "Paths"}, {"children", paths}});
  return {{"name", "Corridor"}, {"objects", objects}};
}

void run_corridor(benchmark::State& state, const Crowd& crowd) {
  app::register_all_components();
  const testsupport::ScratchDir scratch("world-bench");
  if (scratch.path().empty()) {
    state.SkipWithError("no scratch directory for the scene file");
    return;
  }
  const std::filesystem::path file = scratch / "corridor.json";
  std::ofstream(file) << corridor(crowd).dump();
  auto data = engine::load_scene(file.string(), kAssets);
  if (!data) {
    state.SkipWithError(data.error().text().c_str());
    return;
  }
  engine::WorldSettings settings;
  settings.asset_root = kAssets;
  engine::World world(settings);
  engine::WorldBuilder().physics().navigation().install(world);
  world.load_scene_now(*data, data->name, 0);
  for (int i = 0; i < 60; ++i) world.tick(kFrame);  // mesh built, walkers and cars under way

  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    world.tick(kFrame);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // A crowd that stands still or cars that never left would make the figures meaningless.
  int walking = 0, driving = 0;
  for (engine::Component* c : world.components()) {
    if (auto* agent = dynamic_cast<engine::NavAgent*>(c)) walking += glm::length(agent->velocity()) > 0.2f;
    if (auto* mover = dynamic_cast<pkg::PathMover*>(c))
      driving += mover->distance_along() > 1.0f || mover->laps() > 0;
  }
  if (walking < crowd.civilians * 3 / 4 || driving < crowd.cars * 3 / 4)
    state.SkipWithError("the crowd is not moving");
  state.counters["walking"] = walking;
  state.counters["driving"] = driving;
  const double frames = static_cast<double>(state.iterations());
  const int agents = crowd.civilians + crowd.cars;
  state.counters["frame_ms"] = seconds / frames * 1e3;
  state.counters["us_per_agent"] = seconds / frames / agents * 1e6;
  state.counters["agents"] = agents;
}

const bool kRegistered = [] {
  for (const Crowd& c : kCrowds)
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& s) {
      run_corridor(s, c);
    })->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();

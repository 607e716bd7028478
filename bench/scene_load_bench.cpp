// Load time of the "GamePlay" scene in a running game: reading the file with its prefabs and building the
// scene, its navmesh included, either built afresh or read from the navmesh cache. Each iteration comes from
// a small menu scene, as a player does, so the cost of tearing the mall down is not counted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/mall/mall_run.h"
#include "engine/nav/nav_system.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "game/core/scene_names.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Load {
  const char* name;
  bool cached;
};
constexpr Load kLoads[] = {{"load/GamePlay/navmesh_built", false}, {"load/GamePlay/navmesh_cached", true}};

engine::Result<engine::SceneData> read(engine::World& world, const std::string& scene) {
  const auto index = world.scene_list().index_of(scene);
  if (!index) return engine::Error{"", "", "no scene " + scene + " in the flow"};
  return engine::load_scene(
      (fs::path(world.settings().asset_root) / world.scene_list().scenes[*index].file).string(),
      world.settings().asset_root);
}

void run_load(benchmark::State& state, const Load& load) {
  auto started = bench::MallRun::start(1, {});
  if (!started) {
    state.SkipWithError(started.error().text().c_str());
    return;
  }
  std::unique_ptr<bench::MallRun> run = std::move(*started);
  engine::World& world = run->world();
  auto* nav = world.service<engine::NavSystem>();
  const testsupport::ScratchDir cache("load-bench");
  nav->set_cache_dir(load.cached ? cache.path() : fs::path());
  auto menu = read(world, std::string(game::scenes::kMainMenu));
  const int menu_index = world.scene_list().index_of(game::scenes::kMainMenu).value_or(-1);
  const int gameplay = world.scene_list().index_of(game::scenes::kGamePlay).value_or(-1);
  auto first = read(world, std::string(game::scenes::kGamePlay));
  if (!menu || !first) {
    state.SkipWithError((menu ? first : menu).error().text().c_str());
    return;
  }
  if (load.cached) world.load_scene_now(*first, std::string(game::scenes::kGamePlay), gameplay);  // writes the cache

  double read_s = 0.0, navmesh_ms = 0.0;
  std::vector<double> loads_ms;
  int polygons = 0;
  for (auto _ : state) {
    world.load_scene_now(*menu, std::string(game::scenes::kMainMenu), menu_index);
    const auto t0 = std::chrono::steady_clock::now();
    auto data = read(world, std::string(game::scenes::kGamePlay));
    const auto t1 = std::chrono::steady_clock::now();
    world.load_scene_now(*data, std::string(game::scenes::kGamePlay), gameplay);
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    loads_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    read_s += std::chrono::duration<double>(t1 - t0).count();
    const engine::NavBuildReport& built = nav->last_build();
    if (world.scene_index() != gameplay || !built.built || built.from_cache != load.cached) {
      state.SkipWithError(!built.built ? "no navmesh was built" : "the navmesh cache was not used as expected");
      break;
    }
    navmesh_ms += built.milliseconds;
    polygons = built.polygons;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = read_s / n * 1e3;
  state.counters["navmesh_ms"] = navmesh_ms / n;
  state.counters["polygons"] = polygons;
  // On a shared machine the median load says more than the mean, which one preempted load drags up.
  if (!loads_ms.empty()) {
    std::nth_element(loads_ms.begin(), loads_ms.begin() + static_cast<std::ptrdiff_t>(loads_ms.size() / 2), loads_ms.end());
    state.counters["median_ms"] = loads_ms[loads_ms.size() / 2];
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const Load& l : kLoads)
    benchmark::RegisterBenchmark(l.name, [&l](benchmark::State& s) { run_load(s, l); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

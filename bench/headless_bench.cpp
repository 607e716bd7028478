// Headless speed of the game: the headless runner (the one `mallcart --headless` uses) with the autopilot
// playing one level from its start to its result dialog, in this process. `speed_ratio` is simulated seconds
// (frames at 60 Hz) per wall-clock second of the run, `game_speed_ratio` game seconds (which stand still
// behind dialogs) per wall-clock second; start-up is not counted. A row with a population plays a copy of the
// level with its walkers and cars brought to those numbers (bench/mall/mall_population.h).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/game_runtime.h"
#include "app/headless_runner.h"
#include "bench/mall/mall_run.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Play {
  const char* name;
  int level;
  bench::PopulationScale population;
};
// 16 shoppers and 2 vans: level 15 as it was when its headless speed was first held to a target.
constexpr Play kPlays[] = {{"autoplay/level_01", 1, {}},
                           {"autoplay/level_08", 8, {}},
                           {"autoplay/level_15", 15, {}},
                           {"autoplay/level_15/16_civilians_2_cars", 15, {1, 1, 16, 2}}};

void run_play(benchmark::State& state, const Play& p) {
  double simulated = 0.0, game = 0.0, wall = 0.0, frames = 0.0;
  for (auto _ : state) {
    const testsupport::ScratchDir dir("headless-bench");
    if (dir.path().empty()) {
      state.SkipWithError("no scratch directory for the data dir");
      break;
    }
    app::RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.exit_on_result = true;
    o.level = p.level;
    o.vehicle = 1;
    o.seconds = 900.0;
    o.data_dir = dir.path().string();
    std::string result;
    {
      app::GameRuntime runtime(o);
      if (auto started = runtime.start(); !started) {
        state.SkipWithError(started.error().text().c_str());
        break;
      }
      if (p.population.multiple()) {
        if (auto copied = bench::repopulate(runtime.world(), p.level, p.population); !copied) {
          state.SkipWithError(copied.error().text().c_str());
          break;
        }
      }
      const auto t0 = std::chrono::steady_clock::now();
      const int code = app::run_headless(runtime);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      state.SetIterationTime(s);
      wall += s;
      simulated += runtime.world().clock().real_time;
      game += runtime.world().clock().time;
      frames += static_cast<double>(runtime.world().clock().frame);
      result = runtime.level_result();
      if (code != 0) state.SkipWithError("the headless run failed");
    }
    // A level that never reached its result dialog was not played through.
    if (result.empty()) {
      state.SkipWithError("the autopilot did not bring the level to a result");
      break;
    }
    state.SetLabel(result);
  }
  state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
  state.counters["game_s"] = game / static_cast<double>(state.iterations());
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["speed_ratio"] = wall > 0.0 ? simulated / wall : 0.0;
  state.counters["game_speed_ratio"] = wall > 0.0 ? game / wall : 0.0;
  state.counters["ms_per_frame"] = frames > 0.0 ? wall / frames * 1e3 : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Play& p : kPlays)
    benchmark::RegisterBenchmark(p.name, [&p](benchmark::State& s) { run_play(s, p); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

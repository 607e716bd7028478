// Write latency of the settings store: every write_int is its own committed transaction (WAL, synchronous
// FULL), so each call waits for the disk. Rows write one key over and over, and the game's keys in turn (what
// a level end does). The store lives in a temporary directory of this process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "game/core/saved_keys.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Writes {
  const char* name;
  std::vector<std::string> keys;
};

std::vector<Writes> rows() {
  using namespace game::keys;
  std::vector<std::string> game_keys = {std::string(kGameEconomy), std::string(kLevelNumber),
                                        std::string(kVehicleNumber), std::string(kUnlockLevels),
                                        std::string(kIsFirstTime)};
  for (auto k : kVehicleUnlockKeys) game_keys.emplace_back(k);
  return {{"write_int/one_key", {std::string(kGameEconomy)}}, {"write_int/game_keys_in_turn", game_keys}};
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

void run_writes(benchmark::State& state, const Writes& w) {
  const testsupport::ScratchDir dir("store-bench");  // outlives the store, which closes first
  if (dir.path().empty()) {
    state.SkipWithError("no scratch directory for the store");
    return;
  }
  std::vector<double> us;
  {
    engine::SettingsStore store;
    if (auto opened = store.open(dir / "settings.db"); !opened) {
      state.SkipWithError(opened.error().text().c_str());
      return;
    }
    std::int32_t value = 0;
    std::size_t next = 0;
    for (auto _ : state) {
      const std::string& key = w.keys[next++ % w.keys.size()];
      const auto t0 = std::chrono::steady_clock::now();
      const bool ok = store.write_int(key, ++value);
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      state.SetIterationTime(s);
      us.push_back(s * 1e6);
      if (!ok) {
        state.SkipWithError("a write failed");
        break;
      }
    }
    // The last value of every key must be the one written, or the figures timed something else.
    if (!us.empty() && store.read_int(w.keys[(next - 1) % w.keys.size()]) != value)
      state.SkipWithError("the last write does not read back");
  }
  state.counters["median_us"] = percentile(us, 0.5);
  state.counters["p99_us"] = percentile(us, 0.99);
  state.counters["writes"] = static_cast<double>(us.size());
}

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<Writes> kRows = rows();
  for (const Writes& w : kRows)
    benchmark::RegisterBenchmark(w.name, [&w](benchmark::State& s) { run_writes(s, w); })
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(400);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

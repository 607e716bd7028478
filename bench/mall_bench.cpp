// Whole-frame cost of the real mall level: the "GamePlay" scene started as the game starts it for a level,
// with the autopilot driving, so behaviours, physics, the crowd and the interface model all tick. Each row is
// a population: the level's own, and more walkers and cars (copies on the originals' own routes). Beside
// every row the same population runs on the bare physics and crowd libraries (bench/mall/raw_mall.h), in
// alternating blocks of frames so load on the machine falls on both alike; `ratio` is game frame / bare frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "bench/mall/mall_run.h"
#include "bench/mall/raw_mall.h"
#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/components_of.h"
#include "engine/scene/world.h"

namespace {

using bench::MallRun;

struct Population {
  const char* name;
  int level;
  bench::PopulationScale scale;
};
// Rows by count are pinned, so they keep their meaning while the shipped crowd grows: 16 shoppers and 2 vans
// are level 15 as it was when the crowd figures were first held to targets, 150 the busy mall.
constexpr Population kPopulations[] = {
    {"mall/level_01/own_population", 1, {1, 1}},
    {"mall/level_15/own_population", 15, {1, 1}},
    {"mall/level_15/16_civilians_2_cars", 15, {1, 1, 16, 2}},
    {"mall/level_15/50_civilians", 15, {1, 1, 50}},
    {"mall/level_15/64_civilians_8_cars", 15, {1, 1, 64, 8}},
    {"mall/level_15/150_civilians", 15, {1, 1, 150}},
    {"mall/level_15/400_civilians", 15, {1, 1, 400}},
};

constexpr int kWarmUpFrames = 300;  // the intro under way, walkers and cars moving
constexpr int kFrames = 600;        // 10 s of play measured per repetition
constexpr int kBlock = 60;          // frames per alternation between the game and the bare libraries
constexpr double kBudget = 1.0 / 60.0;
constexpr double kPairsAgree = 0.01;  // share by which the bare world's pair counts may differ from the game's
constexpr float kMoved = 2.0f;      // [m] a walker or car that went less than this over the run stood still

// Pairs seen over the measured frames, summed frame by frame from the last step of each.
struct PairCount {
  double bounds = 0, triggers = 0, contacts = 0;
  void add(const engine::PhysicsStats& s) {
    bounds += static_cast<double>(s.bounds_pairs);
    triggers += static_cast<double>(s.trigger_pairs);
    contacts += static_cast<double>(s.contact_pairs);
  }
};

// Active figures and how many of them the last frame judged in the drawing camera's sight (posed).
struct SightCount {
  double figures = 0, in_sight = 0;
  void add(engine::World& world) {
    for (const engine::Animator* a : engine::components_of<engine::Animator>(world)) {
      if (!a->loaded() || !a->active_and_enabled()) continue;
      figures += 1;
      in_sight += a->in_sight();
    }
  }
};

// Whether two counts agree within `share` of the larger.
bool agree(double a, double b, double share) { return std::abs(a - b) <= share * std::max(a, b); }

double raw_block(bench::RawMall& raw, int frames, PairCount* pairs = nullptr) {
  double seconds = 0.0;
  for (int i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    raw.frame(MallRun::kFrame);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (pairs) pairs->add(raw.stats());
  }
  return seconds;
}

void run_mall(benchmark::State& state, const Population& p) {
  auto started = MallRun::start(p.level, p.scale);
  if (!started) {
    state.SkipWithError(started.error().text().c_str());
    return;
  }
  std::unique_ptr<MallRun> run = std::move(*started);
  run->warm_up(kWarmUpFrames);
  const bench::RawPopulation population = bench::capture(run->world(), run->walker_targets());
  const auto* physics = run->world().service<engine::PhysicsSystem>();
  const int game_bodies = physics ? static_cast<int>(physics->simulation().body_count()) : 0;
  bench::RawMall raw(population);
  raw_block(raw, kWarmUpFrames);
  bench::Movement movement(run->world());
  const bool playing_before = !run->left_the_level();
  const double autopilot_before = run->autopilot_seconds();

  double game_seconds = 0.0, raw_seconds = 0.0;
  PairCount game_pairs, raw_pairs;
  SightCount sight;
  long frames = 0;
  for (auto _ : state) {
    const double s = run->frame();
    state.SetIterationTime(s);
    game_seconds += s;
    if (physics) game_pairs.add(physics->simulation().stats());
    sight.add(run->world());
    if (++frames % kBlock == 0) {
      movement.sample();
      raw_seconds += raw_block(raw, kBlock, &raw_pairs);
    }
  }
  raw_seconds += raw_block(raw, static_cast<int>(frames % kBlock), &raw_pairs);
  movement.sample();

  // Figures of a level that was not being played, or of a crowd standing still, would say nothing.
  const int civilians = run->civilians(), cars = run->cars();
  if (!playing_before || run->left_the_level()) {
    state.SkipWithError("the level ended or the scene changed while measuring");
  } else if (movement.walkers_moved(kMoved) < movement.walkers_sent() * 3 / 4 ||
             movement.cars_moved(kMoved) < cars * 3 / 4) {
    state.SkipWithError("the crowd is not moving");
  } else if (raw.walkers_moved(kMoved) < raw.walkers_sent() * 3 / 4) {
    state.SkipWithError("the bare crowd is not moving");
  }
  const double n = static_cast<double>(frames);
  const double frame_ms = game_seconds / n * 1e3;
  const double raw_ms = raw_seconds / n * 1e3;
  state.counters["frame_ms"] = frame_ms;
  state.counters["raw_ms"] = raw_ms;
  state.counters["ratio"] = raw_ms > 0.0 ? frame_ms / raw_ms : 0.0;
  state.counters["frame_share"] = frame_ms / (kBudget * 1e3);
  state.counters["us_per_civilian"] = civilians > 0 ? frame_ms * 1e3 / civilians : 0.0;
  state.counters["civilians"] = civilians;
  state.counters["cars"] = cars;
  state.counters["walking"] = movement.walkers_moved(kMoved);
  state.counters["sent"] = movement.walkers_sent();
  state.counters["driving"] = movement.cars_moved(kMoved);
  // The bare world must hold what the game's simulation holds.
  int bodies = 0;
  for (const auto& b : population.bodies) bodies += !b.parts.empty();
  if (bodies != game_bodies) state.SkipWithError("the bare world does not hold the game's bodies");
  state.counters["bodies"] = bodies;
  state.counters["triggers"] = population.count(engine::BodyMotion::static_body, true) +
                               population.count(engine::BodyMotion::kinematic, true);
  state.counters["raw_walkers"] = raw.walkers();
  // Walkers far from the player, walking with the crowd's light work at the end of the run.
  if (auto* nav = run->world().service<engine::NavSystem>(); nav && nav->crowd()) {
    int far = 0;
    for (engine::Component* c : run->world().components())
      if (c->type_name() == engine::NavAgent::kTypeName && c->active_and_enabled())
        far += nav->crowd()->far(static_cast<engine::NavAgent*>(c)->crowd_id());
    state.counters["far_walkers"] = far;
    state.counters["focus_set"] = nav->focus().has_value();
  }
  // The bare world must do the game's collision work: as many candidate pairs, overlapping trigger pairs and
  // touching solid pairs per step, within 1 %.
  const double n_frames = std::max<double>(1.0, static_cast<double>(frames));
  state.counters["bounds_pairs"] = game_pairs.bounds / n_frames;
  state.counters["raw_bounds_pairs"] = raw_pairs.bounds / n_frames;
  state.counters["trigger_pairs"] = game_pairs.triggers / n_frames;
  state.counters["raw_trigger_pairs"] = raw_pairs.triggers / n_frames;
  state.counters["contact_pairs"] = game_pairs.contacts / n_frames;
  state.counters["raw_contact_pairs"] = raw_pairs.contacts / n_frames;
  // Over the run the two crowds drift apart (the game's walkers slow and stop for the cart, its cars halt), so
  // the proof is a snapshot: the bare world built from the game as it stands now, both stepped once from the
  // same poses, must see the same pairs. A counter, not an error, so a mismatch still shows both figures.
  if (physics) {
    bench::RawMall snapshot(bench::capture(run->world(), run->walker_targets()));
    snapshot.step_in_place();
    run->world().service<engine::PhysicsSystem>()->physics_step(run->world(), bench::RawMall::kStep);
    const engine::PhysicsStats g = physics->simulation().stats(), r = snapshot.stats();
    state.counters["check_bounds_pairs"] = static_cast<double>(g.bounds_pairs);
    state.counters["check_raw_bounds_pairs"] = static_cast<double>(r.bounds_pairs);
    state.counters["check_touching_pairs"] = static_cast<double>(g.trigger_pairs + g.contact_pairs);
    state.counters["check_raw_touching_pairs"] = static_cast<double>(r.trigger_pairs + r.contact_pairs);
    state.counters["pairs_agree"] =
        agree(static_cast<double>(g.bounds_pairs), static_cast<double>(r.bounds_pairs), kPairsAgree) &&
        agree(static_cast<double>(g.trigger_pairs + g.contact_pairs),
              static_cast<double>(r.trigger_pairs + r.contact_pairs), kPairsAgree);
  }
  // Figures left out of the camera's sight skip their joints; the share kept is what posing still costs.
  state.counters["in_sight_share"] = sight.figures > 0 ? sight.in_sight / sight.figures : 0.0;
  // The player's side of a headless run, not part of the game's frame: it bounds the headless speed too.
  state.counters["autopilot_ms"] = (run->autopilot_seconds() - autopilot_before) / n * 1e3;
}

const bool kRegistered = [] {
  for (const Population& p : kPopulations)
    benchmark::RegisterBenchmark(p.name, [p](benchmark::State& s) { run_mall(s, p); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kFrames);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();

// Physics step cost in a walled mall hall: a floor, pillars, 20 trigger zones and a crowd of moving bodies
// (boxes and balls) that collide with each other and drive through the zones. Each scene is a row below.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/collision_shape.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"
#include "engine/setup/world_builder.h"

namespace {

// Both layers get the same statics, zones, masses and seeded random sequence, so the gap between
// two rows with equal body counts comes from the scene objects and components on top of
// PhysicsWorld.
enum class Layer { components, simulation };

struct Scene {
  const char* name;
  Layer layer;
  int bodies;
  int triggers;
};
// The names are only labels for the report and the filter. Nothing parses them, so a changed count
// has to be changed in its label too.
constexpr Scene kScenes[] = {
    {"step/components/50_bodies/20_triggers", Layer::components, 50, 20},
    {"step/components/100_bodies/20_triggers", Layer::components, 100, 20},
    {"step/components/200_bodies/20_triggers", Layer::components, 200, 20},
    {"step/simulation/50_bodies/20_triggers", Layer::simulation, 50, 20},
    {"step/simulation/100_bodies/20_triggers", Layer::simulation, 100, 20},
    {"step/simulation/200_bodies/20_triggers", Layer::simulation, 200, 20},
};

constexpr double kStep = 0.02;
constexpr float kHalfHall = 30.0f;  // m

class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : s_(seed) {}
  // The state wraps modulo 2^32. Dropping the low 8 bits removes the weakest ones and leaves 24,
  // which a float holds exactly, so dividing by 2^24 gives a value from 0 up to but not including
  // 1.
  float unit() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<float>(s_ >> 8) / 16777216.0f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }

 private:
  std::uint32_t s_;
};

// What a parking point or a gate does per event: a tag test and a counter.
class ZoneReaction : public engine::Component {
  MALLCART_COMPONENT(ZoneReaction)
 public:
  // Rises on enter and falls on exit, so it is the number of tagged bodies inside as long as those
  // events come in pairs. The bool from has_tag adds 1 or 0.
  int inside = 0;
  long stays = 0;
  void on_sensor_enter(engine::SceneObject& other) override { inside += other.has_tag("VehiclePlayer"); }
  void on_sensor_stay(engine::SceneObject& other) override { stays += other.has_tag("VehiclePlayer"); }
  void on_sensor_exit(engine::SceneObject& other) override { inside -= other.has_tag("VehiclePlayer"); }
};

struct Box {
  glm::vec3 center, size;
};

std::vector<Box> hall_statics() {
  // Sizes are full extents. The floor is 1 thick and centred at -0.5, which puts its top at y = 0
  // where walls, pillars and zones stand.
  std::vector<Box> boxes = {{{0, -0.5f, 0}, {2 * kHalfHall, 1, 2 * kHalfHall}}};
  for (int side = -1; side <= 1; side += 2) {
    // Half the wall's thickness is added to its centre, so the inner face lies exactly at 30.
    boxes.push_back({{side * (kHalfHall + 0.5f), 2, 0}, {1, 4, 2 * kHalfHall}});
    boxes.push_back({{0, 2, side * (kHalfHall + 0.5f)}, {2 * kHalfHall, 4, 1}});
  }
  // Five by five pillars. Steps of 10 are exact in float, so the row at 20 is reached.
  for (float x = -20; x <= 20; x += 10)
    for (float z = -20; z <= 20; z += 10) boxes.push_back({{x, 2, z}, {1, 4, 1}});
  return boxes;
}

std::vector<Box> trigger_zones(int count) {
  std::vector<Box> zones;
  for (int i = 0; i < count; ++i) {
    // Five columns at x = -20 to 20 and four rows at z = -22.5 to 22.5: zone 7 is column 2, row 1,
    // at (0, -7.5). From index 20 on, the places repeat.
    float x = -25.0f + 10.0f * static_cast<float>(i % 5) + 5.0f;
    float z = -22.5f + 15.0f * static_cast<float>(i / 5 % 4);
    zones.push_back({{x, 1, z}, {4, 2, 4}});
  }
  return zones;
}

// Start heights cycle through 0.6, 1.8 and 3.0. Braced initialisers evaluate left to right, so x
// is drawn before z and both layers get identical positions from the same seed.
glm::vec3 start_point(Lcg& rng, int i) {
  return {rng.range(-kHalfHall + 2, kHalfHall - 2), 0.6f + 1.2f * static_cast<float>(i % 3),
          rng.range(-kHalfHall + 2, kHalfHall - 2)};
}
glm::vec3 push(Lcg& rng) { return {rng.range(-6, 6), 0, rng.range(-6, 6)}; }

// The bodies get a new push every second so the hall never settles.
constexpr int kPushEvery = 50;

void run_components(benchmark::State& state, const Scene& scene) {
  engine::World world;
  engine::WorldBuilder().physics().install(world);
  engine::PhysicsSystem& physics = *world.service<engine::PhysicsSystem>();
  for (const Box& b : hall_statics()) {
    engine::SceneObject& o = world.create_object("Static");
    o.set_position(b.center);
    // BoxShape takes the full size, while the simulation layer passes half extents for the same
    // box.
    o.add_component<engine::BoxShape>().size = b.size;
  }
  for (const Box& b : trigger_zones(scene.triggers)) {
    engine::SceneObject& o = world.create_object("Zone");
    o.set_position(b.center);
    auto& c = o.add_component<engine::BoxShape>();
    c.size = b.size;
    c.sensor = true;
    o.add_component<ZoneReaction>();
  }
  Lcg rng(7);
  std::vector<engine::RigidBody*> bodies;
  for (int i = 0; i < scene.bodies; ++i) {
    engine::SceneObject& o = world.create_object("Body");
    // Every fourth body counts in the zones; with 50 bodies that is 13. Their indices are even, so
    // they are all boxes.
    o.set_tag(i % 4 == 0 ? "VehiclePlayer" : "Untagged");
    o.set_position(start_point(rng, i));
    auto& rb = o.add_component<engine::RigidBody>();
    rb.edit_def().mass = 50.0f + 10.0f * static_cast<float>(i % 5);
    if (i % 2)
      o.add_component<engine::SphereShape>().radius = 0.5f;
    else
      o.add_component<engine::BoxShape>().size = {1.2f, 1, 2};
    bodies.push_back(&rb);
  }
  // 60 steps are 1.2 simulated seconds, kept out of the measurement.
  for (int i = 0; i < 60; ++i) physics.physics_step(world, kStep);  // settled on the floor

  using Clock = std::chrono::steady_clock;
  // Summed by hand so that the pushes stay out of us_per_step. The library's own time column
  // covers the whole loop body, pushes included.
  Clock::duration stepping{};
  long steps = 0;
  for (auto _ : state) {
    // The post-increment makes step 0 push as well, then 50, 100 and so on.
    if (steps++ % kPushEvery == 0)
      for (engine::RigidBody* rb : bodies) rb->set_velocity(push(rng));
    Clock::time_point t0 = Clock::now();
    physics.physics_step(world, kStep);
    stepping += Clock::now() - t0;
  }
  double us = std::chrono::duration<double, std::micro>(stepping).count() / static_cast<double>(state.iterations());
  state.counters["us_per_step"] = us;
  state.counters["us_per_body"] = us / scene.bodies;
}

// The library may call this several times while it looks for an iteration count. Each call builds
// a new world from seed 7, so every attempt starts from the same scene.
void run_simulation(benchmark::State& state, const Scene& scene) {
  engine::PhysicsWorld sim;
  auto add_box = [&](const Box& b, bool trigger) {
    engine::BodyDef def;
    def.shapes = {engine::CollisionShapeDef::box(0.5f * b.size)};
    def.position = b.center;
    def.is_sensor = trigger;
    sim.create_body(def);
  };
  for (const Box& b : hall_statics()) add_box(b, false);
  for (const Box& b : trigger_zones(scene.triggers)) add_box(b, true);
  Lcg rng(7);
  std::vector<engine::BodyId> bodies;
  for (int i = 0; i < scene.bodies; ++i) {
    engine::BodyDef def;
    // Half extents here: {0.6, 0.5, 1.0} is the {1.2, 1, 2} box of the component layer.
    def.shapes = {i % 2 ? engine::CollisionShapeDef::sphere(0.5f)
                        : engine::CollisionShapeDef::box({0.6f, 0.5f, 1.0f})};
    def.position = start_point(rng, i);
    def.mass = 50.0f + 10.0f * static_cast<float>(i % 5);
    bodies.push_back(sim.create_body(def).value());
  }
  for (int i = 0; i < 60; ++i) {
    sim.step(kStep);
    // Taken and dropped, so that warm-up events do not end up in the first measured step's count.
    sim.take_events();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration stepping{};
  long steps = 0, events = 0;
  for (auto _ : state) {
    if (steps++ % kPushEvery == 0)
      for (engine::BodyId b : bodies) sim.set_velocity(b, push(rng));
    Clock::time_point t0 = Clock::now();
    sim.step(kStep);
    // Taking the events is inside the timed span, so its cost is part of us_per_step.
    events += static_cast<long>(sim.take_events().size());
    stepping += Clock::now() - t0;
  }
  double us = std::chrono::duration<double, std::micro>(stepping).count() / static_cast<double>(state.iterations());
  state.counters["us_per_step"] = us;
  state.counters["us_per_body"] = us / scene.bodies;
  state.counters["events_per_step"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  for (const Scene& s : kScenes) {
    // Capturing by reference works because s refers to an element of kScenes, which has static
    // storage and still exists when the benchmarks run after this loop.
    benchmark::RegisterBenchmark(s.name, [&s](benchmark::State& st) {
      if (s.layer == Layer::components)
        run_components(st, s);
      else
        run_simulation(st, s);
    })->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows. Anything left over ends the program with 1 before a
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

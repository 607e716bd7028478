// Drawing cost of a mall: the gather pass alone (no GL), and whole window frames (gather, shadow and colour
// passes, interface pass, present) at 1280 x 720 from a chase camera down the main hall. Each scene is a
// row of the table below; "items" counts the renderers, the frame counters give median and p99 frame time.
// Beside each frame row, the same list drawn bare (bench/render_bare.h: grouped once, static buffers, the
// renderer's shaders and passes) gives the floor, and "ratio" the renderer's median over the bare one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop/desktop_front_end.h"
#include "app/desktop/frame_times.h"
#include "bench/render_bare.h"
#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/render/render_gather.h"
#include "engine/render/sunlight.h"
#include "engine/scene/world.h"

namespace {

using engine::ShapeDef;
using Shape = ShapeDef::Shape;

// Deterministic colour variation for props.
glm::vec4 palette(int i) {
  static const glm::vec4 colours[] = {{0.85f, 0.25f, 0.2f, 1}, {0.2f, 0.5f, 0.85f, 1}, {0.95f, 0.8f, 0.2f, 1},
                                      {0.3f, 0.75f, 0.35f, 1}, {0.8f, 0.4f, 0.75f, 1}, {0.95f, 0.55f, 0.2f, 1}};
  return colours[i % 6];
}

// Fills a world with the mall's objects through add(), which keeps the count that items() reports.
// It holds the world by reference, so the world must outlive the builder.
class MallBuilder {
 public:
  explicit MallBuilder(engine::World& world) : world_(world) {}

  // Creates one object with one Model and returns it, so a caller can adjust what the parameters
  // don't cover, as the sign does for its emission. The shape and texture name come in by value
  // and are moved into the component.
  engine::SceneObject& add(const char* name, ShapeDef def, glm::vec3 at, glm::vec4 colour,
                           std::string texture = "solid", glm::vec2 tiling = {1, 1},
                           glm::vec3 euler = {0, 0, 0}) {
    engine::SceneObject& o = world_.create_object(name);
    o.set_position(at);
    o.set_euler_angles(euler);
    engine::Model& model = o.add_component<engine::Model>();
    model.mesh = std::move(def);
    engine::Material& m = model.material;
    m.colour = colour;
    m.texture = std::move(texture);
    m.tiling = tiling;
    ++items_;
    return o;
  }
  static ShapeDef shape(Shape kind, glm::vec3 size = glm::vec3(1), float radius = 0.5f, float height = 1,
                        int segments = 16) {
    ShapeDef d;
    d.shape = kind;
    d.size = size;
    d.radius = radius;
    d.height = height;
    d.segments = segments;
    return d;
  }
  static ShapeDef box(glm::vec3 size) { return shape(Shape::Box, size); }
  static ShapeDef plane(float x, float z) { return shape(Shape::Plane, {x, 1, z}); }
  static ShapeDef cylinder(float r, float h) { return shape(Shape::Cylinder, {}, r, h); }
  // The height of 1 is just the default, passed to reach the segment count: 12 here and for the
  // capsule, against 16 for the cylinder.
  static ShapeDef sphere(float r) { return shape(Shape::Sphere, {}, r, 1, 12); }
  static ShapeDef capsule(float r, float h) { return shape(Shape::Capsule, {}, r, h, 12); }

  // A hall 24 m wide with `shops` shop units of 8 m along each side.
  void build(int shops) {
    // The hall starts at z = 0 and runs towards +z: 20 shops give 160 m, 120 shops 960 m.
    const float length = 8.0f * float(shops);
    const glm::vec4 wall(0.86f, 0.84f, 0.8f, 1), trim(0.35f, 0.35f, 0.38f, 1);
    // A plane is centred on its position, so half the length puts its near edge at z = 0. Tiling
    // of 34 across 68 m and length / 2 along the hall is one unit per 2 m both ways, which keeps
    // the tiles square at each mall size.
    add("Floor", plane(68, length), {0, 0, length / 2}, {0.8f, 0.78f, 0.74f, 1},
        "tiles:4", {34, length / 2});
    // side takes the values -1 and 1; multiplying x by it mirrors the same shop across the middle
    // of the hall.
    for (int side = -1; side <= 1; side += 2) {
      const float s = float(side);
      for (int i = 0; i < shops; ++i) {
        // Middle of the unit: shop 0 covers z = 0 to 8 and has its centre at 4.
        const float z = 8.0f * float(i) + 4.0f;
        add("Back", box({0.3f, 5, 8}), {s * 22, 2.5f, z}, wall);
        // Each shop places only the wall at its near edge, since the next shop's wall closes its
        // far edge. A wall at both ends would put two boxes in the same place.
        add("Side", box({10, 5, 0.3f}), {s * 17, 2.5f, z - 4}, wall);
        // Pillars are 0.6 m wide, so a centre 3.7 m from the middle brings their outer face
        // exactly to the unit's edge at 4 m.
        add("Pillar", box({0.6f, 5, 0.6f}), {s * 12, 2.5f, z - 3.7f}, trim);
        add("Pillar", box({0.6f, 5, 0.6f}), {s * 12, 2.5f, z + 3.7f}, trim);
        // The shop number is part of the texture name, so a mall has as many different sign
        // textures as shops per side, each used by the two facing signs.
        add("Sign", box({0.2f, 1.2f, 6}), {s * 12, 4.3f, z}, {1, 1, 1, 1},
            "sign:SHOP " + std::to_string(i + 1))
            .find_component<engine::Model>()
            ->material.emission = 0.6f;
        // The 0.3 is the only alpha below 1 in the mall.
        add("Glass", box({0.05f, 3.4f, 7}), {s * 12, 1.7f, z}, {0.6f, 0.8f, 0.9f, 0.3f});
        add("Counter", box({1, 1, 3}), {s * 14, 0.5f, z}, palette(i + side));
        for (int shelf = 0; shelf < 3; ++shelf) {
          const float x = s * (16.5f + 1.8f * float(shelf));
          add("Shelf", box({0.5f, 2, 6}), {x, 1, z}, trim);
          // p % 3 picks the height (0.5, 1.1 or 1.7 m) and p / 3 the place along the shelf, four
          // places 1.2 m apart. With its three shelves a shop comes to 46 items, so 20 shops per
          // side make 1840 of the scene's 2083.
          for (int p = 0; p < 12; ++p)
            add("Product", box({0.4f, 0.4f, 0.4f}), {x, 0.5f + 0.6f * float(p % 3), z - 2.4f + 1.2f * float(p / 3)},
                palette(p + shelf + i));
        }
      }
    }
    // A group of eight items every 16 m, so this part grows with the hall: 80 items at 20 shops
    // per side.
    for (float z = 8; z < length; z += 16) {
      for (float x : {-6.0f, 6.0f}) {
        add("Column", cylinder(0.5f, 6), {x, 3, z}, {0.9f, 0.9f, 0.88f, 1});
        add("Planter", box({1.6f, 0.6f, 1.6f}), {x, 0.3f, z + 6}, {0.45f, 0.3f, 0.2f, 1});
        add("Bush", sphere(0.7f), {x, 1.1f, z + 6},
            {0.2f, 0.55f, 0.25f, 1});
        add("Bench", box({0.6f, 0.45f, 2}), {x * 0.6f, 0.22f, z + 3}, {0.55f, 0.35f, 0.2f, 1});
      }
    }
    for (int b = 0; b < 8; ++b)
      add("Bay", plane(3, 5), {-5.25f + 1.5f * float(b % 8), 0.01f, 20 + 6.0f * float(b / 8)},
          {1, 1, 1, 1}, "frame:6");
    // Escalator: a sloped body with steps on top, hazard-striped landing plates.
    for (int e = 0; e < 2; ++e) {
      // Both escalators start halfway down the hall, so their distance from the camera grows with
      // the number of shops.
      const float x = e ? 3.0f : -3.0f, z0 = length * 0.5f;
      ShapeDef body = shape(Shape::Extrusion, {}, 0, 1.2f);
      body.outline = {{0, 0}, {8, 0}, {8, 5}, {0, 0.3f}};  // side profile, extruded across the hall
      add("Escalator", body, {x, 0, z0}, trim, "solid", {1, 1}, {0, 0, 90});
      // Sixteen steps climb 0.3 m for each 0.5 m forward, from height 0.3 at z0 to 4.8 at z0 +
      // 7.5.
      for (int step = 0; step < 16; ++step)
        add("Step", box({1.1f, 0.08f, 0.5f}), {x, 0.3f + 0.3f * float(step), z0 + 0.5f * float(step)},
            {0.6f, 0.6f, 0.62f, 1}, "stripes:8");
      add("Landing", box({1.2f, 0.05f, 1}), {x, 0.03f, z0 - 0.8f}, {0.95f, 0.8f, 0.1f, 1}, "hazard:4");
    }
    // Gate: posts and a striped arm across the hall entrance.
    add("GatePost", box({0.3f, 1.2f, 0.3f}), {-4, 0.6f, 2}, trim);
    add("GateArm", box({7.5f, 0.15f, 0.15f}), {0, 1.1f, 2}, {0.95f, 0.1f, 0.1f, 1}, "hazard:6");
    // Shoppers and carts of simple shapes.
    for (int f = 0; f < 40; ++f) {
      // Rows of ten, x from -9 to 9, at z = 12, 21, 30 and 39. Shoppers and carts don't depend on
      // the shop count, so they weigh the same in each scene.
      const glm::vec3 at(-9.0f + float(f % 10) * 2.0f, 0, 12.0f + float(f / 10) * 9.0f);
      add("Body", capsule(0.25f, 1.5f), at + glm::vec3(0, 0.75f, 0),
          palette(f));
      add("Head", sphere(0.14f), at + glm::vec3(0, 1.62f, 0),
          {0.85f, 0.68f, 0.55f, 1});
    }
    for (int c = 0; c < 6; ++c) {
      const glm::vec3 at(c % 2 ? 2.5f : -2.5f, 0, 10.0f + 12.0f * float(c));
      add("CartBody", box({1.3f, 0.5f, 2.4f}), at + glm::vec3(0, 0.55f, 0), palette(c + 2));
      add("CartSeat", box({1.2f, 0.6f, 0.4f}), at + glm::vec3(0, 1.0f, -0.6f), {0.15f, 0.15f, 0.18f, 1});
      // w % 2 picks the side and w / 2 the end, which gives the four corners. A cylinder stands
      // along y, as the columns do; 90 degrees about z lays it along x like an axle.
      for (int w = 0; w < 4; ++w)
        add("Wheel", cylinder(0.25f, 0.2f), at + glm::vec3(w % 2 ? 0.7f : -0.7f, 0.25f, w / 2 ? 0.8f : -0.8f),
            {0.1f, 0.1f, 0.1f, 1}, "solid", {1, 1}, {0, 0, 90});
    }
    // Sun and camera are created directly in the world, not through add(), so they stay out of the
    // item count.
    engine::SceneObject& sun = world_.create_object("Sun");
    sun.set_euler_angles({55, 35, 0});
    sun.add_component<engine::Sunlight>();
    engine::SceneObject& camera = world_.create_object("ChaseCamera");
    camera.set_position({0, 3.5f, 4});
    camera.look_at({0, 1, 14});
    camera.add_component<engine::Camera>();
  }
  int items() const { return items_; }

 private:
  engine::World& world_;
  int items_ = 0;
};

struct FrameScene {
  const char* name;
  int shops;  // per side of the hall
  bool shadows;
};
constexpr FrameScene kFrameScenes[] = {
    {"frame/mall_20_shops/shadows", 20, true},   {"frame/mall_20_shops/no_shadows", 20, false},
    {"frame/mall_60_shops/shadows", 60, true},   {"frame/mall_60_shops/no_shadows", 60, false},
    {"frame/mall_120_shops/shadows", 120, true},
};

void run_frame(benchmark::State& state, const FrameScene& scene) {
  engine::World world;
  MallBuilder mall(world);
  mall.build(scene.shops);
  // The world is ticked once and then left alone, so the warm-up, the timed frames and the bare
  // list all show the same scene.
  world.tick(1.0 / 60);
  app::DesktopFrontEnd window;
  app::DesktopSettings settings;
  // With vsync on, present() would wait for the display and the times would show its refresh
  // period instead of the drawing cost.
  settings.vsync = false;
  settings.resizable = false;
  settings.renderer.shadows = scene.shadows;
  // A machine that can't open a window gets a skipped row with the reason, and the other rows
  // still run.
  if (auto opened = window.open(1280, 720, "render bench", settings); !opened) {
    state.SkipWithError(opened.error().text().c_str());
    return;
  }
  for (int warm = 0; warm < 5; ++warm) {  // uploads meshes and textures
    window.render(world);
    window.present();
  }
  // MALLCART_RENDER_BENCH_SHOTS=DIR saves one picture per scene, to see what was measured.
  if (const char* dir = std::getenv("MALLCART_RENDER_BENCH_SHOTS")) {
    std::string name = scene.name;
    // Slashes in the scene name would act as directories in the path; the first scene becomes
    // frame_mall_20_shops_shadows.png.
    for (char& c : name) c = c == '/' ? '_' : c;
    window.render(world);
    // Taken before present(), because a swap leaves the back buffer undefined. A failed save is
    // only printed and the measurement goes on.
    if (auto saved = window.screenshot(std::string(dir) + "/" + name + ".png"); !saved)
      std::fprintf(stderr, "%s\n", saved.error().text().c_str());
    window.present();
  }
  // Each frame is kept because the library reports a mean and the counters need percentiles. Over
  // 600 frames, p99 rests on about the six slowest.
  app::FrameTimes times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    window.render(world);
    window.present();
    times.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const engine::FrameStats stats = window.renderer().stats();

  engine::RenderList list;
  const glm::ivec2 size = window.drawable_size();
  // The aspect comes from the drawable size, which on a high-density display can differ from the
  // size asked for. The casts matter: 1280 / 720 in integers would be 1.
  engine::gather_render_list(world, float(size.x) / float(size.y), list);
  app::FrameTimes bare_times;
  {
    bench::BareDraw bare(list, size, window.renderer().settings(), scene.shadows);
    for (int warm = 0; warm < 5; ++warm) {
      bare.draw();
      window.present();
    }
    // Fewer frames than the 600 above are enough, as only the median of the bare times is used.
    for (int frame = 0; frame < 200; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      bare.draw();
      window.present();
      bare_times.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["bare_draws"] = double(bare.draw_calls());
  }
  state.counters["bare_p50_ms"] = bare_times.percentile(0.5) * 1e3;
  // The lower bound keeps the division finite if the bare median is zero. A median of 3 ms over a
  // bare 2 ms gives 1.5.
  state.counters["ratio"] = times.percentile(0.5) / std::max(bare_times.percentile(0.5), 1e-9);
  state.counters["items"] = double(mall.items());
  state.counters["visible"] = double(stats.visible);
  state.counters["draws"] = double(stats.draw_calls);
  state.counters["p50_ms"] = times.percentile(0.5) * 1e3;
  state.counters["p99_ms"] = times.percentile(0.99) * 1e3;
}

struct GatherScene {
  const char* name;
  int shops;
};
constexpr GatherScene kGatherScenes[] = {{"gather/mall_60_shops", 60}, {"gather/mall_120_shops", 120}};

void run_gather(benchmark::State& state, const GatherScene& scene) {
  engine::World world;
  MallBuilder mall(world);
  mall.build(scene.shops);
  world.tick(1.0 / 60);
  engine::RenderList list;
  for (auto _ : state) {
    engine::gather_render_list(world, 16.0f / 9.0f, list);
    benchmark::DoNotOptimize(list.items.data());
  }
  // Here the count is the length of the gathered list, while run_frame reports the number of items
  // the builder added.
  state.counters["items"] = double(list.items.size());
  // The flags turn items per iteration into seconds per item: 5000 items in 100 microseconds give
  // 2e-8, that is 20 ns.
  state.counters["per_item_ns"] =
      benchmark::Counter(double(list.items.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

int register_scenes() {
  // Frames are measured in real time because waiting for the GPU uses little CPU time. The fixed
  // iteration count gives the percentiles of each row the same sample size.
  for (const FrameScene& s : kFrameScenes)
    benchmark::RegisterBenchmark(s.name, run_frame, s)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(600);
  for (const GatherScene& s : kGatherScenes)
    benchmark::RegisterBenchmark(s.name, run_gather, s)->Unit(benchmark::kMicrosecond);
  return 0;
}
// Initialising this constant registers the scenes before main starts, which is why register_scenes
// returns a value at all.
const int registered = register_scenes();

}  // namespace

BENCHMARK_MAIN();

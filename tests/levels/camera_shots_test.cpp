// Every camera shot of every main level (the opening shots, the cut-scenes and the end cut-scene) sees what
// it is there to show: it stands over open floor, not inside or above a building, it looks toward its
// target, and no wall, block or pillar of the mall stands between it and the target.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Vec = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;

json read(const std::string& relative) {
  std::ifstream in(std::string(MALLCART_SOURCE_DIR) + "/assets/" + relative);
  json doc = json::parse(in, nullptr, false);
  EXPECT_FALSE(doc.is_discarded()) << relative;
  return doc;
}

Vec vec(const json& j, Vec fallback = {0, 0, 0}) {
  if (!j.is_array() || j.size() != 3) return fallback;
  return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
}

struct Box {
  std::string name;
  Vec lo, hi;
};

// Solid shapes of the mall's static part as boxes in world space (its objects turn only by quarter turns
// about y, and the mall itself stands at the origin).
std::vector<Box> mall_solids(const json& scene) {
  std::vector<Box> out;
  for (const json& root : scene["objects"]) {
    if (root.value("name", "") != "Mall") continue;
    for (const json& o : root["children"]) {
      const Vec at = vec(o.value("position", json()));
      const double yaw = vec(o.value("rotation", json()))[1];
      const bool quarter = std::fmod(std::abs(yaw) + 1e-6, 180.0) > 45.0;
      for (const json& c : o.value("components", json::array())) {
        const std::string type = c.value("type", "");
        if (c.value("sensor", false)) continue;
        Vec half{}, centre = vec(c.value("center", json()));
        if (type == "BoxShape") {
          const Vec size = vec(c["size"]);
          half = {size[0] / 2, size[1] / 2, size[2] / 2};
        } else if (type == "CapsuleShape") {
          // A capsule is at least as tall as it is wide; what hides the view is the drawn round obstacle
          // (a low fountain is a short cylinder in a tall capsule).
          const double r = c.value("radius", 0.5);
          double h = c.value("height", 2.0);
          if (auto kids = o.find("children"); kids != o.end())
            for (const json& k : *kids)
              for (const json& m : k.value("components", json::array()))
                if (m.value("type", "") == "Model" && m["mesh"].value("shape", "") == "Cylinder")
                  h = std::min(h, m["mesh"].value("height", h));
          half = {r, h / 2, r};
          centre = {centre[0], h / 2, centre[2]};
        } else {
          continue;
        }
        if (quarter) std::swap(half[0], half[2]);
        if (quarter) std::swap(centre[0], centre[2]);
        Box b{o.value("name", ""), {}, {}};
        for (int i = 0; i < 3; ++i) {
          b.lo[i] = at[i] + centre[i] - half[i];
          b.hi[i] = at[i] + centre[i] + half[i];
        }
        if (b.hi[1] <= 0.05) continue;  // the floor slab
        out.push_back(b);
      }
    }
  }
  return out;
}

bool segment_hits(const Vec& a, const Vec& b, const Box& box) {
  double t0 = 0.0, t1 = 1.0;
  for (int i = 0; i < 3; ++i) {
    const double d = b[i] - a[i];
    if (std::abs(d) < 1e-9) {
      if (a[i] < box.lo[i] || a[i] > box.hi[i]) return false;
      continue;
    }
    double u = (box.lo[i] - a[i]) / d, v = (box.hi[i] - a[i]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// The way a camera object looks: pitch about x (down is positive), then yaw about y; +z is forward.
Vec forward(const json& rotation) {
  const Vec r = vec(rotation);
  const double p = r[0] * kPi / 180.0, y = r[1] * kPi / 180.0;
  return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

const json* child(const json& o, const std::string& name) {
  auto children = o.find("children");
  if (children == o.end() || !children->is_array()) return nullptr;
  for (const json& c : *children)
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

TEST(CameraShots, EveryShotOfEveryLevelSeesItsTarget) {
  const json scene = read("scenes/main/gameplay.json");
  const std::vector<Box> solids = mall_solids(scene);
  ASSERT_GT(solids.size(), 10u) << "the mall's blocks, walls and pillars";
  int shots = 0;
  for (int level = 1; level <= 15; ++level) {
    char file[64];
    std::snprintf(file, sizeof file, "levels/main/level_%02d.json", level);
    const json doc = read(file);
    const json& lv = doc["object"];
    struct Shot {
      const json* camera;
      std::string target;
    };
    std::vector<Shot> list;
    const json* intro = child(lv, "Intro");
    ASSERT_NE(intro, nullptr) << file;
    list.push_back({child(*intro, "Shot1"), "Spawn"});
    list.push_back({child(*intro, "Shot2"), "Objective1"});
    int objectives = 0;
    while (child(lv, "Objective" + std::to_string(objectives + 1))) ++objectives;
    for (int i = 1; i < objectives; ++i)
      list.push_back({child(lv, "Cut" + std::to_string(i)), "Objective" + std::to_string(i)});
    list.push_back({child(lv, "EndCut"), "Objective" + std::to_string(objectives)});
    for (const Shot& s : list) {
      ASSERT_NE(s.camera, nullptr) << file << " " << s.target;
      const json* target_object = child(lv, s.target);
      ASSERT_NE(target_object, nullptr) << file << " " << s.target;
      const std::string what = std::string(file) + " " + s.camera->value("name", "") + " -> " + s.target;
      const Vec eye = vec((*s.camera)["position"]);
      Vec target = vec((*target_object)["position"]);
      target[1] += 0.5;
      // Looks toward the target: within half the shot's 55-degree field of view.
      const Vec f = forward((*s.camera)["rotation"]);
      Vec to{target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
      const double len = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
      ASSERT_GT(len, 1.0) << what;
      const double cosine = (f[0] * to[0] + f[1] * to[1] + f[2] * to[2]) / len;
      EXPECT_GT(cosine, std::cos(27.0 * kPi / 180.0)) << what << ": the target is out of the frame";
      // Stops short of the target itself, which stands on the floor next to the blocks.
      const Vec near_target{target[0] - to[0] / len * 0.5, target[1] - to[1] / len * 0.5,
                            target[2] - to[2] / len * 0.5};
      for (const Box& b : solids) {
        const bool over = eye[0] > b.lo[0] && eye[0] < b.hi[0] && eye[2] > b.lo[2] && eye[2] < b.hi[2];
        EXPECT_FALSE(over) << what << ": the camera stands inside or above " << b.name;
        EXPECT_FALSE(segment_hits(eye, near_target, b)) << what << ": " << b.name << " hides the target";
      }
      ++shots;
    }
  }
  EXPECT_GE(shots, 15 * 4);
}

}  // namespace

/*
 * Changes the walker and car population of a scene by editing its JSON objects, while the loaded
 * world is read for positions and activity and is not changed. The object tree is first flattened
 * into a list of members, then a wanted number is settled for each of them. Patrol copies are made
 * straight away; route copies wait until the members sharing a route are sorted along it, since
 * their spacing depends on the neighbours. Copies are kept by the object path of their original,
 * and a last walk over the tree puts them in, so paths must be built the same way in both walks.
 */
#include "bench/mall/mall_population.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/scene/world.h"
#include "packages/waypoint/waypoint_path.h"

namespace bench {

namespace {

using nlohmann::json;

// Gives the first component of that type, or null when there is none. The pointer leads into
// `object`, so it holds only while that JSON stays alive and unchanged.
const json* component(const json& object, const char* type) {
  if (!object.contains("components")) return nullptr;
  for (const json& c : object["components"])
    if (c.value("type", std::string()) == type) return &c;
  return nullptr;
}

// Accepts a null component, so the result of component() can be passed on without a check. A
// missing key or a value that is not a string also comes back as an empty string.
std::string string_field(const json* c, const char* key) {
  if (!c || !c->contains(key) || !(*c)[key].is_string()) return {};
  return (*c)[key].get<std::string>();
}

// A walker or car of the scene as the file has it.
struct Member {
  // Points into the objects given to collect(), which must outlive the member list.
  const json* node;
  std::string path;         // object path from the scene root
  std::string parent_path;  // empty for a root object
  bool car;
  std::string route;                 // path object it follows (AgentMover / PathMover), if any
  std::vector<std::string> patrol;   // CiviliansPointScript points, if any
  // The mover's own flag. The route counts as closed when this or the path object's flag is set.
  bool loop = true;
};

// Goes depth first and lists a parent before its children, so `out` is in scene order; exact
// counts rely on that when they switch members off. Inactive objects are listed too, because
// activity is judged later from the loaded world.
void collect(const json& objects, const std::string& parent, std::vector<Member>& out) {
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    const std::string path = (parent.empty() ? "" : parent + "/") + o.value("name", std::string());
    const json* mover = component(o, "PathMover");
    const json* walker = component(o, "NavAgent");
    // Tested before the NavAgent, so an object with both counts as a car. A PathMover without a
    // path is no car, as there would be no route to place copies on.
    if (mover && !string_field(mover, "path").empty()) {
      out.push_back({&o, path, parent, true, string_field(mover, "path"), {}, mover->value("loop", true)});
    } else if (walker) {
      Member m{&o, path, parent, false, {}, {}, true};
      const json* agent_mover = component(o, "AgentMover");
      if (const json* points = component(o, "CiviliansPointScript");
          points && points->contains("destinationPoints") && (*points)["destinationPoints"].is_array()) {
        for (const json& p : (*points)["destinationPoints"])
          if (p.is_string()) m.patrol.push_back(p.get<std::string>());
      }
      m.route = string_field(agent_mover, "path");
      if (agent_mover) m.loop = agent_mover->value("loop", true);
      out.push_back(m);  // one standing still too: it counts toward an exact number
    }
    if (o.contains("children") && o["children"].is_array()) collect(o["children"], path, out);
  }
}

// Every string naming `from` or an object below it names the same place below `to` instead.
void rename_references(json& value, const std::string& from, const std::string& to) {
  // The slash keeps names that merely begin alike apart: with `from` "Mall/Ann", "Mall/Ann/Body"
  // is renamed and "Mall/Anna" is left alone.
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s == from || s.starts_with(from + "/")) value = to + s.substr(from.size());
  } else if (value.is_array() || value.is_object()) {
    // For an object this visits the values, so keys are not renamed.
    for (auto& item : value) rename_references(item, from, to);
  }
}

// Where one copy starts, in world space; make_copy() turns the position into the parent's frame.
// An empty patrol leaves the copy with the list it took from its original.
struct Placement {
  glm::vec3 position;
  std::optional<float> yaw;  // degrees about +Y; cars face along their path
  std::vector<std::string> patrol;
};

// Copies the whole node with its children and numbers the name by `k`, so "Shopper" with k = 2
// becomes "ShopperCopy2". Callers count k from 1 for each original, which keeps the copies of one
// original apart.
json make_copy(const Member& m, int k, const Placement& p, const engine::World& world) {
  json copy = *m.node;
  const std::string name = m.node->value("name", std::string()) + "Copy" + std::to_string(k);
  copy["name"] = name;
  const std::string path = (m.parent_path.empty() ? "" : m.parent_path + "/") + name;
  if (copy.contains("components")) rename_references(copy["components"], m.path, path);
  if (copy.contains("children")) rename_references(copy["children"], m.path, path);
  glm::vec3 local = p.position;
  // Scene positions are stored relative to the parent, so the world position goes through the
  // inverse of its matrix. A root object has no parent, and there the world position is already
  // the local one.
  if (const engine::SceneObject* parent = m.parent_path.empty() ? nullptr : world.find(m.parent_path))
    local = glm::vec3(glm::inverse(parent->world_matrix()) * glm::vec4(p.position, 1.0f));
  copy["position"] = {local.x, local.y, local.z};
  if (p.yaw) copy["rotation"] = {0.0f, *p.yaw, 0.0f};
  if (!p.patrol.empty()) {
    for (json& c : copy["components"])
      if (c.value("type", std::string()) == "CiviliansPointScript") c["destinationPoints"] = p.patrol;
  }
  return copy;
}

// Compares the point with one half a metre further on. A step of (0, 0, 0.5) gives 0 degrees and
// one of (0.5, 0, 0) gives 90.
float yaw_along(const pkg::PathShape& shape, float distance) {
  const glm::vec3 d = shape.position_at(distance + 0.5f) - shape.position_at(distance);
  return glm::degrees(std::atan2(d.x, d.z));  // +Z is forward
}

}  // namespace

engine::Result<json> add_copies(const json& objects, const engine::World& loaded, PopulationScale scale,
                                const std::string& switching_on) {
  // Must not grow after collect(): `routes` and `exact` hold pointers to its elements.
  std::vector<Member> members;
  collect(objects, "", members);
  std::map<std::string, std::vector<json>> copies;  // by the path of the original

  // Members on one route, ordered along it: copies fill the stretch up to the next original.
  std::map<std::string, std::vector<const Member*>> routes;
  // For exact counts, how many of each member there are in the end (0: switched off).
  std::map<const Member*, int> exact;
  // Settles `exact` for one kind so that `count` active members remain or result. Inactive members
  // get 1, which leaves them as they are. Returns false when copies are needed but no active
  // member has a route or patrol to put them on.
  auto spread = [&](bool cars, int count) {
    std::vector<const Member*> active, copyable;
    for (const Member& m : members) {
      if (m.car != cars) continue;
      const engine::SceneObject* o = loaded.find(m.path);
      exact[&m] = 1;
      // Objects below the level to be played may have an inactive parent now, so their own flag
      // decides.
      const bool below = !switching_on.empty() && m.path.starts_with(switching_on + "/");
      if (!o || !(o->active_in_tree() || (below && o->active_flag()))) continue;
      active.push_back(&m);
      if (m.car || !m.route.empty() || !m.patrol.empty()) copyable.push_back(&m);
    }
    const int n = static_cast<int>(active.size());
    // With 5 active and a count of 3, the members at places 3 and 4 get 0 and are switched off
    // later.
    if (count <= n) {
      for (int i = count; i < n; ++i) exact[active[static_cast<std::size_t>(i)]] = 0;
      return true;
    }
    const int c = static_cast<int>(copyable.size()), extra = count - n;
    if (c == 0) return false;
    // Each copyable member gets the whole share and the first ones take the remainder. With 6
    // extra over 4 members, the additions are 2, 2, 1 and 1.
    for (int i = 0; i < c; ++i)
      exact[copyable[static_cast<std::size_t>(i)]] += extra / c + (i < extra % c ? 1 : 0);
    return true;
  };
  if ((scale.civilian_count > 0 && !spread(false, scale.civilian_count)) ||
      (scale.car_count > 0 && !spread(true, scale.car_count))) {
    return engine::Error{"", "", "no active walker or car to copy toward the wanted number"};
  }
  // An exact number wins over the multiple. With no exact count for a kind, its members are
  // missing from `exact` and the multiple applies, to inactive ones as well.
  auto wanted_of = [&](const Member& m) {
    const auto it = exact.find(&m);
    return it != exact.end() ? it->second : m.car ? scale.cars : scale.civilians;
  };
  std::set<std::string> switched_off;
  for (const Member& m : members) {
    const int wanted = wanted_of(m);
    if (wanted == 0) switched_off.insert(m.path);
    // A walker without route or patrol stays single even under a multiple, as there is no place to
    // derive for a copy.
    if (wanted <= 1 || (!m.car && m.route.empty() && m.patrol.empty())) continue;
    // A route takes precedence over a patrol when a walker has both.
    if (!m.route.empty()) {
      routes[m.route].push_back(&m);
      continue;
    }
    std::vector<glm::vec3> points;
    for (const std::string& p : m.patrol) {
      const engine::SceneObject* o = loaded.find(p);
      if (!o) {
        return engine::Error{"", m.path, "patrol point " + p + " is not in the loaded scene"};
      }
      points.push_back(o->position());
    }
    // Copy k starts at patrol point k and its list is rotated to match: with points A, B, C, copy
    // 1 stands at B and walks B, C, A. Past the number of points the starts repeat. The patrol is
    // not empty here, so the modulo has a divisor.
    for (int k = 1; k < wanted; ++k) {
      Placement p{points[k % points.size()], std::nullopt, {}};
      for (std::size_t i = 0; i < m.patrol.size(); ++i) p.patrol.push_back(m.patrol[(i + k) % m.patrol.size()]);
      copies[m.path].push_back(make_copy(m, k, p, loaded));
    }
  }
  for (auto& [route, on_route] : routes) {
    const engine::SceneObject* path_object = loaded.find(route);
    const auto* path = path_object ? path_object->find_component<pkg::WaypointPath>() : nullptr;
    if (!path || path->point_count() < 2) {
      return engine::Error{"", on_route.front()->path,
                           "route " + route + " is not a path of two or more points in the loaded scene"};
    }
    // All members of a route share one shape, so the loop flag of the first stands for the group.
    const pkg::PathShape shape(path->points(), path->loop || on_route.front()->loop);
    std::vector<std::pair<float, const Member*>> along;
    for (const Member* m : on_route) {
      const engine::SceneObject* o = loaded.find(m->path);
      if (!o) {
        return engine::Error{"", m->path, "not in the loaded scene"};
      }
      // Originals need not stand exactly on the path; the nearest point on it gives their place in
      // the order.
      along.emplace_back(shape.closest_distance(o->position()), m);
    }
    std::sort(along.begin(), along.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < along.size(); ++i) {
      const auto [start, m] = along[i];
      // The stretch after the last original wraps round on a closed path. With a length of 100 and
      // originals at 20 and 70, it runs from 70 to 120; a lone original gets the full loop. On an
      // open path it ends at the path's end.
      const float next = i + 1 < along.size() ? along[i + 1].first
                         : shape.closed()     ? along[0].first + shape.length()
                                              : shape.length();
      const int wanted = wanted_of(*m);
      // Keeps the original's height instead of the path's, since the path may lie above or below
      // the object's origin. The lookup succeeded in the loop above.
      const float height = loaded.find(m->path)->position().y;
      for (int k = 1; k < wanted; ++k) {
        // `wanted` includes the original, so the last copy stops short of the next one: from 20 to
        // 70 with 5 wanted, copies go to 30, 40, 50 and 60.
        const float d = start + (next - start) * static_cast<float>(k) / static_cast<float>(wanted);
        glm::vec3 at = shape.position_at(d);
        at.y = height;
        const Placement p{at, m->car ? std::optional<float>(yaw_along(shape, d)) : std::nullopt, {}};
        copies[m->path].push_back(make_copy(*m, k, p, loaded));
      }
    }
  }

  // Rebuild the tree with each original's copies right after it.
  std::function<json(const json&, const std::string&)> rebuild = [&](const json& list, const std::string& parent) {
    // The path of an object is joined exactly as in collect(), or the lookups in `switched_off`
    // and `copies` would miss. Copies are moved out of the map and inserted as made, so this can
    // run only once per map.
    json out = json::array();
    for (const json& o : list) {
      if (!o.is_object()) {
        out.push_back(o);
        continue;
      }
      const std::string path = (parent.empty() ? "" : parent + "/") + o.value("name", std::string());
      json kept = o;
      if (switched_off.count(path)) kept["active"] = false;
      if (o.contains("children") && o["children"].is_array()) kept["children"] = rebuild(o["children"], path);
      out.push_back(std::move(kept));
      if (auto it = copies.find(path); it != copies.end())
        for (json& c : it->second) out.push_back(std::move(c));
    }
    return out;
  };
  return rebuild(objects, "");
}

}  // namespace bench

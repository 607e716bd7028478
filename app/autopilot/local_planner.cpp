#include "app/autopilot/local_planner.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace app {

namespace {

constexpr float kStep = 0.4f;         // [m] between the poses an arc is checked at
constexpr float kFloorStride = 1.2f;  // [m] between floor checks along an arc
constexpr float kGap = 0.4f;          // [m] the footprint keeps at least this far from anyone
constexpr float kComfort = 1.0f;      // [m] a gap this wide needs no change of course
constexpr float kClose = 0.8f;        // [m] a narrower gap is passed at a walking pace
constexpr float kSlowest = 1.5f;      // [m/s] the speed arcs are timed at when the cart is slower

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// Squared, so the nearest of several is found before the one square root it needs: the root is correctly
// rounded and never decreasing, so the root of the least square is exactly the least of the roots.
float point_segment_squared(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
  glm::vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 < 1e-8f ? 0.0f : std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  const glm::vec3 v = p - (a + ab * t);
  return glm::dot(v, v);
}

float cross2(glm::vec3 u, glm::vec3 v) { return u.x * v.z - u.z * v.x; }

// Shortest distance between two segments on the ground plane.
float segment_segment(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
  // A walker is a point: the segments cannot cross, and the last distance below would repeat the one before.
  // The distances from the ends of the other segment to the point need no projection.
  if (c == d)
    return std::sqrt(
        std::min({glm::dot(a - c, a - c), glm::dot(b - c, b - c), point_segment_squared(c, a, b)}));
  glm::vec3 ab = b - a, cd = d - c;
  float d1 = cross2(ab, c - a), d2 = cross2(ab, d - a), d3 = cross2(cd, a - c), d4 = cross2(cd, b - c);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0.0f;
  return std::sqrt(std::min({point_segment_squared(a, c, d), point_segment_squared(b, c, d),
                             point_segment_squared(c, a, b), point_segment_squared(d, a, b)}));
}

// The narrowest gap between the cart's footprint at (p, heading) and anyone, `seconds` from now.
float gap_at(glm::vec3 p, glm::vec3 heading, const Footprint& fp, float seconds,
             const std::vector<Obstacle>& obstacles) {
  // The footprint as a capsule along the cart's axis: its rounded ends stand in for the box's corners.
  const float reach = std::max(fp.half_length - fp.half_width * 0.5f, 0.0f);
  const glm::vec3 front = p + heading * reach, back = p - heading * reach;
  float gap = 1e9f;
  for (const Obstacle& o : obstacles) {
    glm::vec3 moved = flat(o.velocity) * std::min(seconds, o.predict_seconds);
    float d = segment_segment(front, back, flat(o.a) + moved, flat(o.b) + moved) - fp.half_width - o.radius;
    gap = std::min(gap, d);
  }
  return gap;
}

}  // namespace

ArcTrial try_arc(const CartState& cart, const Footprint& footprint, float steer, float direction, float look,
                 const std::vector<Obstacle>& obstacles, const FloorCheck& floor) {
  glm::vec3 p = flat(cart.position);
  glm::vec3 fwd = flat(cart.forward);
  if (glm::dot(fwd, fwd) < 1e-8f) fwd = {0.0f, 0.0f, 1.0f};
  fwd = glm::normalize(fwd);
  float yaw = std::atan2(fwd.x, fwd.z);
  // Yaw per metre driven forward; positive steer turns right, which is toward larger yaw here.
  const float curvature =
      std::tan(std::clamp(steer, -1.0f, 1.0f) * glm::radians(std::max(cart.max_wheel_angle, 1.0f))) /
      std::max(cart.wheel_base, 0.1f);
  const float pace = std::max(std::abs(cart.speed), kSlowest);

  ArcTrial trial;
  trial.steer = steer;
  trial.end = p;
  float gap = gap_at(p, fwd, footprint, 0.0f, obstacles);
  trial.clearance = gap;
  if (gap < kClose) trial.close_at = 0.0f;
  glm::vec3 floor_from = p;
  float since_floor = 0.0f;
  bool on_floor = true;
  for (float s = kStep; s <= look + 1e-4f; s += kStep) {
    const float mid = yaw + direction * curvature * kStep * 0.5f;
    const glm::vec3 step_dir{std::sin(mid), 0.0f, std::cos(mid)};
    const glm::vec3 next = p + step_dir * (direction * kStep);
    yaw += direction * curvature * kStep;
    const glm::vec3 heading{std::sin(yaw), 0.0f, std::cos(yaw)};
    const float next_gap = gap_at(next, heading, footprint, s / pace, obstacles);
    // Closing in below the safety gap ends the arc; moving away from someone already close does not.
    if (next_gap < kGap && next_gap < gap - 1e-3f) break;
    since_floor += kStep;
    if (on_floor && floor && (since_floor >= kFloorStride || s + kStep > look + 1e-4f)) {
      on_floor = floor(floor_from, next);
      floor_from = next;
      since_floor = 0.0f;
    }
    p = next;
    gap = next_gap;
    trial.clearance = std::min(trial.clearance, gap);
    if (gap < kClose) trial.close_at = std::min(trial.close_at, s);
    trial.free_distance = s;
    if (on_floor) {
      trial.open_distance = s;
      trial.end = p;
    }
  }
  return trial;
}

LocalChoice choose_arc(const CartState& cart, const Footprint& footprint, float preferred, glm::vec3 carrot,
                       float look, const std::vector<Obstacle>& obstacles, const FloorCheck& floor) {
  const ArcTrial own = try_arc(cart, footprint, preferred, 1.0f, look, obstacles, floor);
  if (own.free_distance >= look - kStep && own.clearance >= kComfort)
    return {preferred, own.free_distance, own.clearance, own.close_at, true};
  const float open_bonus_at = look - kStep;

  const glm::vec3 from = flat(cart.position);
  glm::vec3 toward = flat(carrot) - from;
  toward = glm::dot(toward, toward) > 1e-6f ? glm::normalize(toward)
                                            : glm::normalize(flat(cart.forward) + glm::vec3(0, 0, 1e-6f));
  // How good an arc is: the ground it gains toward the route, the room it leaves, and how little it turns
  // away from what the route asks; an arc that runs clear to the end is worth more than one that stops.
  auto score = [&](const ArcTrial& t) {
    return glm::dot(t.end - from, toward) / look + 0.25f * std::min(t.clearance, 1.5f) -
           0.1f * std::abs(t.steer - preferred) + (t.open_distance >= open_bonus_at ? 0.3f : 0.0f);
  };
  ArcTrial best = own;
  float best_score = score(own);
  for (int i = -4; i <= 4; ++i) {
    // The preferred steer's arc is `own` already, which scores exactly best_score or less than the best.
    if (i * 0.25f == preferred) continue;
    ArcTrial t = try_arc(cart, footprint, i * 0.25f, 1.0f, look, obstacles, floor);
    float sc = score(t);
    if (sc > best_score) {
      best = t;
      best_score = sc;
    }
  }
  return {best.steer, best.free_distance, best.clearance, best.close_at, best.steer == preferred};
}

ArcTrial choose_reverse(const CartState& cart, const Footprint& footprint, float look,
                        const std::vector<Obstacle>& obstacles, const FloorCheck& floor) {
  ArcTrial best;
  bool first = true;
  for (float steer : {-1.0f, 1.0f, 0.0f}) {
    ArcTrial t = try_arc(cart, footprint, steer, -1.0f, look, obstacles, floor);
    if (first || t.open_distance > best.open_distance + 0.2f ||
        (t.open_distance > best.open_distance - 0.2f && t.clearance > best.clearance)) {
      best = t;
      first = false;
    }
  }
  return best;
}

}  // namespace app

#include "app/autopilot/pursuit.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace app {

namespace {

glm::vec3 flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// Closest point on segment a-b to p (ground plane); t in [0, 1].
float closest_t(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
  glm::vec3 ab = flat(b - a);
  float len2 = glm::dot(ab, ab);
  if (len2 < 1e-8f) return 0.0f;
  return std::clamp(glm::dot(flat(p - a), ab) / len2, 0.0f, 1.0f);
}

float seg_length(glm::vec3 a, glm::vec3 b) { return glm::length(flat(b - a)); }

}  // namespace

PursuitCommand pursue(const CartState& cart, const std::vector<glm::vec3>& route, std::size_t& progress,
                      const DrivingTune& tune) {
  PursuitCommand cmd;
  if (route.empty()) return cmd;
  const glm::vec3 pos = flat(cart.position);
  if (route.size() == 1) {
    cmd.carrot = route[0];
    cmd.remaining = glm::length(flat(route[0]) - pos);
  }
  // Where the cart is along the route: the nearest point on this or a later segment (a few ahead at most,
  // so a route that doubles back is not skipped).
  std::size_t seg = std::min(progress, route.size() >= 2 ? route.size() - 2 : 0);
  float seg_t = 0.0f;
  if (route.size() >= 2) {
    float best = 1e30f;
    std::size_t last = std::min(route.size() - 2, seg + 3);
    for (std::size_t i = seg; i <= last; ++i) {
      float t = closest_t(route[i], route[i + 1], pos);
      glm::vec3 q = route[i] + (route[i + 1] - route[i]) * t;
      float d = glm::length(flat(q) - pos);
      if (d < best - 1e-4f) {
        best = d;
        seg = i;
        seg_t = t;
      }
    }
    progress = seg;
    cmd.off_route = best;
    // Remaining length and the carrot, lookahead metres further along.
    const float lookahead = std::clamp(tune.lookahead_min + tune.lookahead_per_speed * std::max(cart.speed, 0.0f),
                                       tune.lookahead_min, tune.lookahead_max);
    float along_left = seg_length(route[seg], route[seg + 1]) * (1.0f - seg_t);
    cmd.remaining = along_left;
    for (std::size_t i = seg + 1; i + 1 < route.size(); ++i) cmd.remaining += seg_length(route[i], route[i + 1]);
    float need = lookahead;
    cmd.carrot = route.back();
    glm::vec3 from = route[seg] + (route[seg + 1] - route[seg]) * seg_t;
    for (std::size_t i = seg; i + 1 < route.size(); ++i) {
      glm::vec3 to = route[i + 1];
      float len = seg_length(from, to);
      if (len >= need) {
        cmd.carrot = from + (to - from) * (need / std::max(len, 1e-6f));
        break;
      }
      need -= len;
      from = to;
    }
  }

  // Steering: the arc through the carrot (curvature 2x / d^2) and the wheel angle that drives it.
  glm::vec3 fwd = flat(cart.forward);
  if (glm::dot(fwd, fwd) < 1e-8f) fwd = {0, 0, 1};
  fwd = glm::normalize(fwd);
  const glm::vec3 right{fwd.z, 0.0f, -fwd.x};  // +X when facing +Z
  glm::vec3 d = flat(cmd.carrot) - pos;
  float x = glm::dot(d, right), z = glm::dot(d, fwd);
  float d2 = std::max(x * x + z * z, 1e-4f);
  float max_angle = glm::radians(std::max(cart.max_wheel_angle, 1.0f));
  float steer;
  if (z <= 0.0f) {
    steer = x >= 0.0f ? 1.0f : -1.0f;  // carrot behind: turn as hard as possible toward its side
  } else {
    float curvature = 2.0f * x / d2;
    steer = std::atan(curvature * cart.wheel_base) / max_angle;
  }
  if (cart.speed < -0.3f) steer = -steer;  // backing up turns the other way
  cmd.steer = std::clamp(steer, -1.0f, 1.0f);

  // Speed: cruise, less for the corners ahead and the goal, each reachable with the planned deceleration.
  const float a = tune.brake_deceleration;
  auto reachable = [a](float v_then, float distance) { return std::sqrt(v_then * v_then + 2.0f * a * std::max(distance, 0.0f)); };
  float v = tune.cruise_speed;
  v = std::min(v, cmd.remaining < 0.8f ? 0.0f : reachable(tune.approach_speed, cmd.remaining - 2.0f));
  if (route.size() >= 3) {
    float dist = seg_length(pos, route[seg + 1]);
    for (std::size_t i = seg + 1; i + 1 < route.size() && dist < 40.0f; ++i) {
      glm::vec3 in = flat(route[i] - route[i - 1]), out = flat(route[i + 1] - route[i]);
      if (glm::dot(in, in) > 1e-6f && glm::dot(out, out) > 1e-6f) {
        float c = std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f);
        float turn = std::acos(c) / glm::radians(90.0f);  // 1 = right angle
        float v_corner = tune.corner_speed + (tune.cruise_speed - tune.corner_speed) * std::max(0.0f, 1.0f - turn);
        v = std::min(v, reachable(v_corner, dist - 1.0f));
      }
      dist += seg_length(route[i], route[i + 1]);
    }
  }
  // Pointing away from the carrot: slow until the nose comes round.
  float heading_error = std::atan2(std::abs(x), std::max(z, 1e-3f));
  v *= std::clamp(std::cos(heading_error), 0.35f, 1.0f);
  cmd.target_speed = v;
  return cmd;
}

Pedals speed_control(float speed, float target_speed) {
  Pedals p;
  if (target_speed <= 0.05f) {
    p.brake = 1.0f;
    return p;
  }
  float error = target_speed - speed;
  if (error < -1.0f) {
    p.brake = std::clamp(-error * 0.4f, 0.0f, 1.0f);
    return p;
  }
  p.throttle = std::clamp(0.2f + error * 0.6f, 0.0f, 1.0f);
  return p;
}

}  // namespace app

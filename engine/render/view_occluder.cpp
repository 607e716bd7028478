#include "engine/render/view_occluder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "engine/scene/components_of.h"
#include "engine/scene/scene_object.h"

namespace engine {

namespace {

constexpr float kSquare = 1e-4f;  // cosine within which axes count as level, vertical or square to each other

float cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

void ViewOcclusion::reset(const CameraView& view) {
  const glm::mat4& p = view.projection;
  if (p[3][3] != 0.0f || p[0][0] == 0.0f || p[1][1] == 0.0f) {
    wedges_.clear();
    has_eye_ = false;
    return;
  }
  // The near plane's corners lie at near * (1, tan of the half angles): nothing nearer is drawn.
  const float tan_x = 1.0f / std::abs(p[0][0]), tan_y = 1.0f / std::abs(p[1][1]);
  reset(view.position, view.near_plane * std::sqrt(1.0f + tan_x * tan_x + tan_y * tan_y));
}

void ViewOcclusion::reset(glm::vec3 eye, float near_reach) {
  eye_ = eye;
  near_reach_ = std::max(near_reach, 0.0f);
  has_eye_ = true;
  wedges_.clear();
  top_ = std::numeric_limits<float>::lowest();
  reach_ = std::numeric_limits<float>::max();
}

bool ViewOcclusion::add(const glm::mat4& box) {
  if (!has_eye_) return false;
  const glm::vec3 x(box[0]), y(box[1]), z(box[2]), c(box[3]);
  const float lx = glm::length(x), ly = glm::length(y), lz = glm::length(z);
  if (!(lx > 0.0f && ly > 0.0f && lz > 0.0f)) return false;
  // Upright: its height axis vertical, the other two level and square to each other.
  if (std::abs(x.y) > kSquare * lx || std::abs(z.y) > kSquare * lz || std::hypot(y.x, y.z) > kSquare * ly ||
      std::abs(glm::dot(x, z)) > kSquare * lx * lz)
    return false;
  Wedge w{};
  w.bottom = c.y - 0.5f * ly + kMargin;
  w.top = c.y + 0.5f * ly - kMargin;
  if (!(eye_.y > w.bottom && eye_.y < w.top)) return false;

  // The footprint: a rectangle about `mid` with half sides hu, hv along the unit axes u, v.
  const glm::vec2 e(eye_.x, eye_.z), mid(c.x, c.z), u = glm::vec2(x.x, x.z) / lx,
                                                    v = glm::vec2(z.x, z.z) / lz;
  const float hu = 0.5f * lx, hv = 0.5f * lz;
  const glm::vec2 rel = e - mid;
  const float du = std::max(std::abs(glm::dot(rel, u)) - hu, 0.0f);
  const float dv = std::max(std::abs(glm::dot(rel, v)) - hv, 0.0f);
  const float clear = near_reach_ + kMargin;
  if (du * du + dv * dv <= clear * clear) return false;

  const glm::vec2 corners[4] = {mid - hu * u - hv * v - e, mid + hu * u - hv * v - e,
                                mid + hu * u + hv * v - e, mid - hu * u + hv * v - e};
  // The eye is outside the convex footprint, so the corners span less than a half turn: one corner has all
  // the others on its left (cross >= 0), one on its right. Their lines through the eye bound the wedge.
  int left = -1, right = -1;
  for (int i = 0; i < 4; ++i) {
    bool all_left = true, all_right = true;
    for (int j = 0; j < 4; ++j) {
      const float s = cross(corners[i], corners[j]);
      all_left = all_left && s >= 0.0f;
      all_right = all_right && s <= 0.0f;
    }
    if (all_left && left < 0) left = i;
    if (all_right && right < 0) right = i;
  }
  if (left < 0 || right < 0) return false;  // only when rounding puts the eye on the footprint's edge
  const glm::vec2 a = corners[left], b = corners[right];
  w.normal[0] = glm::normalize(glm::vec2(-a.y, a.x));
  w.normal[1] = glm::normalize(glm::vec2(b.y, -b.x));
  w.offset[0] = w.offset[1] = kMargin;
  w.lines = 2;
  // A side faces the eye when the eye lies beyond its line; the hidden side of that line is the box's.
  const glm::vec2 axes[2] = {u, v};
  const float halves[2] = {hu, hv};
  for (int k = 0; k < 2; ++k) {
    const float s = glm::dot(rel, axes[k]);
    if (std::abs(s) <= halves[k]) continue;
    w.normal[w.lines] = s > 0.0f ? -axes[k] : axes[k];
    w.offset[w.lines] = std::abs(s) - halves[k] + kMargin;
    ++w.lines;
  }
  w.reach = std::sqrt(du * du + dv * dv);
  wedges_.push_back(w);
  top_ = std::max(top_, w.top);
  reach_ = std::min(reach_, w.reach);
  return true;
}

void ViewOcclusion::gather(const World& world, const CameraView& view) {
  reset(view);
  if (!has_eye_) return;
  for (const ViewOccluder* o : components_of<ViewOccluder>(world)) {
    if (!o->active_and_enabled()) continue;
    const glm::mat4 box = glm::scale(glm::translate(o->object().world_matrix(), o->center), o->size);
    add(box);
  }
}

bool ViewOcclusion::hides_item(glm::vec2 d, glm::vec2 half, bool round, float lo, float hi) const {
  if (wedges_.empty() || hi > top_) return false;
  // Nothing wholly nearer than every footprint lies behind one (the sum of the sides bounds its farthest
  // point's distance).
  const float far = std::abs(d.x) + std::abs(d.y) + (round ? half.x : half.x + half.y);
  if (far <= reach_) return false;
  for (const Wedge& w : wedges_) {
    if (hi > w.top || lo < w.bottom) continue;
    bool beyond = true;
    for (int k = 0; k < w.lines && beyond; ++k) {
      // The item's farthest extent back across the line, against how far its middle lies beyond it.
      const glm::vec2 n = w.normal[k];
      const float back = round ? half.x : std::abs(n.x) * half.x + std::abs(n.y) * half.y;
      beyond = glm::dot(n, d) - back >= w.offset[k];
    }
    if (beyond) return true;
  }
  return false;
}

bool ViewOcclusion::hides(const Aabb& box) const {
  if (box.empty() || wedges_.empty()) return false;
  const glm::vec3 c = box.centre(), h = box.half_extents();
  return hides_item(glm::vec2(c.x - eye_.x, c.z - eye_.z), glm::vec2(h.x, h.z), false, box.min.y, box.max.y);
}

bool ViewOcclusion::hides_sphere(glm::vec3 centre, float radius) const {
  if (wedges_.empty()) return false;
  return hides_item(glm::vec2(centre.x - eye_.x, centre.z - eye_.z), glm::vec2(radius), true,
                    centre.y - radius, centre.y + radius);
}

}  // namespace engine

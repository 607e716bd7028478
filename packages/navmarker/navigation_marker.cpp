#include "packages/navmarker/navigation_marker.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"

namespace pkg {

glm::vec3 NavigationMarker::world_position() const { return object().position() + offset; }

std::vector<const NavigationMarker*> active_markers(const engine::World& world) {
  std::vector<const NavigationMarker*> out;
  for (const engine::Component* c : world.components())
    if (c->alive() && c->active_and_enabled() && c->type_name() == NavigationMarker::kTypeName)
      out.push_back(static_cast<const NavigationMarker*>(c));
  return out;
}

MarkerProjection project_marker(glm::vec3 world_position, const glm::mat4& view_projection,
                                glm::vec3 camera_position, glm::vec2 screen_size, float edge_margin) {
  MarkerProjection out;
  out.distance = glm::length(world_position - camera_position);
  glm::vec4 clip = view_projection * glm::vec4(world_position, 1.0f);
  glm::vec2 center = screen_size * 0.5f;
  bool in_front = clip.w > 1e-6f;
  // Dividing by |w| rather than w keeps points behind the camera on their own side (a plain divide mirrors
  // them through the centre), so the arrow points the way to turn.
  float w = std::max(std::abs(clip.w), 1e-6f);
  glm::vec2 ndc(clip.x / w, clip.y / w);
  glm::vec2 screen(center.x + ndc.x * center.x, center.y - ndc.y * center.y);
  glm::vec2 dir = screen - center;
  out.angle = std::atan2(dir.y, dir.x);
  out.on_screen = in_front && screen.x >= 0.0f && screen.y >= 0.0f && screen.x <= screen_size.x &&
                  screen.y <= screen_size.y;
  if (out.on_screen) {
    out.position = screen;
    return out;
  }
  glm::vec2 half = glm::max(center - glm::vec2(edge_margin), glm::vec2(0.0f));
  if (dir.x == 0.0f && dir.y == 0.0f) dir = {0.0f, 1.0f};  // straight behind: show it at the bottom
  // Scale the direction until it touches the inset edge.
  float sx = dir.x != 0.0f ? half.x / std::abs(dir.x) : INFINITY;
  float sy = dir.y != 0.0f ? half.y / std::abs(dir.y) : INFINITY;
  out.position = center + dir * std::min(sx, sy);
  return out;
}

void register_navmarker_components(engine::ComponentRegistry& r) {
  r.add<NavigationMarker>("NavigationMarker")
      .field("label", &NavigationMarker::label)
      .field("color", &NavigationMarker::color)
      .field("icon", &NavigationMarker::icon)
      .field("show_distance", &NavigationMarker::show_distance)
      .field("offset", &NavigationMarker::offset);
}

}  // namespace pkg

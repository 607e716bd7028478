#pragma once
// The on-screen objective marker: an object carrying an enabled NavigationMarker (and active in the
// hierarchy) is shown by the front-end as a label over its world position, or as an arrow at the screen edge
// pointing towards it while it is off screen. Disabling or destroying the component removes the marker.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class ComponentRegistry;
class World;
}  // namespace engine

namespace pkg {

class NavigationMarker : public engine::Component {
  MALLCART_COMPONENT(NavigationMarker)

 public:
  std::string label;
  glm::vec4 color{1.0f, 0.8f, 0.1f, 1.0f};
  std::string icon = "icon:arrow";  // a generated sprite name
  bool show_distance = true;        // the front-end writes the distance in metres under the label
  glm::vec3 offset{0.0f, 2.0f, 0.0f};  // world metres from the object's position (above the point)

  // Where the marker points: the object's world position plus offset.
  glm::vec3 world_position() const;
};

// Markers to draw this frame: enabled, alive and active in the hierarchy, in creation order.
std::vector<const NavigationMarker*> active_markers(const engine::World& world);

struct MarkerProjection {
  glm::vec2 position{0.0f};  // screen units (y down): the marker itself, or its place on the edge
  bool on_screen = false;    // in front of the camera and inside the screen
  float angle = 0.0f;        // radians, screen direction from the screen centre to the marker (0 = right, y down)
  float distance = 0.0f;     // metres from the camera
};

// Projects a marker with the camera's view-projection matrix (clip space with w > 0 in front) onto a screen of
// `screen_size` units. Off screen (or behind the camera), the position is pulled onto the screen edge inset
// by `edge_margin`, in the marker's direction from the centre.
MarkerProjection project_marker(glm::vec3 world_position, const glm::mat4& view_projection,
                                glm::vec3 camera_position, glm::vec2 screen_size, float edge_margin = 32.0f);

void register_navmarker_components(engine::ComponentRegistry& registry);

}  // namespace pkg

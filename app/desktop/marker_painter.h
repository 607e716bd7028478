#pragma once
// Paints the guidance to the current objective: each active navigation marker as a chevron over its place,
// or an arrow on the screen edge pointing the way to turn while it is out of view, with its name and the
// distance on a dark plate. Internal to the desktop front-end; needs an ImGui frame in progress.
#include <glm/vec2.hpp>

#include "app/desktop/interface_painter.h"
#include "packages/navmarker/navigation_marker.h"

struct ImDrawList;

namespace engine {
struct CameraView;
class World;
}  // namespace engine

namespace app {

// Where one marker's arrow and name plate go, in interface units (y down).
struct MarkerLayout {
  glm::vec2 tip{0.0f}, left{0.0f}, right{0.0f};  // the arrow's corners
  glm::vec2 plate_min{0.0f}, plate_max{0.0f};
};

// The arrow and a plate of `plate_size` stay between the top bar and the pedals, whatever way the marker
// lies; a plate that would reach into the top bar goes below the arrow instead.
MarkerLayout lay_out_marker(const pkg::MarkerProjection& projection, glm::vec2 plate_size, glm::vec2 screen);

// `pixels_per_unit`: window pixels per interface unit on each axis.
void paint_markers(ImDrawList& list, InterfaceFonts fonts, glm::vec2 pixels_per_unit, const engine::World& world,
                   const engine::CameraView& camera);

}  // namespace app

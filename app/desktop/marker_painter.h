#pragma once
// Paints the guidance to the current objective: each active navigation marker as a chevron over its place,
// or an arrow on the screen edge pointing the way to turn while it is out of view, with its name and the
// distance on a dark plate. Internal to the desktop front-end; needs an ImGui frame in progress.
#include <glm/vec2.hpp>

#include "app/desktop/interface_painter.h"

struct ImDrawList;

namespace engine {
struct CameraView;
class World;
}  // namespace engine

namespace app {

// `pixels_per_unit`: window pixels per interface unit on each axis.
void paint_markers(ImDrawList& list, InterfaceFonts fonts, glm::vec2 pixels_per_unit, const engine::World& world,
                   const engine::CameraView& camera);

}  // namespace app

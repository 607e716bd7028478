/*
 * Turns an object's pose and the component's lens fields into view matrices, and picks the camera
 * for a frame in one pass over the world.
 */
#include "engine/render/camera.h"

#include "engine/scene/components_of.h"

namespace engine {

CameraView Camera::view(float aspect) const {
  return CameraView::from_pose(object().position(), object().rotation(), fov_degrees, aspect, near, far);
}

const Camera* drawing_camera(const World& world) {
  const Camera* best = nullptr;
  // The strict > keeps the earlier camera on a tie.
  for (const Camera* c : components_of<Camera>(world))
    if (c->active_and_enabled() && (!best || c->priority > best->priority)) best = c;
  return best;
}

}  // namespace engine

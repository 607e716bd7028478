#include "engine/render/camera.h"

namespace engine {

CameraView Camera::view(float aspect) const {
  return CameraView::from_pose(object().position(), object().rotation(), fov_degrees, aspect, near, far);
}

}  // namespace engine

/*
 * Converts between Euler angles in degrees and quaternions, composing as Y * X * Z both ways.
 */
#include "engine/base/euler.h"

#include <cmath>

namespace engine {

glm::quat quat_from_euler_degrees(glm::vec3 deg) {
  glm::vec3 r = glm::radians(deg);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {
// fmod keeps the sign, so -90 stays negative and becomes 270.
float wrap_degrees(float d) {
  d = std::fmod(d, 360.0f);
  return d < 0 ? d + 360.0f : d;
}
}  // namespace

glm::vec3 euler_degrees_from_quat(glm::quat q) {
  // Inverse of Y * X * Z.
  glm::mat3 m = glm::mat3_cast(q);
  float sx = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sx = glm::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near x = ±90 degrees yaw and roll turn about the same axis, so roll becomes 0 and yaw takes
  // the whole turn.
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
  return {wrap_degrees(deg.x), wrap_degrees(deg.y), wrap_degrees(deg.z)};
}

}  // namespace engine

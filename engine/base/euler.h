#pragma once
// Euler angles in degrees, applied Z, then X, then Y (yaw last): the order a level designer reads
// "pitch, yaw, roll" in, used by scene files, transforms and every behaviour that turns by angles.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

glm::quat quat_from_euler_degrees(glm::vec3 degrees);
// Each angle in [0, 360).
glm::vec3 euler_degrees_from_quat(glm::quat rotation);

}  // namespace engine

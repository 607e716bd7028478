#pragma once
// Scene-file registration of the physics components: RigidBody, BoxShape, SphereShape, CapsuleShape
// and MeshShape with their public fields.
//
//   {"type": "RigidBody", "mass": 800, "damping": 0.05, "gravity": true, "kinematic": false,
//    "frozen": ["rotation_x", "rotation_z"]}
//   {"type": "BoxShape", "sensor": true, "center": [0, 1, 0], "size": [4, 2, 6]}
//   {"type": "CapsuleShape", "radius": 0.3, "height": 1.8, "direction": "y"}
//   {"type": "MeshShape", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 2, 1]}}
//
// Frozen axis names: position_x/y/z, rotation_x/y/z, position, rotation, all.
namespace engine {

class ComponentRegistry;

void register_physics_components(ComponentRegistry& registry);

}  // namespace engine

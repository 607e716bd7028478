#pragma once
// Scene-file registration of the physics components: RigidBody, BoxCollider, SphereCollider, CapsuleCollider
// and MeshCollider with their public fields.
//
//   {"type": "RigidBody", "mass": 800, "drag": 0.05, "useGravity": true, "isKinematic": false,
//    "constraints": ["FreezeRotationX", "FreezeRotationZ"]}
//   {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 6]}
//   {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "direction": "Y"}
//   {"type": "MeshCollider", "mesh": {"vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 2, 1]}}
//
// Constraint names: FreezePositionX/Y/Z, FreezeRotationX/Y/Z, FreezePosition, FreezeRotation, FreezeAll.
namespace engine {

class ComponentRegistry;

void register_physics_components(ComponentRegistry& registry);

}  // namespace engine

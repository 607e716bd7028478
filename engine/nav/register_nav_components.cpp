#include "engine/nav/register_nav_components.h"

#include "engine/behaviour/registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_box.h"
#include "engine/nav/nav_mesh_surface.h"

namespace engine {

void register_nav_components(ComponentRegistry& r) {
  r.add<NavMeshAgent>("NavMeshAgent")
      .field("speed", &NavMeshAgent::speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("angularSpeed", &NavMeshAgent::angularSpeed)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("isStopped", &NavMeshAgent::isStopped)
      .op("ResetPath", &NavMeshAgent::reset_path);
  r.add<NavMeshSurface>("NavMeshSurface")
      .field("voxelSize", &NavMeshSurface::voxelSize)
      .field("voxelHeight", &NavMeshSurface::voxelHeight)
      .field("tileSize", &NavMeshSurface::tileSize)
      .field("agentRadius", &NavMeshSurface::agentRadius)
      .field("agentHeight", &NavMeshSurface::agentHeight)
      .field("agentClimb", &NavMeshSurface::agentClimb)
      .field("agentSlope", &NavMeshSurface::agentSlope);
  r.add<NavMeshBox>("NavMeshBox")
      .field("center", &NavMeshBox::center)
      .field("size", &NavMeshBox::size)
      .field("carve", &NavMeshBox::carve);
}

}  // namespace engine

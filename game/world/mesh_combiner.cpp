#include "game/world/mesh_combiner.h"

#include <memory>
#include <vector>

#include "engine/render/mesh_combine.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace game {

namespace {

void collect(engine::GameObject& o, std::vector<engine::MeshFilter*>& out) {
  if (!o.active_in_hierarchy()) return;
  for (engine::MeshFilter* f : o.get_components<engine::MeshFilter>()) out.push_back(f);
  for (auto& child : o.children()) collect(*child, out);
}

}  // namespace

void MeshCombiner::on_first_frame() {
  engine::GameObject& self = object();
  engine::MeshFilter* own = self.get_component<engine::MeshFilter>();
  if (!own) {
    world().log("MeshCombiner: " + self.path() + " has no MeshFilter to combine into");
    return;
  }
  std::vector<engine::MeshFilter*> filters;
  collect(self, filters);

  const glm::mat4 to_self = glm::inverse(self.world_matrix());
  std::vector<engine::MeshPtr> keep;  // the sources stay alive until combined
  std::vector<engine::CombineInput> inputs;
  std::vector<engine::GameObject*> parts;
  for (engine::MeshFilter* f : filters) {
    engine::MeshPtr mesh = f->shared_mesh();
    engine::GameObject& part = f->object();
    if (mesh) {
      engine::CombineInput in;
      in.mesh = mesh.get();
      in.transform = to_self * part.world_matrix();
      if (auto* r = part.get_component<engine::MeshRenderer>()) in.tint = r->material.colour;
      inputs.push_back(in);
      keep.push_back(std::move(mesh));
    }
    parts.push_back(&part);
  }
  for (engine::GameObject* part : parts) part->set_active(false);

  own->set_shared_mesh(std::make_shared<engine::MeshData>(engine::combine(inputs)));
  // The parts' colours are in the vertices now; a white material shows them as they were.
  if (auto* r = self.get_component<engine::MeshRenderer>()) r->material.colour = glm::vec4(1.0f);
  self.set_active(true);
}

}  // namespace game

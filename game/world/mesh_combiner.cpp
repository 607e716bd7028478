/*
 * Bakes the active models below an object into one mesh on that object: collect gathers them, each
 * becomes a combine input in the object's own space, and the objects they came from are switched
 * off.
 */
#include "game/world/mesh_combiner.h"

#include <memory>
#include <vector>

#include "engine/render/mesh_combine.h"
#include "engine/render/model.h"
#include "engine/scene/world.h"

namespace game {

namespace {

// Walks depth first and stops at an inactive object, so its whole subtree is left out. The
// starting object's own models are gathered too.
void collect(engine::SceneObject& o, std::vector<engine::Model*>& out) {
  if (!o.active_in_tree()) return;
  for (engine::Model* f : o.find_components<engine::Model>()) out.push_back(f);
  for (auto& child : o.children()) collect(*child, out);
}

}  // namespace

void MeshCombiner::on_first_frame() {
  engine::SceneObject& self = object();
  engine::Model* own = self.find_component<engine::Model>();
  if (!own) {
    world().log("MeshCombiner: " + self.path() + " has no Model to combine into");
    return;
  }
  std::vector<engine::Model*> filters;
  collect(self, filters);

  // Undoes the combiner's placement: with the combiner at x = 10 and a part at x = 12, both
  // unrotated and unscaled, the part's vertices shift by 2.
  const glm::mat4 to_self = glm::inverse(self.world_matrix());
  std::vector<engine::MeshPtr> keep;  // the sources stay alive until combined
  std::vector<engine::CombineInput> inputs;
  std::vector<engine::SceneObject*> parts;
  for (engine::Model* f : filters) {
    engine::MeshPtr mesh = f->built_mesh();
    engine::SceneObject& part = f->object();
    // A model without a mesh adds no geometry, yet its object is still switched off below.
    if (mesh) {
      engine::CombineInput in;
      in.mesh = mesh.get();
      in.transform = to_self * part.world_matrix();
      if (auto* r = part.find_component<engine::Model>()) in.tint = r->material.colour;
      inputs.push_back(in);
      keep.push_back(std::move(mesh));
    }
    parts.push_back(&part);
  }
  for (engine::SceneObject* part : parts) part->set_active(false);

  own->replace_mesh(std::make_shared<engine::MeshData>(engine::combine(inputs)));
  // The parts' colours are in the vertices now; a white material shows them as they were.
  if (auto* r = self.find_component<engine::Model>()) r->material.colour = glm::vec4(1.0f);
  // The list of parts includes this object, because its own Model was collected, so the loop above
  // switched it off as well.
  self.set_active(true);
}

}  // namespace game

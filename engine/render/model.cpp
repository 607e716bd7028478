/*
 * Keeps an object's meshes in step with its ShapeDef by comparing the def with a stored copy
 * whenever a mesh is asked for. A changed def drops both cached meshes; the drawable is rebuilt at
 * once, a stretched shape's real-size mesh only when built_mesh needs it.
 */
#include "engine/render/model.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/world.h"

namespace engine {

void Model::refresh() {
  if (built_once_ && built_ == mesh) return;
  // Stored before the shape is tried, so a def that fails is not tried again until it is edited.
  built_ = mesh;
  built_once_ = true;
  real_.reset();
  drawable_ = {};
  const Result<DrawableShape> drawable = drawable_shape(mesh);
  if (!drawable) {
    world().log("Model on " + object().path() + ": " + shape_name(mesh.shape) + " " +
                drawable.error().text());
    return;
  }
  const DrawableShape& shape = *drawable;
  drawable_.mesh = shape.mesh;
  drawable_.to_object = glm::scale(glm::mat4(1.0f), shape.scale);
  drawable_.bounds = transform_bounds(shape.mesh->bounds(), drawable_.to_object);
  if (shape.scale == glm::vec3(1.0f)) real_ = shape.mesh;
}

MeshPtr Model::built_mesh() {
  refresh();
  if (!real_ && drawable_.mesh) {
    if (auto built = build_shape(mesh)) real_ = std::make_shared<const MeshData>(std::move(*built));
  }
  return real_;
}

void Model::replace_mesh(MeshPtr replacement) {
  // Recording the current def makes the next refresh return early, which keeps the replacement in
  // place.
  built_ = mesh;
  built_once_ = true;
  real_ = std::move(replacement);
  drawable_ = {};
  if (real_ && !real_->empty()) {
    drawable_.mesh = real_;
    drawable_.bounds = real_->bounds();
  }
}

const Model::Drawable& Model::drawable() {
  refresh();
  return drawable_;
}

}  // namespace engine

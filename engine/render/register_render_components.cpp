/*
 * Registers the render components under the names that scene files use, and ties each field name
 * to a member pointer. A member can be renamed freely in code, but changing a string changes what
 * the files must say.
 */
#include "engine/render/register_render_components.h"

#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/render/render_fields.h"
#include "engine/render/sunlight.h"
#include "engine/render/view_occluder.h"

namespace engine {

void register_render_components(ComponentRegistry& r) {
  // Both fields are compound types, read by the FieldCodec specialisations in render_fields.h, so
  // that header has to be included here.
  r.add<Model>("Model").field("mesh", &Model::mesh).field("material", &Model::material);
  r.add<Camera>("Camera")
      .field("fov_degrees", &Camera::fov_degrees)
      .field("near", &Camera::near)
      .field("far", &Camera::far)
      .field("priority", &Camera::priority)
      .field("background", &Camera::background)
      .field("fog", &Camera::fog)
      .field("fog_colour", &Camera::fog_colour)
      .field("fog_start", &Camera::fog_start)
      .field("fog_end", &Camera::fog_end);
  r.add<Sunlight>("Sunlight")
      .field("colour", &Sunlight::colour)
      .field("intensity", &Sunlight::intensity)
      .field("ambient_sky", &Sunlight::ambient_sky)
      .field("ambient_ground", &Sunlight::ambient_ground)
      .field("shadows", &Sunlight::shadows)
      .field("shadow_distance", &Sunlight::shadow_distance);
  r.add<ViewOccluder>("ViewOccluder")
      .field("size", &ViewOccluder::size)
      .field("center", &ViewOccluder::center);
}

}  // namespace engine

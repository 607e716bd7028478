#include "engine/render/render_gather.h"

#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"

namespace engine {

bool gather_render_list(World& world, float aspect, RenderList& out) {
  out.items.clear();
  out.environment = {};
  const Camera* camera = nullptr;
  const DirectionalLight* sun = nullptr;
  // Classes are told apart by their registered names: one compare per component, no casts to probe.
  for (Component* c : world.components()) {
    if (!c->alive() || !c->active_and_enabled()) continue;
    const std::string_view type = c->type_name();
    if (type == MeshRenderer::kTypeName) {
      auto* renderer = static_cast<MeshRenderer*>(c);
      MeshFilter* filter = renderer->filter();
      if (!filter) continue;
      const MeshFilter::Drawable& drawable = filter->drawable();
      if (!drawable.mesh) continue;
      const glm::mat4 object_world = renderer->object().world_matrix();
      out.items.push_back({drawable.mesh, &renderer->material, object_world * drawable.to_object,
                           transform_bounds(drawable.bounds, object_world)});
    } else if (type == Camera::kTypeName) {
      auto* cam = static_cast<const Camera*>(c);
      if (!camera || cam->depth > camera->depth) camera = cam;
    } else if (type == DirectionalLight::kTypeName && !sun) {
      sun = static_cast<const DirectionalLight*>(c);
    }
  }

  Environment& env = out.environment;
  if (sun) {
    env.sun_direction = sun->object().forward();
    env.sun_colour = sun->colour * sun->intensity;
    env.ambient_sky = sun->ambientSky;
    env.ambient_ground = sun->ambientGround;
    env.shadows = sun->shadows;
    env.shadow_half_size = sun->shadowDistance;
  }
  if (!camera) {
    out.camera = {};
    return false;
  }
  out.camera = camera->view(aspect);
  env.clear_colour = camera->backgroundColour;
  env.fog = camera->fog;
  env.fog_colour = camera->fogColour;
  env.fog_start = camera->fogStart;
  env.fog_end = camera->fogEnd;
  // Most of what the player looks at lies a little ahead of the camera: centre the shadowed square there.
  env.shadow_focus = out.camera.position + out.camera.forward * (env.shadow_half_size * 0.5f);
  return true;
}

}  // namespace engine

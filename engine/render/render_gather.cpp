/*
 * Turns the World's components into one frame's RenderList in a single pass, then fills in the
 * environment from the chosen sun and camera. The camera part comes last because occlusion needs
 * the finished view, and the shadow focus needs both that view and the shadow size taken from the
 * sun.
 */
#include "engine/render/render_gather.h"

#include "engine/render/camera.h"
#include "engine/render/model.h"
#include "engine/render/sunlight.h"
#include "engine/scene/world.h"

namespace engine {

bool gather_render_list(World& world, float aspect, RenderList& out) {
  out.items.clear();
  out.environment = {};
  const Camera* camera = nullptr;
  const Sunlight* sun = nullptr;
  // Classes are told apart by their registered names: one compare per component, no casts to probe.
  for (Component* c : world.components()) {
    if (!c->alive() || !c->active_and_enabled()) continue;
    const std::string_view type = c->type_name();
    if (type == Model::kTypeName) {
      auto* model = static_cast<Model*>(c);
      const Model::Drawable& drawable = model->drawable();
      if (!drawable.mesh) continue;
      const glm::mat4 object_world = model->object().world_matrix();
      // The matrix takes mesh points to object space first and then to the world. The bounds are
      // already in object space, so they need only object_world. The item points at the model's
      // own material, so the model must outlive its use.
      out.items.push_back({drawable.mesh, &model->material, object_world * drawable.to_object,
                           transform_bounds(drawable.bounds, object_world)});
    } else if (type == Camera::kTypeName) {
      auto* cam = static_cast<const Camera*>(c);
      // The highest priority wins; the strict comparison lets the earlier camera keep its place on
      // a tie.
      if (!camera || cam->priority > camera->priority) camera = cam;
    } else if (type == Sunlight::kTypeName && !sun) {
      sun = static_cast<const Sunlight*>(c);
    }
  }

  Environment& env = out.environment;
  if (sun) {
    env.sun_direction = sun->object().forward();
    env.sun_colour = sun->colour * sun->intensity;
    env.ambient_sky = sun->ambient_sky;
    env.ambient_ground = sun->ambient_ground;
    env.shadows = sun->shadows;
    env.shadow_half_size = sun->shadow_distance;
  }
  if (!camera) {
    out.camera = {};
    out.occlusion.reset(out.camera);
    return false;
  }
  out.camera = camera->view(aspect);
  out.occlusion.gather(world, out.camera);
  env.clear_colour = camera->background;
  env.fog = camera->fog;
  env.fog_colour = camera->fog_colour;
  env.fog_start = camera->fog_start;
  env.fog_end = camera->fog_end;
  // Most of what the player looks at lies a little ahead of the camera: centre the shadowed square there.
  env.shadow_focus = out.camera.position + out.camera.forward * (env.shadow_half_size * 0.5f);
  return true;
}

}  // namespace engine

#include "engine/render/register_render_components.h"

#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_fields.h"

namespace engine {

void register_render_components(ComponentRegistry& r) {
  r.add<MeshFilter>("MeshFilter").field("mesh", &MeshFilter::mesh);
  r.add<MeshRenderer>("MeshRenderer").field("material", &MeshRenderer::material);
  r.add<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("backgroundColour", &Camera::backgroundColour)
      .field("fog", &Camera::fog)
      .field("fogColour", &Camera::fogColour)
      .field("fogStart", &Camera::fogStart)
      .field("fogEnd", &Camera::fogEnd);
  r.add<DirectionalLight>("DirectionalLight")
      .field("colour", &DirectionalLight::colour)
      .field("intensity", &DirectionalLight::intensity)
      .field("ambientSky", &DirectionalLight::ambientSky)
      .field("ambientGround", &DirectionalLight::ambientGround)
      .field("shadows", &DirectionalLight::shadows)
      .field("shadowDistance", &DirectionalLight::shadowDistance);
}

}  // namespace engine

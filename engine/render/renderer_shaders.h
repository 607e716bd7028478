/*
 * Holds the shader text for two programs: a lit one that shades surfaces and a depth one that only
 * fills the depth buffer. Both take mesh vertices plus per-instance model matrices, so one draw
 * can place many copies. Run from the sun, the depth program makes the map that the lit fragment
 * shader compares against; run from the camera, it lays down depths that the lit program must
 * reproduce exactly.
 */
#pragma once

// GLSL sources of the renderer, without their version line: the renderer puts the platform's in front
// (gl_api::kShaderHeader). Internal to engine_render_gl.

namespace engine::render_shaders {

// Attribute locations shared by both programs and the VAO setup.
enum Location : unsigned {
  kPosition = 0,
  kNormal = 1,
  kUv = 2,
  kColour = 3,
  // A matrix attribute takes one location per column. The shaders repeat these numbers as
  // literals, so a change here needs the same change in their layout lines.
  kModel = 4,         // 4 columns: 4..7
  kNormalMatrix = 8,  // 3 columns: 8..10
  kInstanceColour = 11,
  kUvTransform = 12,  // tiling.xy, offset.zw
  kParams = 13,       // x: emission
};

// The normal is normalised after its matrix, so a scaled instance still gets a unit normal and
// u_normal_bias stays a distance in world units. Position goes through world space in the same two
// steps as in the depth shader; folding the matrices together here could round differently.
inline constexpr const char* kLitVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_colour;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
layout(location = 8) in vec3 i_normal0;
layout(location = 9) in vec3 i_normal1;
layout(location = 10) in vec3 i_normal2;
layout(location = 11) in vec4 i_colour;
layout(location = 12) in vec4 i_uv;
layout(location = 13) in vec4 i_params;

uniform mat4 u_view_proj;
uniform mat4 u_light_view_proj;
uniform float u_normal_bias;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_colour;
out vec4 v_light;
out float v_emission;
invariant gl_Position;

void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = normalize(mat3(i_normal0, i_normal1, i_normal2) * a_normal);
  v_world = world.xyz;
  v_normal = n;
  v_uv = a_uv * i_uv.xy + i_uv.zw;
  v_colour = a_colour * i_colour;
  // Sampling the shadow map a little off the surface keeps lit faces from shadowing themselves.
  v_light = u_light_view_proj * vec4(world.xyz + n * u_normal_bias, 1.0);
  v_emission = i_params.x;
  gl_Position = u_view_proj * world;
}
)";

// Faces turned away from the sun skip the shadow lookup. Ambient blends by n.y: 1 gives u_sky, -1
// u_ground, 0 an even mix. Fog is applied after emission, so glowing surfaces fade too: with start
// 10 and end 50, a point 30 away gets f = 0.5. The 0.001 floor avoids dividing by zero when start
// equals end.
inline constexpr const char* kLitFragment = R"(in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_colour;
in vec4 v_light;
in float v_emission;

uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform int u_shadows;
uniform vec3 u_to_sun;
uniform vec3 u_sun_colour;
uniform vec3 u_sky;
uniform vec3 u_ground;
uniform vec3 u_camera_pos;
uniform vec3 u_fog_colour;
uniform vec3 u_fog;  // start, end, on

out vec4 o_colour;

float sunlight() {
  if (u_shadows == 0) return 1.0;
  vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
  // Outside the map counts as lit (OpenGL ES has no border colour to say so).
  if (p.z >= 1.0 || any(lessThan(p.xy, vec2(0.0))) || any(greaterThan(p.xy, vec2(1.0)))) return 1.0;
  // One hardware-filtered tap: the edge fades over a texel. More taps would soften it further, at a cost
  // a software rasteriser pays on every pixel.
  return texture(u_shadow_map, p);
}

void main() {
  vec4 base = texture(u_texture, v_uv) * v_colour;
  vec3 n = normalize(v_normal);
  float ndl = max(dot(n, u_to_sun), 0.0);
  float sun = ndl > 0.0 ? ndl * sunlight() : 0.0;
  vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
  vec3 colour = base.rgb * (ambient + u_sun_colour * sun);
  colour = mix(colour, base.rgb, clamp(v_emission, 0.0, 1.0));
  if (u_fog.z > 0.5) {
    float f = clamp((distance(v_world, u_camera_pos) - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    colour = mix(colour, u_fog_colour, f);
  }
  o_colour = vec4(colour, base.a);
}
)";

inline constexpr const char* kDepthVertex = R"(layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 i_model0;
layout(location = 5) in vec4 i_model1;
layout(location = 6) in vec4 i_model2;
layout(location = 7) in vec4 i_model3;
uniform mat4 u_light_view_proj;
// The camera's depth pass runs this too: the same arithmetic as the lit shader, so both reach equal depths.
invariant gl_Position;
void main() {
  vec4 world = mat4(i_model0, i_model1, i_model2, i_model3) * vec4(a_position, 1.0);
  gl_Position = u_light_view_proj * world;
}
)";

// Depth is written without any fragment output. Nothing is discarded, so a texture's alpha cuts no
// holes in it.
inline constexpr const char* kDepthFragment = R"(void main() {}
)";

}  // namespace engine::render_shaders

/*
 * Reads materials and shapes from JSON and checks them on the way. A value of the wrong kind as a
 * whole is reported through the returned string, while a fault in one key goes to ctx.error with a
 * pointer to that key, and the remaining keys are still read. An empty return therefore does not
 * mean that nothing was reported. Material keys are written straight to the result; a shape is
 * collected in a local def first.
 */
#include "engine/render/render_fields.h"

#include "engine/render/texture_generator.h"

#include <cmath>

namespace engine {
namespace {

using nlohmann::json;

// `range` words the limits for the message ("from 0 to 1").
std::string read_number(const json& j, float& out, float lo, float hi, const char* range) {
  if (!j.is_number()) return std::string("expected a number, got ") + j.type_name();
  const float v = j.get<float>();
  // Both limits are allowed, and out keeps its earlier value on failure: for emission 1 passes and
  // 1.5 does not.
  if (!std::isfinite(v) || v < lo || v > hi) return std::string("must be a number ") + range;
  out = v;
  return {};
}

}  // namespace

std::string FieldCodec<Material>::read(const json& j, Material& out, FieldContext& ctx,
                                       const std::string& pointer) {
  if (!j.is_object()) return std::string("expected a material object {\"colour\": ..., \"texture\": ...}, got ") +
                             j.type_name();
  for (auto& [key, value] : j.items()) {
    const std::string at = pointer + "/" + key;
    std::string err;
    if (key == "colour") {
      // Three numbers get an alpha of 1. Everything else, arrays of other lengths and non-arrays
      // included, goes to the four-number branch.
      if (value.is_array() && value.size() == 3) {
        glm::vec3 rgb;
        err = read_floats(value, &rgb[0], 3);
        if (err.empty()) out.colour = glm::vec4(rgb, 1.0f);
      } else {
        err = read_floats(value, &out.colour[0], 4);
        if (!err.empty()) err = "expected [r, g, b] or [r, g, b, a] numbers from 0 to 1";
      }
      if (err.empty() && (glm::any(glm::lessThan(out.colour, glm::vec4(0.0f))) ||
                          glm::any(glm::greaterThan(out.colour, glm::vec4(1.0f)))))
        err = "colour components must be from 0 to 1";
    } else if (key == "texture") {
      if (!value.is_string()) {
        err = std::string("expected a texture recipe string, got ") + value.type_name();
      } else if (Status valid = TextureGenerator::valid_recipe(value.get<std::string>()); valid) {
        out.texture = value.get<std::string>();
      } else {
        err = valid.error().text();
      }
    } else if (key == "tiling") {
      err = read_floats(value, &out.tiling[0], 2);
    } else if (key == "offset") {
      err = read_floats(value, &out.offset[0], 2);
    } else if (key == "emission") {
      err = read_number(value, out.emission, 0.0f, 1.0f, "from 0 to 1");
    } else if (key == "castShadows") {
      if (value.is_boolean()) {
        out.cast_shadows = value.get<bool>();
      } else {
        err = std::string("expected a boolean, got ") + value.type_name();
      }
    } else {
      err = "unknown key \"" + key + "\" of a material (colour, texture, tiling, offset, emission, castShadows)";
    }
    if (!err.empty()) ctx.error(at, err);
  }
  return {};
}

std::string FieldCodec<ShapeDef>::read(const json& j, ShapeDef& out, FieldContext& ctx,
                                       const std::string& pointer) {
  using S = ShapeDef::Shape;
  if (!j.is_object()) return std::string("expected a shape object {\"shape\": \"Box\", ...}, got ") + j.type_name();
  ShapeDef def;
  // The shape is read ahead of the loop because it decides which other keys are allowed and the
  // default height, wherever it stands in the object. Names must match shape_name exactly; a value
  // that is not a string matches none and gets the same error.
  if (j.contains("shape")) {
    const json& s = j["shape"];
    bool known = false;
    for (S shape : {S::Box, S::Plane, S::Cylinder, S::Capsule, S::Sphere, S::Extrusion}) {
      if (s.is_string() && s.get<std::string>() == shape_name(shape)) {
        def.shape = shape;
        known = true;
      }
    }
    if (!known) {
      ctx.error(pointer + "/shape", "expected one of Box, Plane, Cylinder, Capsule, Sphere, Extrusion");
      return {};
    }
  }
  // Which keys each shape reads; the rest would be silently ignored, so they are errors.
  auto uses = [&](std::string_view key) {
    switch (def.shape) {
      case S::Box:
      case S::Plane: return key == "size";
      case S::Cylinder:
      case S::Capsule: return key == "radius" || key == "height" || key == "segments";
      case S::Sphere: return key == "radius" || key == "segments";
      case S::Extrusion: return key == "outline" || key == "height";
    }
    return false;
  };
  // Set before the loop so that a height in the file replaces it.
  def.height = def.shape == S::Capsule ? 2.0f : 1.0f;
  bool ok = true;
  for (auto& [key, value] : j.items()) {
    if (key == "shape") continue;
    const std::string at = pointer + "/" + key;
    std::string err;
    if (!uses(key)) {
      err = std::string("a ") + shape_name(def.shape) + " takes no \"" + key + "\"";
    } else if (key == "size") {
      // A plane takes two numbers, x and z: [4, 3] becomes a size of (4, 1, 3).
      if (def.shape == S::Plane) {
        glm::vec2 xz;
        err = read_floats(value, &xz[0], 2);
        def.size = {xz.x, 1.0f, xz.y};
      } else {
        err = read_floats(value, &def.size[0], 3);
      }
    } else if (key == "radius" || key == "height") {
      err = read_number(value, key == "radius" ? def.radius : def.height, 0.001f, 10000.0f, "from 0.001 to 10000");
    } else if (key == "segments") {
      // The type is tested first, so get<int> runs only on whole numbers. A value written 3.0 is a
      // floating-point number in JSON and is refused.
      if (!value.is_number_integer() || value.get<int>() < 3 || value.get<int>() > 128) {
        err = "expected a whole number from 3 to 128";
      } else {
        def.segments = value.get<int>();
      }
    } else if (key == "outline") {
      if (!value.is_array()) err = std::string("expected an array of [x, z] points, got ") + value.type_name();
      for (std::size_t i = 0; err.empty() && i < value.size(); ++i) {
        glm::vec2 p;
        err = read_floats(value[i], &p[0], 2);
        if (!err.empty()) {
          // Reported here with the point's index, such as /outline/2, then cleared so that the
          // check after the chain does not report it again for the whole array. ok remembers the
          // failure.
          ctx.error(at + "/" + std::to_string(i), err);
          err.clear();
          ok = false;
          break;
        }
        def.outline.push_back(p);
      }
    }
    if (!err.empty()) {
      ctx.error(at, err);
      ok = false;
    }
  }
  // check_shape sees only a def whose keys were all read without error, so one mistake does not
  // cause a second message. out is replaced last and stays untouched on every earlier return.
  if (!ok) return {};
  if (std::string err = check_shape(def); !err.empty()) return std::string(shape_name(def.shape)) + " " + err;
  out = std::move(def);
  return {};
}

}  // namespace engine

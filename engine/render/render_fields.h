#pragma once

// How scene files spell the render module's compound fields; included where the components are registered.

#include "engine/behaviour/registry.h"
#include "engine/render/material.h"
#include "engine/render/shape_def.h"

namespace engine {

// {"colour": [r, g, b] or [r, g, b, a], "texture": "tiles:4", "tiling": [u, v], "offset": [u, v],
//  "emission": 0..1, "castShadows": true}; every key optional, values checked (a texture recipe must parse).
template <>
struct FieldCodec<Material> {
  static std::string read(const nlohmann::json& j, Material& out, FieldContext& ctx, const std::string& pointer);
};

// See ShapeDef for the keys of each shape; keys a shape does not use are errors.
template <>
struct FieldCodec<ShapeDef> {
  static std::string read(const nlohmann::json& j, ShapeDef& out, FieldContext& ctx, const std::string& pointer);
};

}  // namespace engine

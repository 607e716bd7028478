#include "engine/scene/scene_file.h"

#include <filesystem>
#include <map>
#include <set>

#include "engine/behaviour/registry.h"
#include "engine/scene/json_file.h"
#include "engine/scene/renamed_names.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kMaxPrefabDepth = 8;

std::optional<json> parse_file(const std::string& path, std::vector<std::string>& errors) {
  std::string error;
  auto doc = read_json_file(path, error);
  if (!doc) errors.push_back(error);
  return doc;
}

struct Expander {
  const std::string& asset_root;
  std::vector<std::string>& errors;
  // Prefab files read so far: a scene places the same prefab dozens of times. Files that failed are not kept,
  // so every object that asks for one gets its own error line.
  std::map<std::string, json> prefab_documents;

  const json* prefab_document(const std::string& path) {
    if (auto it = prefab_documents.find(path); it != prefab_documents.end()) return &it->second;
    auto doc = parse_file(path, errors);
    if (!doc) return nullptr;
    return &prefab_documents.emplace(path, std::move(*doc)).first->second;
  }

  void patch_components(json& base, const json& overrides, const std::string& file, const std::string& pointer) {
    if (!overrides.is_array()) {
      errors.push_back(file + ": " + pointer + ": expected an array of components");
      return;
    }
    if (!base.contains("components")) base["components"] = json::array();
    std::set<std::size_t> patched;
    for (const auto& c : overrides) {
      bool merged = false;
      if (c.is_object() && c.contains("type"))
        for (std::size_t i = 0; i < base["components"].size() && !merged; ++i) {
          json& target = base["components"][i];
          if (!patched.count(i) && target.is_object() && target.value("type", json()) == c["type"]) {
            for (auto& [key, value] : c.items()) target[key] = value;
            patched.insert(i);
            merged = true;
          }
        }
      if (!merged) base["components"].push_back(c);
    }
  }

  // Returns the object with every prefab in it and below it replaced by its content.
  // Takes the object by value: each level hands its children down without copying them again.
  json expand(json object, const std::string& file, const std::string& pointer, int depth) {
    if (!object.is_object()) return object;  // reported when building
    json result;
    if (!object.contains("prefab")) {
      result = std::move(object);
    } else {
      const json& ref = object["prefab"];
      if (!ref.is_string()) {
        errors.push_back(file + ": " + pointer + "/prefab: expected a file path");
        return json::object();
      }
      if (depth >= kMaxPrefabDepth) {
        errors.push_back(file + ": " + pointer + "/prefab: prefabs nest too deeply (a prefab includes itself?)");
        return json::object();
      }
      std::string prefab_path = (std::filesystem::path(asset_root) / ref.get<std::string>()).string();
      const json* doc = prefab_document(prefab_path);
      if (!doc) {
        // The prefab's own line names it; say which entry of which file asked for it.
        errors.back() += " (the prefab of " + file + ": " + pointer + ")";
        return json::object();
      }
      if (!doc->is_object() || !doc->contains("object") || !doc->at("object").is_object()) {
        errors.push_back(prefab_path + ": /object: expected the prefab's object");
        return json::object();
      }
      result = expand(doc->at("object"), prefab_path, "/object", depth + 1);
      for (const char* key : {"name", "tag", "active", "position", "rotation", "scale"})
        if (object.contains(key)) result[key] = object[key];
      if (object.contains("components"))
        patch_components(result, object["components"], file, pointer + "/components");
      if (object.contains("children")) {
        if (!result.contains("children")) result["children"] = json::array();
        if (object["children"].is_array())
          for (const auto& c : object["children"]) result["children"].push_back(c);
      }
      if (object.contains("comment")) result["comment"] = object["comment"];
    }
    if (result.contains("children") && result["children"].is_array()) {
      json& children = result["children"];
      for (std::size_t i = 0; i < children.size(); ++i)
        children[i] = expand(std::move(children[i]), file, pointer + "/children/" + std::to_string(i), depth);
    }
    return result;
  }
};

class Builder {
 public:
  Builder(World& world, FieldContext& ctx) : world_(world), ctx_(ctx) {}

  void build(const json& j, const std::string& pointer, SceneObject* parent,
             std::vector<std::unique_ptr<SceneObject>>& roots) {
    if (!j.is_object()) {
      ctx_.error(pointer, std::string("expected an object, got ") + j.type_name());
      return;
    }
    static const std::set<std::string> kKeys = {"name",  "tag",        "active",   "position", "rotation",
                                                "scale", "components", "children", "comment"};
    for (auto& [key, _] : j.items())
      if (!kKeys.count(key)) ctx_.error(pointer + "/" + key, "unknown key \"" + key + "\" of an object");

    std::string name = "Object";
    if (j.contains("name")) {
      if (j["name"].is_string())
        name = j["name"].get<std::string>();
      else
        ctx_.error(pointer + "/name", "expected a string");
    }
    SceneObject* object = nullptr;
    if (parent) {
      object = &parent->add_child(name);
    } else {
      roots.push_back(world_.new_detached_root(name));
      object = roots.back().get();
    }
    if (j.contains("tag")) {
      if (j["tag"].is_string())
        object->set_tag(j["tag"].get<std::string>());
      else
        ctx_.error(pointer + "/tag", "expected a string");
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean())
        object->set_active(j["active"].get<bool>());
      else
        ctx_.error(pointer + "/active", "expected a boolean");
    }
    read_transform(j, pointer, *object);
    if (j.contains("components")) {
      if (!j["components"].is_array())
        ctx_.error(pointer + "/components", "expected an array");
      else
        for (std::size_t i = 0; i < j["components"].size(); ++i)
          build_component(j["components"][i], pointer + "/components/" + std::to_string(i), *object);
    }
    if (j.contains("children")) {
      if (!j["children"].is_array())
        ctx_.error(pointer + "/children", "expected an array");
      else
        for (std::size_t i = 0; i < j["children"].size(); ++i)
          build(j["children"][i], pointer + "/children/" + std::to_string(i), object, roots);
    }
  }

 private:
  void read_transform(const json& j, const std::string& pointer, SceneObject& object) {
    glm::vec3 v;
    if (j.contains("position")) {
      if (auto err = read_floats(j["position"], &v[0], 3); err.empty())
        object.set_local_position(v);
      else
        ctx_.error(pointer + "/position", err);
    }
    if (j.contains("rotation")) {
      if (auto err = read_floats(j["rotation"], &v[0], 3); err.empty())
        object.set_local_euler_angles(v);
      else
        ctx_.error(pointer + "/rotation", err + " (Euler angles in degrees)");
    }
    if (j.contains("scale")) {
      if (auto err = read_floats(j["scale"], &v[0], 3); err.empty())
        object.set_local_scale(v);
      else
        ctx_.error(pointer + "/scale", err);
    }
  }

  void build_component(const json& j, const std::string& pointer, SceneObject& object) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      ctx_.error(pointer, "expected {\"type\": \"ComponentName\", ...fields}");
      return;
    }
    std::string type = j["type"].get<std::string>();
    const TypeInfo* info = world_.registry().find(type);
    if (!info) {
      if (auto renamed = names().type(type))
        ctx_.error(pointer + "/type", renamed_message("component", type, *renamed));
      else
        ctx_.error(pointer + "/type", "unknown component \"" + type + "\"");
      return;
    }
    std::unique_ptr<Component> component = info->create();
    for (auto& [key, value] : j.items()) {
      if (key == "type" || key == "comment") continue;
      std::string field_pointer = pointer + "/" + key;
      if (key == "enabled") {
        if (value.is_boolean())
          component->set_enabled(value.get<bool>());
        else
          ctx_.error(field_pointer, "expected a boolean");
        continue;
      }
      const FieldInfo* field = info->find_field(key);
      if (!field) {
        if (auto renamed = names().field(type, key))
          ctx_.error(field_pointer, renamed_message("field", key, *renamed));
        else
          ctx_.error(field_pointer, "unknown field \"" + key + "\" of " + type);
        continue;
      }
      if (former_value(type, key, value, field_pointer)) continue;
      std::string err = field->read(*component, value, ctx_, field_pointer);
      if (!err.empty()) ctx_.error(field_pointer, err);
    }
    object.attach(std::move(component));
  }

  const RenamedNames& names() const { return RenamedNames::for_assets(world_.settings().asset_root); }

  // A value (or list of values) spelled the former way: one error for each, naming its replacement.
  bool former_value(const std::string& type, const std::string& field, const json& value,
                    const std::string& pointer) {
    bool found = false;
    auto check = [&](const json& v, const std::string& at) {
      if (!v.is_string()) return;
      if (auto renamed = names().value(type, field, v.get<std::string>())) {
        ctx_.error(at, renamed_message("value", v.get<std::string>(), *renamed));
        found = true;
      }
    };
    if (value.is_array())
      for (std::size_t i = 0; i < value.size(); ++i) check(value[i], pointer + "/" + std::to_string(i));
    else
      check(value, pointer);
    return found;
  }

  World& world_;
  FieldContext& ctx_;
};

std::optional<SceneData> scene_from_document(const json& doc, const std::string& path,
                                             const std::string& asset_root, std::vector<std::string>& errors) {
  if (!doc.is_object()) {
    errors.push_back(path + ": /: expected a scene object {\"name\": ..., \"objects\": [...]}");
    return std::nullopt;
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    errors.push_back(path + ": /objects: expected an array of objects");
    return std::nullopt;
  }
  for (auto& [key, _] : doc.items())
    if (key != "name" && key != "objects" && key != "comment")
      errors.push_back(path + ": /" + key + ": unknown key \"" + key + "\" of a scene");
  SceneData data;
  data.file = path;
  data.name = doc.contains("name") && doc["name"].is_string() ? doc["name"].get<std::string>()
                                                              : std::filesystem::path(path).stem().string();
  Expander expander{asset_root, errors, {}};
  data.objects = json::array();
  const json& objects = doc["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i)
    data.objects.push_back(expander.expand(objects[i], path, "/objects/" + std::to_string(i), 0));
  if (!errors.empty()) return std::nullopt;
  return data;
}

// A prefab file read as a scene of its one object, so it is checked the way a scene entry uses it.
std::optional<SceneData> prefab_from_document(const json& doc, const std::string& path,
                                              const std::string& asset_root, std::vector<std::string>& errors) {
  if (!doc["object"].is_object()) {
    errors.push_back(path + ": /object: expected the prefab's object");
    return std::nullopt;
  }
  for (auto& [key, _] : doc.items())
    if (key != "object" && key != "comment")
      errors.push_back(path + ": /" + key + ": unknown key \"" + key + "\" of a prefab");
  SceneData data;
  data.file = path;
  data.name = std::filesystem::path(path).stem().string();
  data.prefab = true;
  Expander expander{asset_root, errors, {}};
  // Depth 1, as when a scene entry includes this file, so self-inclusion is caught at the same depth.
  data.objects = json::array({expander.expand(doc["object"], path, "/object", 1)});
  if (!errors.empty()) return std::nullopt;
  return data;
}

bool is_prefab_document(const json& doc) {
  return doc.is_object() && doc.contains("object") && !doc.contains("objects");
}

}  // namespace

std::optional<SceneData> read_scene_file(const std::string& path, const std::string& asset_root,
                                         std::vector<std::string>& errors) {
  auto doc = parse_file(path, errors);
  auto data = doc ? scene_from_document(*doc, path, asset_root, errors) : std::nullopt;
  for (auto& e : errors) e = one_line(e);
  return data;
}

std::vector<std::unique_ptr<SceneObject>> build_scene_objects(World& world, const SceneData& data,
                                                              std::vector<std::string>& errors) {
  FieldContext ctx(data.file);
  std::vector<std::unique_ptr<SceneObject>> roots;
  Builder builder(world, ctx);
  for (std::size_t i = 0; i < data.objects.size(); ++i)
    builder.build(data.objects[i], data.prefab ? std::string("/object") : "/objects/" + std::to_string(i),
                  nullptr, roots);
  ctx.resolve([&roots](std::string_view path) -> SceneObject* {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& root : roots)
      if (root->name() == head)
        return slash == std::string_view::npos ? root.get() : root->find(path.substr(slash + 1));
    return nullptr;
  });
  for (const auto& e : ctx.errors()) errors.push_back(one_line(e));
  if (!ctx.errors().empty()) {
    world.discard_detached(roots);
    roots.clear();
  }
  return roots;
}

std::vector<std::string> validate_scene_file(const std::string& path, const std::string& asset_root) {
  std::vector<std::string> errors;
  auto doc = parse_file(path, errors);
  if (!doc) return errors;
  auto data = is_prefab_document(*doc) ? prefab_from_document(*doc, path, asset_root, errors)
                                       : scene_from_document(*doc, path, asset_root, errors);
  for (auto& e : errors) e = one_line(e);
  if (!data) return errors;
  WorldSettings settings;
  settings.asset_root = asset_root;
  World scratch(settings);
  auto roots = build_scene_objects(scratch, *data, errors);
  scratch.discard_detached(roots);
  return errors;
}

}  // namespace engine

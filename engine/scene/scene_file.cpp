#include "engine/scene/scene_file.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "engine/behaviour/registry.h"
#include "engine/scene/component.h"
#include "engine/scene/json_file.h"
#include "engine/scene/renamed_names.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr int kMaxPrefabDepth = 8;

// Most objects a scene may expand to, prefabs included. The mall's largest scene has a few thousand; a
// prefab that lists itself, or a tree of prefabs with a wide fan-out, would otherwise grow until memory
// runs out.
constexpr std::size_t kMaxSceneObjects = 100000;

// Keys the expansion adds to each object: where it was written (a JSON pointer, or a located pointer into a
// prefab file) and, for the fields an including entry set, where that entry is.
constexpr const char* kOriginKey = "$origin";
constexpr const char* kEntryKey = "$entry";
constexpr const char* kEntryKeysKey = "$entry_keys";

std::optional<json> parse_file(const std::string& path, std::vector<Error>& errors) {
  auto doc = read_json_file(path);
  if (!doc) {
    errors.insert(errors.end(), doc.errors().begin(), doc.errors().end());
    return std::nullopt;
  }
  return std::move(*doc);
}

struct Expander {
  Expander(const std::string& root, std::vector<Error>& errors_out, std::string file)
      : asset_root(root), errors(errors_out), scene_file(std::move(file)) {}

  const std::string& asset_root;
  std::vector<Error>& errors;
  std::string scene_file;  // the file being read; places in other files are located pointers
  // Prefab files read so far: a scene places the same prefab dozens of times. Files that failed are not kept,
  // so every object that asks for one gets its own error line.
  std::map<std::string, json> prefab_documents;
  std::vector<std::string> including;  // prefab files being expanded, outermost first
  std::set<std::string> cycles_reported;
  std::size_t objects = 0;
  bool over_budget = false;
  bool too_deep_reported = false;

  // One spelling per file, whatever path led to it.
  static std::string identity(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : p.string();
  }

  // A prefab reference checked and resolved once: a scene names the same few files thousands of times, and
  // each check asks the file system about every folder on the way.
  struct Resolved {
    std::string error;  // why the path may not be used
    std::string path;   // below the asset root
    std::string id;     // identity() of the path
  };
  std::map<std::string, Resolved> resolved_refs;

  const Resolved& resolve(const std::string& relative) {
    if (auto it = resolved_refs.find(relative); it != resolved_refs.end()) return it->second;
    Resolved r;
    r.error = asset_path_error(relative, asset_root);
    if (r.error.empty()) {
      r.path = (std::filesystem::path(asset_root) / relative).lexically_normal().string();
      r.id = identity(r.path);
    }
    return resolved_refs.emplace(relative, std::move(r)).first->second;
  }

  std::string place(const std::string& file, const std::string& pointer) const {
    return file == scene_file ? pointer : FieldContext::located(file, pointer);
  }

  const json* prefab_document(const std::string& path) {
    if (auto it = prefab_documents.find(path); it != prefab_documents.end()) return &it->second;
    auto doc = parse_file(path, errors);
    if (!doc) return nullptr;
    return &prefab_documents.emplace(path, std::move(*doc)).first->second;
  }

  void patch_components(json& base, const json& overrides, const std::string& file, const std::string& pointer) {
    if (!overrides.is_array()) {
      errors.push_back({file, pointer, "expected an array of components"});
      return;
    }
    if (!base.contains("components")) base["components"] = json::array();
    std::set<std::size_t> patched;
    for (std::size_t o = 0; o < overrides.size(); ++o) {
      const json& c = overrides[o];
      const std::string at = place(file, pointer + "/" + std::to_string(o));
      bool merged = false;
      if (c.is_object() && c.contains("type"))
        for (std::size_t i = 0; i < base["components"].size() && !merged; ++i) {
          json& target = base["components"][i];
          if (!patched.count(i) && target.is_object() && target.value("type", json()) == c["type"]) {
            json keys = json::array();
            for (auto& [key, value] : c.items()) {
              target[key] = value;
              keys.push_back(key);
            }
            target[kEntryKey] = at;
            target[kEntryKeysKey] = std::move(keys);
            patched.insert(i);
            merged = true;
          }
        }
      if (!merged) {
        base["components"].push_back(c);
        if (c.is_object()) base["components"].back()[kOriginKey] = at;
      }
    }
  }

  // Marks the prefab's own components with their place in the prefab file.
  void mark_components(json& object, const std::string& file, const std::string& pointer) {
    if (!object.contains("components") || !object["components"].is_array()) return;
    json& components = object["components"];
    for (std::size_t i = 0; i < components.size(); ++i)
      if (components[i].is_object() && !components[i].contains(kOriginKey))
        components[i][kOriginKey] = place(file, pointer + "/components/" + std::to_string(i));
  }

  // Keys of our own bookkeeping may not come from a file.
  bool stray_keys(const json& object, const std::string& file, const std::string& pointer) {
    bool found = false;
    for (auto& [key, _] : object.items())
      if (!key.empty() && key[0] == '$') {
        errors.push_back({file, pointer + "/" + key, "unknown key \"" + key + "\" of an object"});
        found = true;
      }
    return found;
  }

  // Returns the object with every prefab in it and below it replaced by its content, each object marked with
  // the file and pointer it came from. Takes the object by value: each level hands its children down
  // without copying them again.
  json expand(json object, const std::string& file, const std::string& pointer, int depth) {
    if (over_budget) return json::object();
    if (++objects > kMaxSceneObjects) {
      over_budget = true;
      errors.push_back({file, pointer,
                        "the scene expands to more than " + std::to_string(kMaxSceneObjects) +
                            " objects (a prefab placed inside itself, or too many copies)"});
      return json::object();
    }
    if (!object.is_object()) return object;  // reported when building
    if (stray_keys(object, file, pointer)) return json::object();
    json result;
    json entry_children = json::array();
    if (!object.contains("prefab")) {
      result = std::move(object);
      result[kOriginKey] = place(file, pointer);
      mark_components(result, file, pointer);
      if (result.contains("children") && result["children"].is_array()) {
        json& children = result["children"];
        for (std::size_t i = 0; i < children.size(); ++i)
          children[i] =
              expand(std::move(children[i]), file, pointer + "/children/" + std::to_string(i), depth);
      }
      return result;
    }
    const json& ref = object["prefab"];
    if (!ref.is_string()) {
      errors.push_back({file, pointer + "/prefab", "expected a file path"});
      return json::object();
    }
    const Resolved& resolved = resolve(ref.get<std::string>());
    if (!resolved.error.empty()) {
      errors.push_back({file, pointer + "/prefab", resolved.error});
      return json::object();
    }
    const std::string& prefab_path = resolved.path;
    const std::string& id = resolved.id;
    if (auto loop = std::find(including.begin(), including.end(), id); loop != including.end()) {
      // Once per prefab: each copy of a self-including prefab would otherwise say it again.
      if (cycles_reported.insert(id).second) {
        std::string chain;
        for (auto it = loop; it != including.end(); ++it) chain += *it + " -> ";
        errors.push_back({file, pointer + "/prefab", prefab_path + " includes itself (" + chain + id + ")"});
      }
      return json::object();
    }
    if (depth >= kMaxPrefabDepth) {
      if (!too_deep_reported) {
        too_deep_reported = true;
        errors.push_back({file, pointer + "/prefab",
                          "prefabs nest more than " + std::to_string(kMaxPrefabDepth) + " deep"});
      }
      return json::object();
    }
    const json* doc = prefab_document(prefab_path);
    if (!doc) {
      // The prefab's own line names it; say which entry of which file asked for it.
      errors.back().message += " (the prefab of " + file + ": " + pointer + ")";
      return json::object();
    }
    if (!doc->is_object() || !doc->contains("object") || !doc->at("object").is_object()) {
      errors.push_back({prefab_path, "/object",
                        "expected the prefab's object (the prefab of " + file + ": " + pointer + ")"});
      return json::object();
    }
    for (auto& [key, _] : object.items()) {
      static const std::set<std::string> kEntryKeys = {"prefab",   "name",     "tag",   "active",
                                                       "position", "rotation", "scale", "components",
                                                       "children", "comment"};
      if (!kEntryKeys.count(key))
        errors.push_back({file, pointer + "/" + key, "unknown key \"" + key + "\" of a prefab entry"});
    }
    including.push_back(id);
    --objects;  // the entry and the prefab's object are one object
    result = expand(doc->at("object"), prefab_path, "/object", depth + 1);
    including.pop_back();
    if (over_budget) return json::object();
    json keys = json::array();
    for (const char* key : {"name", "tag", "active", "position", "rotation", "scale"})
      if (object.contains(key)) {
        result[key] = object[key];
        keys.push_back(key);
      }
    result[kEntryKey] = place(file, pointer);
    result[kEntryKeysKey] = std::move(keys);
    if (object.contains("components"))
      patch_components(result, object["components"], file, pointer + "/components");
    if (object.contains("children")) {
      if (!result.contains("children")) result["children"] = json::array();
      if (object["children"].is_array()) {
        json& children = object["children"];
        for (std::size_t i = 0; i < children.size(); ++i)
          result["children"].push_back(
              expand(std::move(children[i]), file, pointer + "/children/" + std::to_string(i), depth));
      } else {
        errors.push_back({file, pointer + "/children", "expected an array"});
      }
    }
    if (object.contains("comment")) result["comment"] = object["comment"];
    return result;
  }
};

class Builder {
 public:
  Builder(World& world, FieldContext& ctx) : world_(world), ctx_(ctx) {}

  void build(const json& j, const std::string& written_at, SceneObject* parent,
             std::vector<std::unique_ptr<SceneObject>>& roots) {
    if (!j.is_object()) {
      ctx_.error(written_at, std::string("expected an object, got ") + j.type_name());
      return;
    }
    const Places at(j, written_at);
    static const std::set<std::string> kKeys = {"name",     "tag",      "active",     "position",
                                                "rotation", "scale",    "components", "children",
                                                "comment",  kOriginKey, kEntryKey,    kEntryKeysKey};
    for (auto& [key, _] : j.items())
      if (!kKeys.count(key)) ctx_.error(at.of(key), "unknown key \"" + key + "\" of an object");

    std::string name = "Object";
    if (j.contains("name")) {
      if (j["name"].is_string())
        name = j["name"].get<std::string>();
      else
        ctx_.error(at.of("name"), "expected a string");
    }
    if (parent && world_.build_filter() && !world_.build_filter()(*parent, name)) return;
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
        ctx_.error(at.of("tag"), "expected a string");
    }
    if (j.contains("active")) {
      if (j["active"].is_boolean())
        object->set_active(j["active"].get<bool>());
      else
        ctx_.error(at.of("active"), "expected a boolean");
    }
    read_transform(j, at, *object);
    if (j.contains("components")) {
      if (!j["components"].is_array())
        ctx_.error(at.of("components"), "expected an array");
      else
        for (std::size_t i = 0; i < j["components"].size(); ++i)
          build_component(j["components"][i], at.of("components") + "/" + std::to_string(i), *object);
    }
    if (j.contains("children")) {
      if (!j["children"].is_array())
        ctx_.error(at.of("children"), "expected an array");
      else
        for (std::size_t i = 0; i < j["children"].size(); ++i)
          build(j["children"][i], at.of("children") + "/" + std::to_string(i), object, roots);
    }
  }

 private:
  // Where each key of an expanded object or component was written: in its own file, or (for what an
  // including prefab entry set) in that entry.
  struct Places {
    std::string origin;
    std::string entry;
    std::set<std::string> entry_keys;
    Places(const json& j, const std::string& fallback) : origin(fallback) {
      if (auto it = j.find(kOriginKey); it != j.end() && it->is_string()) origin = it->get<std::string>();
      if (auto it = j.find(kEntryKey); it != j.end() && it->is_string()) entry = it->get<std::string>();
      if (auto it = j.find(kEntryKeysKey); it != j.end() && it->is_array())
        for (const auto& k : *it)
          if (k.is_string()) entry_keys.insert(k.get<std::string>());
    }
    std::string of(const std::string& key) const {
      return (entry_keys.count(key) ? entry : origin) + "/" + key;
    }
  };

  void read_transform(const json& j, const Places& at, SceneObject& object) {
    glm::vec3 v;
    if (j.contains("position")) {
      if (auto err = read_floats(j["position"], &v[0], 3); err.empty())
        object.set_local_position(v);
      else
        ctx_.error(at.of("position"), err);
    }
    if (j.contains("rotation")) {
      if (auto err = read_floats(j["rotation"], &v[0], 3); err.empty())
        object.set_local_euler_angles(v);
      else
        ctx_.error(at.of("rotation"), err + " (Euler angles in degrees)");
    }
    if (j.contains("scale")) {
      if (auto err = read_floats(j["scale"], &v[0], 3); err.empty())
        object.set_local_scale(v);
      else
        ctx_.error(at.of("scale"), err);
    }
  }

  void build_component(const json& j, const std::string& written_at, SceneObject& object) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
      ctx_.error(j.is_object() ? Places(j, written_at).origin : written_at,
                 "expected {\"type\": \"ComponentName\", ...fields}");
      return;
    }
    const Places at(j, written_at);
    const std::string pointer = at.origin;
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
      if (key == "type" || key == "comment" || key == kOriginKey || key == kEntryKey || key == kEntryKeysKey)
        continue;
      std::string field_pointer = at.of(key);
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
                                             const std::string& asset_root, std::vector<Error>& errors) {
  if (!doc.is_object()) {
    errors.push_back({path, "/", "expected a scene object {\"name\": ..., \"objects\": [...]}"});
    return std::nullopt;
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    errors.push_back({path, "/objects", "expected an array of objects"});
    return std::nullopt;
  }
  for (auto& [key, _] : doc.items())
    if (key != "name" && key != "objects" && key != "comment")
      errors.push_back({path, "/" + key, "unknown key \"" + key + "\" of a scene"});
  SceneData data;
  data.file = path;
  data.name = doc.contains("name") && doc["name"].is_string() ? doc["name"].get<std::string>()
                                                              : std::filesystem::path(path).stem().string();
  Expander expander{asset_root, errors, path};
  data.objects = json::array();
  const json& objects = doc["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i)
    data.objects.push_back(expander.expand(objects[i], path, "/objects/" + std::to_string(i), 0));
  if (!errors.empty()) return std::nullopt;
  return data;
}

// A prefab file read as a scene of its one object, so it is checked the way a scene entry uses it.
std::optional<SceneData> prefab_from_document(const json& doc, const std::string& path,
                                              const std::string& asset_root, std::vector<Error>& errors) {
  if (!doc["object"].is_object()) {
    errors.push_back({path, "/object", "expected the prefab's object"});
    return std::nullopt;
  }
  for (auto& [key, _] : doc.items())
    if (key != "object" && key != "comment")
      errors.push_back({path, "/" + key, "unknown key \"" + key + "\" of a prefab"});
  SceneData data;
  data.file = path;
  data.name = std::filesystem::path(path).stem().string();
  data.prefab = true;
  Expander expander{asset_root, errors, path};
  // Depth 1, as when a scene entry includes this file.
  expander.including.push_back(Expander::identity(path));
  data.objects = json::array({expander.expand(doc["object"], path, "/object", 1)});
  if (!errors.empty()) return std::nullopt;
  return data;
}

bool is_prefab_document(const json& doc) {
  return doc.is_object() && doc.contains("object") && !doc.contains("objects");
}

}  // namespace

Result<SceneData> load_scene(const std::string& path, const std::string& asset_root) {
  std::vector<Error> errors;
  auto doc = parse_file(path, errors);
  auto data = doc ? scene_from_document(*doc, path, asset_root, errors) : std::nullopt;
  if (!data) {
    if (errors.empty()) errors.push_back({path, "", "cannot be read"});
    return errors;
  }
  return std::move(*data);
}

Result<std::vector<std::unique_ptr<SceneObject>>> build_scene_objects(World& world, const SceneData& data) {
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
  if (!ctx.errors().empty()) {
    world.discard_detached(roots);
    return ctx.errors();
  }
  return roots;
}

void inspect_scene_objects(
    const SceneData& data, const std::string& asset_root,
    const std::function<void(const std::vector<std::unique_ptr<SceneObject>>&)>& inspect,
    std::vector<Error>& errors) {
  WorldSettings settings;
  settings.asset_root = asset_root;
  World scratch(settings);
  auto built = build_scene_objects(scratch, data);
  if (!built) {
    errors.insert(errors.end(), built.errors().begin(), built.errors().end());
    return;
  }
  inspect(*built);
  scratch.discard_detached(*built);
}

namespace {

// Builds `data` in a scratch World and adds what that finds to `errors`.
void check_built(const SceneData& data, const std::string& asset_root, std::vector<Error>& errors) {
  inspect_scene_objects(
      data, asset_root, [](const auto&) {}, errors);
}

// Every "prefab" string anywhere in a document. A component field of that name counts too: saying a file
// may be included when it is not only costs a full expansion, which then decides.
void gather_prefab_refs(const json& node, std::vector<std::string>& refs) {
  if (node.is_object()) {
    for (auto& [key, value] : node.items()) {
      if (key == "prefab" && value.is_string()) refs.push_back(value.get<std::string>());
      gather_prefab_refs(value, refs);
    }
  } else if (node.is_array()) {
    for (const json& child : node) gather_prefab_refs(child, refs);
  }
}

// Which files include which, read without expanding anything: a scene that cannot reach a prefab through
// its includes need not be expanded to learn that, and expanding the mall's scenes is most of the work of
// checking a prefab. What each file names is remembered by the file's exact content, for the life of the
// process, so checking many prefabs in turn (or one file over and over, as a fuzzer does) parses each scene
// once while a file that changes is read afresh.
class IncludeGraph {
 public:
  explicit IncludeGraph(const std::string& asset_root) : asset_root_(asset_root) {}

  // Whether `target` (an identity) is among the files `file` names, directly or through the files they name.
  bool reaches(const std::string& file, const std::string& target) {
    std::vector<std::string> pending = refs_of(file);
    std::set<std::string> seen;
    while (!pending.empty()) {
      const std::string id = std::move(pending.back());
      pending.pop_back();
      if (id == target) return true;
      if (!seen.insert(id).second) continue;
      const std::vector<std::string> next = refs_of(id);
      pending.insert(pending.end(), next.begin(), next.end());
    }
    return false;
  }

 private:
  struct Known {
    std::string content;
    std::vector<std::string> refs;  // identities
  };

  std::vector<std::string> refs_of(const std::string& file) {
    auto read = read_data_file(file);
    if (!read) return {};  // reported by the expansion that needs it
    std::string content = std::move(*read);
    const std::string key = asset_root_ + '\n' + file;  // refs resolve against the root
    {
      std::lock_guard lock(mutex());
      if (auto it = known().find(key); it != known().end() && it->second.content == content)
        return it->second.refs;
    }
    std::vector<std::string> relative, ids;
    if (auto doc = parse_json_text(content, file)) gather_prefab_refs(*doc, relative);
    for (const std::string& r : relative)
      if (asset_path_error(r, asset_root_).empty())
        ids.push_back(
            Expander::identity((std::filesystem::path(asset_root_) / r).lexically_normal().string()));
    std::lock_guard lock(mutex());
    known()[key] = Known{std::move(content), ids};
    return ids;
  }

  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::map<std::string, Known>& known() {
    static std::map<std::string, Known> k;
    return k;
  }

  const std::string& asset_root_;
};

// What one scene's expansion and build found. It is the same whichever of its prefabs is asked about, so a
// batch of files expands and builds each scene once.
struct SceneJudgement {
  bool usable = false;                          // expanded without errors, so it can judge its prefabs
  std::map<std::string, std::string> spelling;  // identity of each prefab it read -> the path it read it by
  std::vector<Error> errors;                    // of the build
};

SceneJudgement judge_scene(const std::string& scene, const std::string& asset_root) {
  SceneJudgement judgement;
  std::vector<Error> scene_errors;
  auto doc = parse_file(scene, scene_errors);
  if (!doc || !doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array())
    return judgement;
  SceneData data;
  data.file = scene;
  Expander expander{asset_root, scene_errors, data.file};
  data.objects = json::array();
  const json& objects = (*doc)["objects"];
  for (std::size_t i = 0; i < objects.size(); ++i)
    data.objects.push_back(expander.expand(objects[i], data.file, "/objects/" + std::to_string(i), 0));
  if (!scene_errors.empty()) return judgement;
  for (const auto& [file, _] : expander.prefab_documents) judgement.spelling[Expander::identity(file)] = file;
  judgement.usable = true;
  check_built(data, asset_root, judgement.errors);
  return judgement;
}

// The scenes of one validation run, judged as they are first needed.
class SceneJudgements {
 public:
  explicit SceneJudgements(const std::string& asset_root) : asset_root_(asset_root), includes_(asset_root) {
    std::error_code ec;
    for (auto it =
             std::filesystem::recursive_directory_iterator(std::filesystem::path(asset_root) / "scenes", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".json") scenes_.push_back(it->path().string());
    std::sort(scenes_.begin(), scenes_.end());
  }

  // A prefab such as a level refers to objects of the scene it is placed in, so it can only be judged there.
  // Checks the prefab inside every scene under <asset_root>/scenes that includes it (at any depth) and keeps
  // the errors that lie in the prefab file, named as the caller spelled it. Returns false when no scene that
  // expands cleanly includes it.
  bool check_prefab(const std::string& path, std::vector<Error>& errors) {
    const std::string id = Expander::identity(path);
    std::map<std::string, Error> found;  // by text: one of each, in the order of their lines
    bool included = false;
    for (const std::string& scene : scenes_) {
      if (!includes_.reaches(scene, id)) continue;
      auto it = judged_.find(scene);
      if (it == judged_.end()) it = judged_.emplace(scene, judge_scene(scene, asset_root_)).first;
      const SceneJudgement& judgement = it->second;
      const auto spelled = judgement.spelling.find(id);
      if (!judgement.usable || spelled == judgement.spelling.end()) continue;
      included = true;
      for (const Error& e : judgement.errors)
        if (e.file == spelled->second) {
          Error in_prefab{path, e.place, e.message};
          found.emplace(in_prefab.text(), std::move(in_prefab));
        }
    }
    for (auto& [text, e] : found) errors.push_back(std::move(e));
    return included;
  }

 private:
  const std::string& asset_root_;
  IncludeGraph includes_;
  std::vector<std::string> scenes_;
  std::map<std::string, SceneJudgement> judged_;
};

std::vector<Error> validate_one(const std::string& path, const std::string& asset_root,
                                SceneJudgements& scenes) {
  std::vector<Error> errors;
  auto doc = parse_file(path, errors);
  if (!doc) return errors;
  const bool prefab = is_prefab_document(*doc);
  auto data = prefab ? prefab_from_document(*doc, path, asset_root, errors)
                     : scene_from_document(*doc, path, asset_root, errors);
  if (!data) return errors;
  if (prefab) {
    // What the prefab says about itself stands; its references are judged where it is placed.
    std::vector<Error> in_context;
    if (scenes.check_prefab(path, in_context)) return in_context;
  }
  check_built(*data, asset_root, errors);
  return errors;
}

}  // namespace

std::vector<Error> validate_scene_file(const std::string& path, const std::string& asset_root) {
  SceneJudgements scenes(asset_root);
  return validate_one(path, asset_root, scenes);
}

std::vector<std::vector<Error>> validate_scene_files(const std::vector<std::string>& paths,
                                                     const std::string& asset_root) {
  SceneJudgements scenes(asset_root);
  std::vector<std::vector<Error>> errors;
  for (const std::string& path : paths) errors.push_back(validate_one(path, asset_root, scenes));
  return errors;
}

}  // namespace engine

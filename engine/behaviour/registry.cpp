/*
 * Reads JSON into component fields, gathers errors and looks up registered classes by name. Codecs
 * return an error text, and FieldContext::error attaches the file and place to it. References take
 * two passes: reading defers them, and resolve() binds them once the objects exist, so the fields
 * they write to must not move in between.
 */
#include "engine/behaviour/registry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/base/euler.h"

namespace engine {

namespace {
constexpr char kFileMark = '\x1f';  // never in a path we read, and escaped by one_line if it were
}  // namespace

// The file goes in front, so field readers can append "/0" or the like to the end and error() can
// still split the two.
std::string FieldContext::located(const std::string& file, const std::string& pointer) {
  return kFileMark + file + kFileMark + pointer;
}

void FieldContext::error(const std::string& pointer, const std::string& message) {
  std::string file = file_;
  std::string at = pointer;
  // A marked pointer splits at the second mark; one without a second mark is reported whole, under
  // the context's own file.
  if (!pointer.empty() && pointer[0] == kFileMark) {
    if (const auto end = pointer.find(kFileMark, 1); end != std::string::npos) {
      file = pointer.substr(1, end - 1);
      at = pointer.substr(end + 1);
    }
  }
  errors_.push_back({std::move(file), at.empty() ? "/" : std::move(at), message});
}

void FieldContext::defer(std::string pointer, std::string path,
                         std::function<std::string(SceneObject*)> bind) {
  deferred_.push_back({std::move(pointer), std::move(path), std::move(bind)});
}

void FieldContext::resolve(const Resolver& resolver) {
  // A reference that fails is reported and the rest are still bound, so one load shows every bad
  // reference.
  for (auto& d : deferred_) {
    SceneObject* target = resolver(d.path);
    if (!target) {
      error(d.pointer, "reference to \"" + d.path + "\": no such object");
      continue;
    }
    std::string err = d.bind(target);
    if (!err.empty()) error(d.pointer, "reference to \"" + d.path + "\": " + err);
  }
  deferred_.clear();
}

std::string FieldCodec<int>::read(const nlohmann::json& j, int& out, FieldContext&, const std::string&) {
  if (!j.is_number_integer()) return std::string("expected an integer, got ") + j.type_name();
  // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit number
  // would be -1 and pass.
  const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <=
                                                 static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                           : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                 j.get<std::int64_t>() <= std::numeric_limits<int>::max();
  if (!fits) return "the integer " + j.dump() + " is out of range (-2147483648 to 2147483647)";
  out = j.get<int>();
  return {};
}

std::string FieldCodec<float>::read(const nlohmann::json& j, float& out, FieldContext&, const std::string&) {
  if (!j.is_number()) return std::string("expected a number, got ") + j.type_name();
  const double v = j.get<double>();
  // The comparison is negated so that NaN, which fails every comparison, is refused as well.
  if (!(std::fabs(v) <= std::numeric_limits<float>::max()))
    return "the number " + j.dump() + " is out of range";
  out = static_cast<float>(v);
  return {};
}

// `out` must have room for `count` floats. Elements before a bad one are already written when the
// error returns.
std::string read_floats(const nlohmann::json& j, float* out, int count) {
  if (!j.is_array() || static_cast<int>(j.size()) != count)
    return "expected an array of " + std::to_string(count) + " numbers";
  for (int i = 0; i < count; ++i) {
    if (!j[i].is_number()) return "element " + std::to_string(i) + " is not a number";
    if (!(std::fabs(j[i].get<double>()) <= std::numeric_limits<float>::max()))
      return "element " + std::to_string(i) + " is out of range";
    out[i] = j[i].get<float>();
  }
  return {};
}

std::string FieldCodec<glm::quat>::read(const nlohmann::json& j, glm::quat& out, FieldContext&,
                                        const std::string&) {
  // Read into a local first, so a failed read leaves `out` unchanged.
  glm::vec3 deg;
  std::string err = read_floats(j, &deg[0], 3);
  if (!err.empty()) return err + " (Euler angles in degrees)";
  out = quat_from_euler_degrees(deg);
  return {};
}

const FieldInfo* TypeInfo::find_field(std::string_view field) const {
  for (auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OperationInfo* TypeInfo::find_operation(std::string_view op) const {
  // Later registrations (a subclass's own) win over inherited ones.
  for (auto it = operations.rbegin(); it != operations.rend(); ++it)
    if (it->name == op) return &*it;
  return nullptr;
}

void ComponentRegistry::freeze() {
  frozen_ = true;
  // The slot table is shared by the whole process, so freezing any other registry must leave it
  // open for classes still to be registered.
  if (this == &global()) detail::close_component_class_slots();
}

void ComponentRegistry::refuse_after_freeze(const std::string& name) {
  std::fprintf(stderr, "component class \"%s\" registered after the registry was frozen\n", name.c_str());
  std::abort();
}

ComponentRegistry& ComponentRegistry::global() {
  static ComponentRegistry registry;
  return registry;
}

const TypeInfo* ComponentRegistry::find(std::string_view name) const {
  // The map's transparent comparison finds a string_view without building a string. Map entries do
  // not move, so the returned pointer survives later additions.
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  // The names come out sorted, as the map keeps them, not in order of registration.
  for (auto& [name, _] : types_) out.push_back(name);
  return out;
}

}  // namespace engine

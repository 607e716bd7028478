#pragma once
// The registry of component classes: how to create each one, its public fields (so scene files can set them
// and validation can check them), and its operations callable by name (buttons, animation events, delayed
// calls). Modules register their classes explicitly in a register_*_components(ComponentRegistry&) function.
//
//   r.add<Door>("Door").field("openTime", &Door::openTime).field("target", &Door::target).op("Open", &Door::Open);
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/error.h"
#include "engine/base/ref.h"
#include "engine/behaviour/component_class.h"
#include "engine/behaviour/op_arg.h"

namespace engine {

class Component;
class SceneObject;

// Collects errors and deferred references while one scene file is loaded.
class FieldContext {
 public:
  using Resolver = std::function<SceneObject*(std::string_view path)>;
  FieldContext(std::string file) : file_(std::move(file)) {}

  // `pointer` may be located(): the error then names that file instead of the context's own.
  void error(const std::string& pointer, const std::string& message);
  // A pointer into another file than the context's (an object that a prefab brought into a scene), so that
  // an error inside the prefab names the prefab and the place inside it. Field readers append to it as to
  // any pointer.
  static std::string located(const std::string& file, const std::string& pointer);
  const std::vector<Error>& errors() const { return errors_; }
  // Binds a reference once every object of the file exists. bind returns an error text or empty.
  void defer(std::string pointer, std::string path, std::function<std::string(SceneObject*)> bind);
  void resolve(const Resolver& resolver);
  const std::string& file() const { return file_; }

 private:
  struct Deferred {
    std::string pointer;
    std::string path;
    std::function<std::string(SceneObject*)> bind;
  };
  std::string file_;
  std::vector<Error> errors_;
  std::vector<Deferred> deferred_;
};

// How one C++ field type is read from JSON. Returns an error text, empty on success.
template <class F, class Enable = void>
struct FieldCodec;

#define MALLCART_SIMPLE_CODEC(Type, Check, What)                                                    \
  template <>                                                                                       \
  struct FieldCodec<Type> {                                                                         \
    static constexpr const char* kind = What;                                                       \
    static std::string read(const nlohmann::json& j, Type& out, FieldContext&, const std::string&) { \
      if (!(Check)) return std::string("expected ") + What + ", got " + j.type_name();              \
      out = j.get<Type>();                                                                          \
      return {};                                                                                    \
    }                                                                                               \
  };
MALLCART_SIMPLE_CODEC(bool, j.is_boolean(), "a boolean")
MALLCART_SIMPLE_CODEC(double, j.is_number(), "a number")
MALLCART_SIMPLE_CODEC(std::string, j.is_string(), "a string")
#undef MALLCART_SIMPLE_CODEC

// A number that does not fit is refused rather than wrapped: 4294967298 read as an int would be 2, a valid
// scene index, and a float of 1e300 would be infinity.
template <>
struct FieldCodec<int> {
  static constexpr const char* kind = "an integer";
  static std::string read(const nlohmann::json& j, int& out, FieldContext&, const std::string&);
};
template <>
struct FieldCodec<float> {
  static constexpr const char* kind = "a number";
  static std::string read(const nlohmann::json& j, float& out, FieldContext&, const std::string&);
};

std::string read_floats(const nlohmann::json& j, float* out, int count);

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static std::string read(const nlohmann::json& j, glm::vec<N, float, glm::defaultp>& out, FieldContext&,
                          const std::string&) {
    return read_floats(j, &out[0], N);
  }
};

// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct FieldCodec<glm::quat> {
  static std::string read(const nlohmann::json& j, glm::quat& out, FieldContext&, const std::string&);
};

// A reference to an object, by its path from the scene root ("Canvas/Dialogs/PauseDg"), or to a component, by
// the path of the object that carries it; or null. The reference is bound once every object of the file
// exists. The binding takes the object as `auto*` so that it is compiled where the field is registered, where
// objects and components are known: the registry itself knows neither.
template <class T>
struct FieldCodec<Ref<T>> {
  static std::string read(const nlohmann::json& j, Ref<T>& out, FieldContext& ctx, const std::string& pointer) {
    if (j.is_null()) {
      out.reset();
      return {};
    }
    if (!j.is_string()) return std::string("expected an object path or null, got ") + j.type_name();
    ctx.defer(pointer, j.get<std::string>(), [&out](auto* object) -> std::string {
      if constexpr (std::is_same_v<T, SceneObject>) {
        out = Ref<T>(object);
      } else {
        static_assert(std::is_base_of_v<Component, T>, "a reference field holds an object or a component");
        T* component = object->template find_component<T>();
        if (!component) return "object has no " + std::string(T::kTypeName) + " component";
        out = Ref<T>(component);
      }
      return {};
    });
    return {};
  }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static std::string read(const nlohmann::json& j, std::vector<E>& out, FieldContext& ctx,
                          const std::string& pointer) {
    if (!j.is_array()) return std::string("expected an array, got ") + j.type_name();
    // Sized before reading so deferred references into the elements stay valid.
    out.clear();
    out.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      std::string element_pointer = pointer + "/" + std::to_string(i);
      std::string err = FieldCodec<E>::read(j[i], out[i], ctx, element_pointer);
      if (!err.empty()) ctx.error(element_pointer, err);
    }
    return {};
  }
};

struct FieldInfo {
  std::string name;
  std::function<std::string(Component&, const nlohmann::json&, FieldContext&, const std::string&)> read;
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&, const OpArg&)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  const FieldInfo* find_field(std::string_view field) const;
  const OperationInfo* find_operation(std::string_view op) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& field(std::string name, F T::*member) {
    info_.fields.push_back({std::move(name), [member](Component& c, const nlohmann::json& j, FieldContext& ctx,
                                                      const std::string& pointer) {
                              return FieldCodec<F>::read(j, static_cast<T&>(c).*member, ctx, pointer);
                            }});
    return *this;
  }

  // A field of the definition struct the component holds (`def`): the scene file fills the very struct its
  // system builds from, so the two cannot drift apart.
  template <class D, class F>
  TypeBuilder& field(std::string name, D T::*def, F D::*member) {
    info_.fields.push_back({std::move(name), [def, member](Component& c, const nlohmann::json& j,
                                                           FieldContext& ctx, const std::string& pointer) {
                              return FieldCodec<F>::read(j, (static_cast<T&>(c).*def).*member, ctx, pointer);
                            }});
    return *this;
  }

  // A field whose value must also pass `check` (returns why it is refused, or empty), so a bad value is
  // caught by validate and at load instead of only when the game uses it.
  template <class F>
  TypeBuilder& checked_field(std::string name, F T::*member, std::string (*check)(const F&)) {
    info_.fields.push_back({std::move(name), [member, check](Component& c, const nlohmann::json& j,
                                                             FieldContext& ctx, const std::string& pointer) {
                              F value{};
                              std::string err = FieldCodec<F>::read(j, value, ctx, pointer);
                              if (err.empty()) err = check(value);
                              if (err.empty()) static_cast<T&>(c).*member = std::move(value);
                              return err;
                            }});
    return *this;
  }

  template <class E>
  TypeBuilder& enum_field(std::string name, E T::*member, std::vector<std::pair<std::string, E>> values) {
    info_.fields.push_back(
        {std::move(name), [member, values](Component& c, const nlohmann::json& j, FieldContext&,
                                           const std::string&) -> std::string {
           if (!j.is_string()) return std::string("expected a string, got ") + j.type_name();
           for (auto& [text, value] : values)
             if (text == j.get<std::string>()) {
               static_cast<T&>(c).*member = value;
               return {};
             }
           std::string allowed;
           for (auto& v : values) allowed += (allowed.empty() ? "" : ", ") + v.first;
           return "unknown value \"" + j.get<std::string>() + "\" (one of: " + allowed + ")";
         }});
    return *this;
  }

  TypeBuilder& op(std::string name, void (T::*fn)()) {
    info_.operations.push_back({std::move(name), [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class A>
  TypeBuilder& op(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    info_.operations.push_back({std::move(name), [fn](Component& c, const OpArg& arg) {
                                  (static_cast<T&>(c).*fn)(convert_arg<Arg>(arg));
                                }});
    return *this;
  }

  // Copies the fields and operations of an already registered base class.
  TypeBuilder& inherit(const TypeInfo& base) {
    info_.fields.insert(info_.fields.begin(), base.fields.begin(), base.fields.end());
    info_.operations.insert(info_.operations.begin(), base.operations.begin(), base.operations.end());
    return *this;
  }

 private:
  template <class Arg>
  static Arg convert_arg(const OpArg& arg) {
    if (const Arg* exact = std::get_if<Arg>(&arg)) return *exact;
    if constexpr (std::is_arithmetic_v<Arg>) {
      if (auto* i = std::get_if<int>(&arg)) return static_cast<Arg>(*i);
      if (auto* f = std::get_if<float>(&arg)) return static_cast<Arg>(*f);
      if (auto* b = std::get_if<bool>(&arg)) return static_cast<Arg>(*b);
    }
    return Arg{};
  }
  TypeInfo& info_;
};

class ComponentRegistry {
 public:
  // The process-wide registry that scene files are read against.
  static ComponentRegistry& global();

  template <class T>
  TypeBuilder<T> add(std::string name) {
    if (frozen_) refuse_after_freeze(name);
    detail::component_class_slot(typeid(T));  // the class's slot follows the order of registration
    TypeInfo& info = types_[name];
    info = TypeInfo{};
    info.name = name;
    info.create = [] {
      auto component = std::make_unique<T>();
      detail::ClassHooks<T>::apply(*component);
      return std::unique_ptr<Component>(std::move(component));
    };
    // Every class can be switched on and off by name (a button, a delayed call), as an object can be shown
    // and hidden through the "object" pseudo component. A call without a boolean argument changes nothing.
    info.operations.push_back({"set_enabled", [](Component& c, const OpArg& arg) {
                                 if (const bool* on = std::get_if<bool>(&arg)) static_cast<T&>(c).set_enabled(*on);
                               }});
    return TypeBuilder<T>(info);
  }
  const TypeInfo* find(std::string_view name) const;
  std::vector<std::string> names() const;

  // From here on the classes and their fields stay as they are for the rest of the process, so every World
  // of a run, its loading thread and its tools read the same registry. Registering a class after it is a
  // programmer's error: the process stops, naming the class. Freezing the global registry also closes the
  // class-slot table (component_class.h). (Tests that register classes as they go leave the registry open.)
  void freeze();
  bool frozen() const { return frozen_; }

 private:
  [[noreturn]] static void refuse_after_freeze(const std::string& name);
  std::map<std::string, TypeInfo, std::less<>> types_;
  bool frozen_ = false;
};

}  // namespace engine

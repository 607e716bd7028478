#pragma once
// Component: the base of every behaviour and engine component attached to a SceneObject. The engine calls the
// hooks at the moments their names give (see World for the frame order):
//   on_create       once, when the object is first active in the hierarchy (also for disabled components)
//   on_enable       on every activation while the component is enabled
//   on_disable      on every deactivation (object deactivated, component disabled, or destroyed)
//   on_first_frame  once, in the frame after it became active and enabled, before its first physics step or
//   frame on_physics_step every fixed step (0.02 s of game time), none while the time scale is 0 on_frame,
//   on_after_frame  every frame while active and enabled on_destroy      once, when the object or the
//   component goes (end of the frame of the destroy request)
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/ref.h"
#include "engine/behaviour/op_arg.h"
#include "engine/scene/scene_object.h"
#include "engine/time/sequence.h"
#include "engine/time/timed_owner.h"

namespace engine {

struct TypeInfo;
class World;

// Declares the registered type name of a component class. Use inside the class body.
#define MALLCART_COMPONENT(ClassName)                                     \
 public:                                                                  \
  static constexpr std::string_view kTypeName = #ClassName;               \
  std::string_view type_name() const override { return kTypeName; }      \
                                                                          \
 private:

class Component : public TimedOwner {
 public:
  Component() = default;
  ~Component() override;

  virtual std::string_view type_name() const = 0;

  SceneObject& object() const { return *object_; }
  World& world() const { return object_->world(); }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // True while the hooks run: object active in the hierarchy and component enabled.
  bool active_and_enabled() const { return enable_called_; }

  // Lifecycle hooks.
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_first_frame() {}
  // A class that does not declare these three is never called in them (see component_class.h).
  virtual void on_physics_step() {}
  virtual void on_frame() {}
  virtual void on_after_frame() {}
  virtual void on_destroy() {}
  // Physics callbacks; `other` is the object of the other collider.
  virtual void on_sensor_enter(SceneObject& /*other*/) {}
  virtual void on_sensor_stay(SceneObject& /*other*/) {}
  virtual void on_sensor_exit(SceneObject& /*other*/) {}
  virtual void on_contact_enter(SceneObject& /*other*/) {}
  // Pointer pressed / released on this object's interface rectangle.
  virtual void on_press() {}
  virtual void on_release() {}

  // Timed sequences: the first step runs now; the sequence ends with this component's object being
  // deactivated or destroyed. Returns an id for stop_sequence.
  std::uint64_t start_sequence(Sequence sequence);
  void stop_sequence(std::uint64_t id);
  void stop_all_sequences();

  // Delayed and repeating calls of a registered operation, on game time. Deactivation does not stop them;
  // cancel_calls or destroying the component does. An empty name cancels every call of this component.
  void call_later(std::string_view operation, double delay_seconds);
  void call_repeating(std::string_view operation, double delay_seconds, double interval_seconds);
  void cancel_calls(std::string_view operation = {});
  bool has_pending_call(std::string_view operation = {}) const;
  // Calls a registered operation by name now. Logs and returns false when this class has no such operation.
  bool invoke(std::string_view operation) override;

  // Small number of this component's concrete class, for cached type tests (see component_class.h).
  std::uint32_t class_slot() const { return class_slot_; }
  // Bit h set: this component's class leaves frame hook h (detail::FrameHook) to the base, so it is skipped.
  // Set where the component is made (SceneObject::add_component, the registry); 0 calls every hook.
  std::uint8_t empty_hooks() const { return empty_hooks_; }

  // The registered description of this component's class, or nullptr for unregistered classes.
  const TypeInfo* type_info() const { return type_info_; }

  template <class T>
  T* find_component() const {
    return object_->find_component<T>();
  }

  // Claim-or-destroy rule of single-instance controllers: takes `instance` when it is empty (or its holder was
  // destroyed) and returns true; otherwise destroys this component's object and returns false.
  template <class T>
  bool claim_single_instance(Ref<T>& instance) {
    if (!instance) {
      instance = Ref<T>(static_cast<T*>(this));
      return true;
    }
    destroy_own_object();
    return false;
  }

 private:
  friend class SceneObject;
  friend class World;
  template <class T>
  friend struct detail::ClassHooks;
  void destroy_own_object();
  // What the schedulers of timed sequences and delayed calls ask.
  bool runs_sequences() const override;
  bool survives_scene_loads() const override;

  SceneObject* object_ = nullptr;
  const TypeInfo* type_info_ = nullptr;
  std::uint32_t class_slot_ = detail::kNoClassSlot;
  std::uint8_t empty_hooks_ = 0;
  std::uint64_t order_ = 0;  // creation order in its World
  bool enabled_ = true;
  bool created_ = false;
  bool enable_called_ = false;
  bool started_ = false;
  bool destroy_called_ = false;
  bool pending_destroy_ = false;
};

namespace detail {

// The frame hooks T leaves to Component: a hook counts as left when neither T nor a class between it and
// Component declares it (name lookup then finds Component's own). Known when T is compiled.
template <class T>
struct ClassHooks {
  static constexpr std::uint8_t kEmpty =
      (std::is_same_v<decltype(&T::on_physics_step), void (Component::*)()> ? 1u << kHookPhysicsStep : 0u) |
      (std::is_same_v<decltype(&T::on_frame), void (Component::*)()> ? 1u << kHookFrame : 0u) |
      (std::is_same_v<decltype(&T::on_after_frame), void (Component::*)()> ? 1u << kHookAfterFrame : 0u);
  static void apply(Component& c) { c.empty_hooks_ = kEmpty; }
};

}  // namespace detail

// Calls an operation on a component by name with an optional argument. Logs and returns false when the
// component's class has no such operation.
bool invoke_operation(Component& component, std::string_view operation, const OpArg& arg = {});

// The component as a T, or nullptr: a dynamic_cast whose answer is cached per concrete class, for loops that
// test every component of the world.
template <class T>
T* component_cast(Component& c) {
  return detail::component_as<T>(c);
}
template <class T>
const T* component_cast(const Component& c) {
  return detail::component_as<const T>(c);
}

}  // namespace engine

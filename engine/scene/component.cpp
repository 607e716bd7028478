/*
 * Hands a component's timed work to the sequence and delayed-call schedulers of its World, and
 * turns operation names into calls through the class's registered TypeInfo. The World is reached
 * through the owning object, so scheduling needs a component that is already attached; set_enabled
 * also works before that. Delays are added to the clock's current ticks, which makes due times
 * absolute.
 */
#include "engine/scene/component.h"

#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"

namespace engine {

Component::~Component() { mark_dead(); }

void Component::set_enabled(bool enabled) {
  // A scene file sets the flag before the component is attached; there is nobody to tell yet.
  if (!object_) {
    enabled_ = enabled;
    return;
  }
  // A repeated value or a dead component stops here, so the World hears only of real changes.
  if (enabled_ == enabled || !alive()) return;
  enabled_ = enabled;
  world().component_enabled_changed(*this);
}

std::uint64_t Component::start_sequence(Sequence sequence) {
  return world().sequences().adopt(*this, std::move(sequence), world().clock());
}

void Component::stop_sequence(std::uint64_t id) { world().sequences().stop(*this, id); }
void Component::stop_all_sequences() { world().sequences().stop_all(*this); }

void Component::call_later(std::string_view operation, double delay_seconds) {
  // The negative interval marks this call apart from repeating ones: call_repeating turns an
  // interval of -2 into 0, so it never passes a negative one.
  world().delayed_calls().add(*this, operation, world().clock().ticks + Clock::to_ticks(delay_seconds), -1.0);
}

void Component::call_repeating(std::string_view operation, double delay_seconds, double interval_seconds) {
  world().delayed_calls().add(*this, operation, world().clock().ticks + Clock::to_ticks(delay_seconds),
                              interval_seconds < 0 ? 0.0 : interval_seconds);
}

void Component::cancel_calls(std::string_view operation) { world().delayed_calls().cancel(*this, operation); }

bool Component::has_pending_call(std::string_view operation) const {
  return world().delayed_calls().pending(*this, operation);
}

bool Component::invoke(std::string_view operation) { return invoke_operation(*this, operation); }

bool Component::runs_sequences() const { return object_->active_in_tree(); }
bool Component::survives_scene_loads() const { return object_->is_persistent(); }

void Component::destroy_own_object() { world().destroy(object()); }

bool invoke_operation(Component& component, std::string_view operation, const OpArg& arg) {
  const TypeInfo* info = component.type_info();
  // An unregistered class has a null TypeInfo and fails the same way as an unknown name.
  const OperationInfo* op = info ? info->find_operation(operation) : nullptr;
  if (!op) {
    component.world().log("no operation \"" + std::string(operation) + "\" on " +
                          std::string(component.type_name()) + " of " + component.object().path());
    return false;
  }
  op->call(component, arg);
  return true;
}

}  // namespace engine

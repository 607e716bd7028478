/*
 * Turns pointer events into presses, slider drags and clicks. A press is stored with the object
 * that received it; the release of the same pointer notifies that object and clicks it only if the
 * pointer is still over it. One slider at a time is dragged, by the pointer that pressed it.
 */
#include "engine/ui/ui_system.h"

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

void drag(Slider& slider, glm::vec2 position) {
  UiBox rect = screen_rect(slider.object());
  // With a slider from x 200 to 600, a pointer at 300 gives 0.25. A zero width is skipped to avoid
  // dividing by it.
  if (rect.size.x > 0.0f) slider.set_normalized_value((position.x - rect.min.x) / rect.size.x);
}

}  // namespace

void UiSystem::frame_begin(World& world) {
  for (const PointerEvent& e : world.input().take_pointer_events()) {
    if (e.kind == PointerEvent::Kind::Down) {
      // A second Down without an Up first ends the earlier press of that pointer.
      if (pressed(e.pointer)) release(world, e.pointer, e.position);
      press(world, e.pointer, e.position);
    } else {
      release(world, e.pointer, e.position);
    }
  }
  // Only pointer 0 reports where it is between its press and release; a finger's slider moves on its release.
  if (Slider* slider = dragging_.get();
      slider && dragging_pointer_ == 0 && world.input().pointer_held() && slider->interactive)
    drag(*slider, world.input().pointer_position());
}

SceneObject* UiSystem::pressed(int pointer) const {
  for (const Press& p : presses_)
    if (p.pointer == pointer) return p.object.get();
  return nullptr;
}

void UiSystem::press(World& world, int pointer, glm::vec2 position) {
  SceneObject* hit = ui_hit_test(world, position);
  if (!hit) return;
  SceneObject& receiver = *pointer_receiver(*hit);
  presses_.push_back({pointer, Ref<SceneObject>(&receiver)});
  Slider* slider = receiver.find_component<Slider>();
  send_pointer_down(receiver);
  if (slider && slider->alive() && slider->active_and_enabled() && slider->interactive) {
    // There is a single drag slot, so pressing another slider takes it over.
    dragging_ = Ref<Slider>(slider);
    dragging_pointer_ = pointer;
    drag(*slider, position);
  }
}

void UiSystem::release(World& world, int pointer, glm::vec2 position) {
  SceneObject* object = nullptr;
  // A press whose object is gone reads empty and is dropped with it.
  std::erase_if(presses_, [&](const Press& p) {
    if (p.pointer != pointer) return !p.object;
    object = p.object.get();
    return true;
  });
  if (Slider* slider = dragging_.get(); slider && dragging_pointer_ == pointer) {
    // The last position is applied before the drag ends, which is how a finger's slider gets its
    // final value.
    if (slider->interactive) drag(*slider, position);
    dragging_.reset();
  }
  if (!object || !object->active_in_tree()) return;
  // The release hooks may destroy the object; the Ref shows whether it survived.
  Ref<SceneObject> ref(object);
  send_pointer_up(*object);
  if (!ref) return;
  // Tested after the hooks, against the interface as they left it. Sliding off a button before
  // letting go therefore doesn't click it.
  SceneObject* hit = ui_hit_test(world, position);
  if (!hit || pointer_receiver(*hit) != object) return;
  if (Button* b = object->find_component<Button>()) b->press();
  if (Toggle* t = object->find_component<Toggle>()) t->press();
}

}  // namespace engine

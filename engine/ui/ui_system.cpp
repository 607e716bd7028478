#include "engine/ui/ui_system.h"

#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_query.h"

namespace engine {

namespace {

void drag(Slider& slider, glm::vec2 position) {
  UiRect rect = screen_rect(slider.object());
  if (rect.size.x > 0.0f) slider.set_normalized_value((position.x - rect.min.x) / rect.size.x);
}

}  // namespace

void UiSystem::frame_begin(World& world) {
  for (const PointerEvent& e : world.input().take_pointer_events()) {
    if (e.kind == PointerEvent::Kind::Down) {
      if (pressed_) release(world, e.position);
      press(world, e.position);
    } else {
      release(world, e.position);
    }
  }
  if (Slider* slider = dragging_.get(); slider && world.input().pointer_held() && slider->interactable)
    drag(*slider, world.input().pointer_position());
}

void UiSystem::press(World& world, glm::vec2 position) {
  GameObject* hit = ui_hit_test(world, position);
  if (!hit) return;
  GameObject& receiver = *pointer_receiver(*hit);
  pressed_ = Ref<GameObject>(&receiver);
  Slider* slider = receiver.get_component<Slider>();
  send_pointer_down(receiver);
  if (slider && slider->alive() && slider->active_and_enabled() && slider->interactable) {
    dragging_ = Ref<Slider>(slider);
    drag(*slider, position);
  }
}

void UiSystem::release(World& world, glm::vec2 position) {
  GameObject* object = pressed_.get();
  pressed_.reset();
  if (Slider* slider = dragging_.get(); slider && slider->interactable) drag(*slider, position);
  dragging_.reset();
  if (!object || !object->active_in_hierarchy()) return;
  Ref<GameObject> ref(object);
  send_pointer_up(*object);
  if (!ref) return;
  GameObject* hit = ui_hit_test(world, position);
  if (!hit || pointer_receiver(*hit) != object) return;
  if (Button* b = object->get_component<Button>()) b->press();
  if (Toggle* t = object->get_component<Toggle>()) t->press();
}

}  // namespace engine

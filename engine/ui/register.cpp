/*
 * Binds the interface components to the names used in scene data. Each add call registers one
 * class under a string, and the calls chained to it attach fields, enum spellings and operations.
 * Fields are bound to the data members themselves, while operations go through the setters and so
 * keep their side effects. The strings are independent of the C++ names, so renaming a member is
 * harmless but changing a string breaks the scene files that use it.
 */
#include "engine/ui/register.h"

#include "engine/behaviour/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/clip_rect.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void register_ui_components(ComponentRegistry& r) {
  r.add<Canvas>("Canvas")
      .enum_field("space", &Canvas::space,
                  {{"screen", UiSpace::screen}, {"camera", UiSpace::camera}, {"world", UiSpace::world}})
      .field("design_size", &Canvas::design_size)
      .field("layer", &Canvas::layer);
  r.add<UiRect>("UiRect")
      .field("anchor_min", &UiRect::anchor_min)
      .field("anchor_max", &UiRect::anchor_max)
      .field("pivot", &UiRect::pivot)
      .field("offset", &UiRect::offset)
      .field("size", &UiRect::size);
  // Has no fields: its presence on an object is the whole setting.
  r.add<ClipRect>("ClipRect");
  // The stored string is private; Text befriends this function so that it can be bound here.
  r.add<Text>("Text")
      .field("text", &Text::text_)
      .field("font_size", &Text::font_size)
      .field("color", &Text::color)
      .enum_field("align", &Text::align,
                  {{"top_left", TextAlign::top_left},
                   {"top", TextAlign::top},
                   {"top_right", TextAlign::top_right},
                   {"left", TextAlign::left},
                   {"center", TextAlign::center},
                   {"right", TextAlign::right},
                   {"bottom_left", TextAlign::bottom_left},
                   {"bottom", TextAlign::bottom},
                   {"bottom_right", TextAlign::bottom_right}})
      .field("bold", &Text::bold)
      .field("receives_pointer", &Text::receives_pointer)
      .op("set_text", &Text::set_text);
  // The scene name is Image, not the class name UiImage.
  r.add<UiImage>("Image")
      .field("color", &UiImage::color)
      .field("sprite", &UiImage::sprite)
      .field("fill", &UiImage::fill_)
      .enum_field("fill_shape", &UiImage::fill_shape,
                  {{"horizontal", FillShape::horizontal},
                   {"vertical", FillShape::vertical},
                   {"radial", FillShape::radial}})
      .enum_field("draw", &UiImage::type, {{"whole", ImageDraw::whole}, {"filled", ImageDraw::filled}})
      .field("receives_pointer", &UiImage::receives_pointer)
      .op("set_fill", &UiImage::set_fill);
  // The bounds and value are bound to the raw members, so their order does not matter: a value of
  // 5 read before a max of 10 is not cut to the default max of 1. Slider::value() clamps on
  // reading, and on_enable places the fill and handle.
  r.add<Slider>("Slider")
      .field("min", &Slider::min_value_)
      .field("max", &Slider::max_value_)
      .field("value", &Slider::value_)
      .field("whole_steps", &Slider::whole_steps)
      .field("interactive", &Slider::interactive)
      .field("fill_bar", &Slider::fill_bar)
      .field("handle", &Slider::handle)
      .field("on_change", &Slider::on_change)
      .op("set_value", &Slider::set_value);
  r.add<Toggle>("Toggle")
      .field("on", &Toggle::is_on_)
      .field("interactive", &Toggle::interactive)
      .field("checkmark", &Toggle::checkmark)
      .field("on_change", &Toggle::on_change)
      .op("set_on", &Toggle::set_on);
  r.add<Button>("Button").field("interactive", &Button::interactive).field("on_click", &Button::on_click);
  // The scene names match the hook methods, but what they fill is the call lists those hooks run.
  r.add<PointerEvents>("PointerEvents")
      .field("on_press", &PointerEvents::press_calls)
      .field("on_release", &PointerEvents::release_calls);
}

}  // namespace engine

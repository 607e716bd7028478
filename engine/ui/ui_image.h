#pragma once
// An interface image: a generated sprite tinted by a colour, optionally drawn partly (a fill bar, a radial
// countdown). Registered and written in scene files as "Image"; the C++ name avoids the pixel-buffer Image of
// the renderer.
#include <glm/vec4.hpp>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/register.h"

namespace engine {

enum class ImageDraw { whole, filled };
enum class FillShape {
  horizontal,  // grows from the left edge
  vertical,    // grows from the bottom edge
  radial,      // a clockwise sweep from the top
};

class UiImage : public Component {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string_view type_name() const override { return kTypeName; }

  glm::vec4 color{1.0f};
  // Name of a generated sprite: "" (plain rectangle), "rounded", "circle", "icon:<name>", ...; the front-end
  // draws unknown names as a plain rectangle.
  std::string sprite;
  ImageDraw type = ImageDraw::whole;  // "draw" in scene files ("type" names the component there)
  FillShape fill_shape = FillShape::horizontal;
  // Whether a pointer press on the image is caught here; a caught press never reaches what lies below.
  bool receives_pointer = true;

  // 0..1, the drawn part of a Filled image. Every write is clamped to 0..1 (NaN reads as 0), so adding
  // steps to a full bar leaves it at exactly 1. A scene file value outside the range reads clamped too.
  float fill() const;
  void set_fill(float amount);

 private:
  friend void register_ui_components(ComponentRegistry&);
  float fill_ = 1.0f;
};

}  // namespace engine

#pragma once
// An interface image: a generated sprite tinted by a colour, optionally drawn partly (a fill bar, a radial
// countdown). Registered and written in scene files as "Image"; the C++ name avoids the pixel-buffer Image of
// the renderer.
#include <glm/vec4.hpp>
#include <string>

#include "engine/behaviour/component.h"
#include "engine/ui/register.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod {
  Horizontal,  // grows from the left edge
  Vertical,    // grows from the bottom edge
  Radial360,   // a clockwise sweep from the top
};

class UiImage : public Component {
 public:
  static constexpr std::string_view kTypeName = "Image";
  std::string_view type_name() const override { return kTypeName; }

  glm::vec4 color{1.0f};
  // Name of a generated sprite: "" (plain rectangle), "rounded", "circle", "icon:<name>", ...; the front-end
  // draws unknown names as a plain rectangle.
  std::string sprite;
  ImageType type = ImageType::Simple;  // "imageType" in scene files ("type" names the component there)
  FillMethod fillMethod = FillMethod::Horizontal;
  // Whether a pointer press on the image is caught here; a caught press never reaches what lies below.
  bool raycastTarget = true;

  // 0..1, the drawn part of a Filled image. Every write is clamped to 0..1 (NaN reads as 0), so adding
  // steps to a full bar leaves it at exactly 1. A scene file value outside the range reads clamped too.
  float fill_amount() const;
  void set_fill_amount(float amount);

 private:
  friend void register_ui_components(ComponentRegistry&);
  float fill_amount_ = 1.0f;
};

}  // namespace engine
